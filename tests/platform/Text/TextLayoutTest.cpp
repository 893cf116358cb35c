// The line breaker through a source of fixed metrics (every character 10
// wide, lines 12 high, baseline 9 down), recording what it draws: a table
// of wrapping, truncation, alignment, newline and edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSStringUtilities.h"
#include "Text/TextLayout.h"

namespace {

constexpr CGGlyph kEllipsisGlyph = 0xE1;

struct DrawnLine {
    std::u16string glyphs;
    float x, baseline;
    bool operator==(const DrawnLine&) const = default;
};

class FixedSource : public TextLayoutSource {
public:
    size_t runCount() const override { return 1; }
    size_t runStart(size_t) const override { return 0; }
    TextRunMetrics runMetrics(size_t) override { return {12, 9}; }
    void runGlyphs(size_t, const char16_t* units, size_t count, std::vector<CGGlyph>& glyphs,
                   std::vector<float>& advances) override {
        // One glyph per code point, as a format-12 map gives.
        for (size_t i = 0; i < count; ++i) {
            const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                              units[i + 1] <= 0xDFFF;
            glyphs.push_back(pair ? CGGlyph(0xF0) : CGGlyph(units[i]));
            advances.push_back(10);
            if (pair) ++i;
        }
    }
    void ellipsis(size_t, CGGlyph& glyph, float& advance) override {
        glyph = kEllipsisGlyph;
        advance = 10;
    }
    void drawSegment(size_t, const CGGlyph* glyphs, const float*, size_t count, float x, float baseline, float,
                     float, float) override {
        lines.push_back({std::u16string(glyphs, glyphs + count), x, baseline});
    }
    std::vector<DrawnLine> lines;
};

std::u16string u(const char* s) { return NSStr::toUTF16(s); }

}  // namespace

TEST(TextLayout, TableOfCases) {
    const float inf = kTextUnbounded;
    struct Case {
        const char* name;
        std::u16string text;
        float w, h;
        unsigned limit;
        UILineBreakMode mode;
        UITextAlignment align;
        CGSize size;
        std::vector<DrawnLine> lines;
    };
    const std::u16string ell(1, char16_t(kEllipsisGlyph));
    const Case cases[] = {
        {"word wrap", u("ab cd"), 35, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {20, 24},
         {{u"ab", 0, 9}, {u"cd", 0, 21}}},
        {"spaces at a wrap do not start the next line", u("ab   cd"), 35, inf, 0, UILineBreakModeWordWrap,
         UITextAlignmentLeft, {30, 24}, {{u"ab ", 0, 9}, {u"cd", 0, 21}}},
        {"character wrap", u("ab cd"), 35, inf, 0, UILineBreakModeCharacterWrap, UITextAlignmentLeft, {30, 24},
         {{u"ab ", 0, 9}, {u"cd", 0, 21}}},
        {"a long word breaks inside", u("abcdef"), 35, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft,
         {30, 24}, {{u"abc", 0, 9}, {u"def", 0, 21}}},
        {"line limit with tail truncation", u("aa bb cc dd ee"), 50, inf, 2, UILineBreakModeTailTruncation,
         UITextAlignmentLeft, {50, 24}, {{u"aa bb", 0, 9}, {u"cc d" + ell, 0, 21}}},
        {"truncation keeps one character", u("abcdef"), 5, inf, 1, UILineBreakModeTailTruncation,
         UITextAlignmentLeft, {20, 12}, {{u"a" + ell, 0, 9}}},
        {"text that fits gets no ellipsis", u("abc"), 50, inf, 1, UILineBreakModeTailTruncation,
         UITextAlignmentLeft, {30, 12}, {{u"abc", 0, 9}}},
        {"height ends the text", u("aa bb cc"), 25, 30, 0, UILineBreakModeTailTruncation, UITextAlignmentLeft,
         {20, 24}, {{u"aa", 0, 9}, {u"b" + ell, 0, 21}}},
        {"clip on the last line", u("abcdef"), 35, inf, 1, UILineBreakModeClip, UITextAlignmentLeft, {30, 12},
         {{u"abc", 0, 9}}},
        {"centre", u("ab"), 100, inf, 0, UILineBreakModeWordWrap, UITextAlignmentCenter, {20, 12},
         {{u"ab", 40, 9}}},
        {"right", u("ab"), 100, inf, 0, UILineBreakModeWordWrap, UITextAlignmentRight, {20, 12}, {{u"ab", 80, 9}}},
        {"a surrogate pair is one step", u("a\U0001F600b"), inf, inf, 0, UILineBreakModeWordWrap,
         UITextAlignmentLeft, {30, 12}, {{u"a\u00F0b", 0, 9}}},
        {"line feed", u("a\nb"), inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"carriage return", u("a\rb"), inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"CR LF is one break", u("a\r\nb"), inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"next line", u"a\u0085b", inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"vertical tab", u"a\u000Bb", inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"form feed", u"a\u000Cb", inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"line separator", u"a\u2028b", inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"paragraph separator", u"a\u2029b", inf, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {10, 24},
         {{u"a", 0, 9}, {u"b", 0, 21}}},
        {"one line: a line feed is a space", u("a\nb"), inf, inf, 1, UILineBreakModeClip, UITextAlignmentLeft,
         {30, 12}, {{u"a b", 0, 9}}},
        {"one line: CR LF is one space", u("a\r\nb"), inf, inf, 1, UILineBreakModeClip, UITextAlignmentLeft,
         {30, 12}, {{u"a b", 0, 9}}},
        {"empty", u(""), 100, 100, 0, UILineBreakModeWordWrap, UITextAlignmentLeft, {0, 0}, {}},
        {"narrower than one character", u("abc"), 5, inf, 0, UILineBreakModeWordWrap, UITextAlignmentLeft,
         {10, 36}, {{u"a", 0, 9}, {u"b", 0, 21}, {u"c", 0, 33}}},
        {"unbounded: lines split only at breaks", u("ab cd ef\ngh"), inf, inf, 0, UILineBreakModeWordWrap,
         UITextAlignmentLeft, {80, 24}, {{u"ab cd ef", 0, 9}, {u"gh", 0, 21}}},
        {"unpaired surrogates and controls", u"\xD800x\xDC00\x01", inf, inf, 0, UILineBreakModeWordWrap,
         UITextAlignmentLeft, {40, 12}, {{u"\xD800x\xDC00\x01", 0, 9}}},
    };
    for (const Case& c : cases) {
        FixedSource measure, draw;
        const CGSize measured = TextLayout(measure, c.text, c.w, c.h, c.limit, c.mode, c.align, false);
        const CGSize drawn = TextLayout(draw, c.text, c.w, c.h, c.limit, c.mode, c.align, true);
        EXPECT_EQ(measured, c.size) << c.name;
        EXPECT_EQ(drawn, c.size) << c.name;
        EXPECT_TRUE(measure.lines.empty()) << c.name;
        ASSERT_EQ(draw.lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(draw.lines[i].glyphs, c.lines[i].glyphs) << c.name << " line " << i;
            EXPECT_EQ(draw.lines[i].x, c.lines[i].x) << c.name << " line " << i;
            EXPECT_EQ(draw.lines[i].baseline, c.lines[i].baseline) << c.name << " line " << i;
        }
    }
}
