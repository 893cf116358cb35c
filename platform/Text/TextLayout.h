#pragma once
// Lays out and draws UTF-16 text made of runs (each with its own font and
// look) in a box: word or character wrapping, a line limit, tail truncation
// with an ellipsis, alignment. The runs' glyphs, metrics and drawing come
// from a source, so that the system fonts and the custom-font renderer share
// one line breaker.
//
// Lines break at spaces and before words; a line feed, carriage return (with
// a line feed after it), U+0085, U+000B, U+000C, U+2028 and U+2029 end a line.
// With a line limit of 1 each of them lays out as one space instead (a
// carriage return and line feed together as one). A surrogate pair is one
// step. A line always takes at least one character, so that layout ends
// whatever the box.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "Text/CGFont.h"

enum UILineBreakMode : int {
    UILineBreakModeWordWrap = 0,
    UILineBreakModeCharacterWrap = 1,
    UILineBreakModeClip = 2,
    UILineBreakModeHeadTruncation = 3,
    UILineBreakModeTailTruncation = 4,
    UILineBreakModeMiddleTruncation = 5,
};

enum UITextAlignment : int {
    UITextAlignmentLeft = 0,
    UITextAlignmentCenter = 1,
    UITextAlignmentRight = 2,
};

// A box side with no bound.
constexpr float kTextUnbounded = FLT_MAX;

// One line as laid out, for finding the character under a point: its
// characters [begin, end) in UTF-16 units of the text given (spaces a wrap
// skips and characters cut by truncation belong to no line), its top,
// height and baseline, and for each character its first unit and its left
// edge, alignment applied; `right` is where the line's last character ends.
struct TextLine {
    size_t begin = 0, end = 0;
    float top = 0, height = 0, baseline = 0;
    std::vector<size_t> starts;
    std::vector<float> lefts;
    float right = 0;
};

struct TextRunMetrics {
    float leading = 0;   // line height, points
    float ascender = 0;  // baseline below the line's top, points
};

class TextLayoutSource {
public:
    virtual ~TextLayoutSource() = default;

    virtual size_t runCount() const = 0;
    // Where run i begins, in UTF-16 units; run 0 begins at 0 and starts do
    // not decrease (others are mended so).
    virtual size_t runStart(size_t run) const = 0;
    virtual TextRunMetrics runMetrics(size_t run) = 0;
    // The glyphs of `count` units of the run, one per unit or one per code
    // point, with their advances in points (appended to both vectors).
    virtual void runGlyphs(size_t run, const char16_t* units, size_t count, std::vector<CGGlyph>& glyphs,
                           std::vector<float>& advances) = 0;
    // The horizontal ellipsis (U+2026) in the run's font.
    virtual void ellipsis(size_t run, CGGlyph& glyph, float& advance) = 0;
    // Draws one run's part of a line: glyphs from (x, baseline), on a line
    // whose top is `lineTop` and height `lineHeight`; `width` is the sum of
    // the advances. Called left to right.
    virtual void drawSegment(size_t run, const CGGlyph* glyphs, const float* advances, size_t count, float x,
                             float baseline, float lineTop, float lineHeight, float width) = 0;
    // Sources that hit-test answer true and are told of every line, top to
    // bottom, whether drawing or only measuring.
    virtual bool wantsLines() const { return false; }
    virtual void lineLaidOut(const TextLine& line) { (void)line; }
};

// The size (widest line, total height) of the text laid out in a width ×
// height box; with `draw`, each line is drawn through the source as well,
// aligned in the box's width. A line limit of 0 means none.
CGSize TextLayout(TextLayoutSource& source, std::u16string_view text, float width, float height,
                  unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment, bool draw);

// Lays out and draws into the context: saves its state, sets the text
// matrix to (1, 0, 0, -1) for a context flipped to y down, moves to the
// origin, draws with fill, and restores. A nullptr context only measures.
CGSize TextLayoutDraw(CGContext* context, TextLayoutSource& source, std::u16string_view text, CGPoint origin,
                      float width, float height, unsigned lineLimit, UILineBreakMode mode,
                      UITextAlignment alignment);

// Characters that end a line, and those that make up words (letters, digits
// and the opening brackets and quotes that lead words).
bool TextIsNewline(char32_t c);
bool TextIsWordCharacter(char32_t c);
