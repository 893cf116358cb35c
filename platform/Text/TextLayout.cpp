/*
 * Breaks text into lines that fit a box, measures them and, on request, reports and draws them
 * through the source. TextLayoutDraw prepares the context and calls TextLayout, which builds a
 * Layout for a single pass. Its constructor settles the text and the run starts; run() then has
 * buildSteps turn them into steps with glyphs and advances, and walks the steps one line at a
 * time. Positions in that walk count steps, not UTF-16 units; originalUnit leads back to the
 * caller's text.
 */
#include "Text/TextLayout.h"

#include <algorithm>
#include <string>

#include "Text/CGContextText.h"

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }


// One step of the walk: a character (a surrogate pair is one).
struct Step {
    uint32_t unit;  // index of its first unit in the laid-out text
    // Index into runStarts_ and metrics_, and the number the source knows the run by.
    uint32_t run;
    // Place of the first glyph in glyphs_ and, since the two grow together, in advances_.
    uint32_t glyphStart;
    // 2 for a surrogate pair with one glyph per unit, and 0 when the source gave too few glyphs.
    uint16_t glyphCount;
    char32_t cp;
    float advance;
};

// A finished line, as the half-open range of steps it shows. The width includes the ellipsis, and
// the other ellipsis fields count only when `ellipsis` is set.
struct Line {
    size_t begin, end;  // steps
    float width, height, ascent, top;
    bool ellipsis;
    size_t ellipsisRun;
    CGGlyph ellipsisGlyph;
    float ellipsisAdvance;
};

// Good for one call of run(), because buildSteps appends to the vectors and does not clear them.
class Layout {
public:
    Layout(TextLayoutSource& source, std::u16string_view text, unsigned lineLimit) : source_(source) {
        prepareText(text, lineLimit);
    }

    CGSize run(float W, float H, unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment, bool draw);

private:
    void prepareText(std::u16string_view text, unsigned lineLimit);
    void buildSteps();
    void drawLine(const Line& line, float W, UITextAlignment alignment);
    void reportLine(const Line& line, float W, UITextAlignment alignment);
    // The unit must lie inside text_; for the end of the text, callers use originalSize_ instead.
    size_t originalUnit(size_t unit) const { return origin_.empty() ? unit : origin_[unit]; }

    TextLayoutSource& source_;
    std::u16string text_;
    // With one line, the caller's index of each unit of text_ (line ends
    // were folded); empty when text_ is the caller's text.
    std::vector<size_t> origin_;
    size_t originalSize_ = 0;
    std::vector<size_t> runStarts_;
    std::vector<TextRunMetrics> metrics_;
    std::vector<Step> steps_;
    std::vector<CGGlyph> glyphs_;
    std::vector<float> advances_;
};

void Layout::prepareText(std::u16string_view text, unsigned lineLimit) {
    originalSize_ = text.size();
    // A source that reports no runs is treated as one run from 0 with default metrics; it is still
    // asked for the glyphs of run 0.
    const size_t runs = std::max<size_t>(source_.runCount(), 1);
    std::vector<size_t> starts(runs);
    for (size_t r = 0; r < runs; ++r) starts[r] = r == 0 || source_.runCount() == 0 ? 0 : source_.runStart(r);
    if (lineLimit != 1) {
        text_.assign(text);
        for (size_t r = 0; r < runs; ++r) runStarts_.push_back(starts[r]);
    } else {
        // One line: line ends become spaces; run starts follow the shorter text.
        std::vector<size_t> map(text.size() + 1);
        text_.reserve(text.size());
        origin_.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            // map leads from the caller's units to the folded ones, and origin_ leads back. For
            // "a", CR, LF, "b" the text becomes "a b", map is 0, 1, 1, 2 with 3 for the end, and
            // origin_ is 0, 1, 3.
            map[i] = text_.size();
            origin_.push_back(i);
            const char16_t c = text[i];
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                // The line feed maps to the same space as its carriage return, so a run that
                // starts at the line feed starts with that space.
                map[++i] = text_.size();
                text_ += u' ';
            } else {
                text_ += TextIsNewline(c) ? u' ' : c;
            }
        }
        map[text.size()] = text_.size();
        // The min keeps a start beyond the text from reading past the end of map.
        for (size_t r = 0; r < runs; ++r) runStarts_.push_back(map[std::min(starts[r], text.size())]);
    }
    // Mend run starts that a caller got wrong: the first at 0, none
    // decreasing, none past the end.
    size_t prev = 0;
    for (size_t r = 0; r < runStarts_.size(); ++r) {
        // In a text of 6 units, starts of 0, 4, 2, 9 become 0, 4, 4, 6, which leaves the second
        // run empty. prev never passes the text's size, as clamp requires.
        size_t s = r == 0 ? 0 : std::clamp(runStarts_[r], prev, text_.size());
        runStarts_[r] = prev = s;
    }
}

void Layout::buildSteps() {
    const size_t n = text_.size();
    steps_.reserve(n);
    glyphs_.reserve(n + 1);
    advances_.reserve(n + 1);
    metrics_.resize(runStarts_.size());
    std::vector<CGGlyph> g;
    std::vector<float> a;
    for (size_t r = 0; r < runStarts_.size(); ++r) {
        const size_t begin = runStarts_[r];
        const size_t end = r + 1 < runStarts_.size() ? runStarts_[r + 1] : n;
        metrics_[r] = source_.runCount() ? source_.runMetrics(r) : TextRunMetrics{};
        // An empty run gets metrics but no steps, so it does not affect a line's height.
        if (end <= begin) continue;
        g.clear();
        a.clear();
        source_.runGlyphs(r, text_.data() + begin, end - begin, g, a);
        // Glyphs without an advance get 0, so that both vectors can be read with one index.
        a.resize(g.size(), 0.0f);
        // As many glyphs as units means one glyph per unit; otherwise one per code point is
        // assumed. A letter and a surrogate pair make 3 units: with 3 glyphs the pair takes two,
        // with 2 glyphs it takes one.
        const bool perUnit = g.size() == end - begin;
        size_t gi = 0;
        for (size_t i = begin; i < end;) {
            char32_t cp = text_[i];
            size_t len = 1;
            // Both halves must lie in the same run; a pair split by a run start becomes two steps.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < end && text_[i + 1] >= 0xDC00 && text_[i + 1] <= 0xDFFF) {
                // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text_[i + 1] - 0xDC00);
                len = 2;
            }
            size_t count = perUnit ? len : 1;
            // When the glyphs run out, the remaining characters still get steps, with no glyph and
            // no width, so positions in the text stay right.
            if (gi >= g.size()) count = 0;
            else count = std::min(count, g.size() - gi);
            Step s{static_cast<uint32_t>(i), static_cast<uint32_t>(r), static_cast<uint32_t>(glyphs_.size()),
                   static_cast<uint16_t>(count), cp, 0};
            for (size_t k = 0; k < count; ++k) {
                glyphs_.push_back(g[gi + k]);
                advances_.push_back(a[gi + k]);
                s.advance += a[gi + k];
            }
            gi += count;
            steps_.push_back(s);
            i += len;
        }
    }
}

CGSize Layout::run(float W, float H, unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment,
                   bool draw) {
    if (text_.empty()) return CGSizeMake(0, 0);
    buildSteps();
    const size_t S = steps_.size();
    float heightUsed = 0, widest = 0;
    size_t pos = 0;
    unsigned lineNo = 1;
    // Set once no line may follow this one: the line limit is reached, the height is used up or
    // the text has ended.
    bool last = false;
    while (pos < S && !last) {
        const size_t lineStart = pos;
        size_t curRun = steps_[pos].run;
        float lineHeight = metrics_[curRun].leading;
        float ascent = metrics_[curRun].ascender;
        float curAscender = ascent;
        if (lineLimit != 0 && lineLimit == lineNo) last = true;
        float width = 0;
        size_t breakPos = 0;  // 0: none after the line's start
        float breakWidth = 0, breakHeight = 0, breakAscent = 0;
        bool prevNonSpaceIsWord = false, hasPrevNonSpace = false;
        size_t end = lineStart, next = lineStart;
        // Gives the end of a line cut at step i. If i is the line's first step, it is taken even
        // though it is too wide; otherwise the next line would start at the same step and the walk
        // would never end.
        auto takeAtLeastOne = [&](size_t i) {
            if (i == lineStart) {
                width += steps_[i].advance;
                return i + 1;
            }
            return i;
        };
        for (size_t i = lineStart;; ++i) {
            if (i == S) {
                end = next = S;
                last = true;
                break;
            }
            const Step& st = steps_[i];
            // A line is as tall as the largest leading among its runs, and its baseline lies below
            // the top by the largest ascender.
            if (st.run != curRun) {
                curRun = st.run;
                const TextRunMetrics& m = metrics_[curRun];
                curAscender = m.ascender;
                if (m.leading > lineHeight) {
                    lineHeight = m.leading;
                    // The taller run's baseline would fall below the box, so the line stops before
                    // that run and becomes the last.
                    if (heightUsed + m.ascender > H && i > lineStart) {
                        last = true;
                        end = next = i;
                        break;
                    }
                }
                ascent = std::max(ascent, m.ascender);
            }
            const char32_t c = st.cp;
            if (i > lineStart) {
                // A line may break at a space, or before a word character whose last non-space
                // neighbour is not one. "foo-bar" can break before "b"; "foo bar" breaks at the
                // space but not again before "b", since "o" is remembered across it. Width, height
                // and ascent are saved as they were before this step.
                if (isSpace(c) || (TextIsWordCharacter(c) && !(hasPrevNonSpace && prevNonSpaceIsWord))) {
                    breakPos = i;
                    breakWidth = width;
                    breakHeight = lineHeight;
                    breakAscent = ascent;
                }
            }
            // Line ends are checked before the width, so they can't overflow a line. The line
            // stops before them and the next one starts after them; one that closes the text adds
            // no empty line.
            if (c == U'\r') {
                end = i;
                next = i + 1 < S && steps_[i + 1].cp == U'\n' ? i + 2 : i + 1;
                break;
            }
            if (TextIsNewline(c)) {
                end = i;
                next = i + 1;
                break;
            }
            if (width + st.advance > W) {
                // Asks whether the baseline of a following line would still fit. With H 30,
                // leading 12 and ascender 9, the first line gives 0 + 12 + 9 = 21 and another may
                // follow; the second gives 12 + 12 + 9 = 33, so it is the last. This must come
                // before the choice below, where clipping depends on it.
                if (!last && heightUsed + lineHeight + curAscender > H) last = true;
                // Cuts between characters when the line has no break point, when the mode wraps by
                // character, or on the last line when clipping.
                if (breakPos == 0 || mode == UILineBreakModeCharacterWrap || (last && mode == UILineBreakModeClip)) {
                    end = next = takeAtLeastOne(i);
                    break;
                }
                // Goes back to the break point with the measures saved there, so a taller run that
                // moves to the next line no longer stretches this one. The spaces at the break are
                // then skipped and belong to neither line.
                end = next = breakPos;
                width = breakWidth;
                lineHeight = breakHeight;
                ascent = breakAscent;
                while (next < S && isSpace(steps_[next].cp)) ++next;
                if (!last && heightUsed + lineHeight + curAscender > H) last = true;
                break;
            }
            width += st.advance;
            if (!isSpace(c)) {
                hasPrevNonSpace = true;
                prevNonSpaceIsWord = TextIsWordCharacter(c);
            }
        }

        Line line{lineStart, end, width, lineHeight, ascent, heightUsed, false, 0, 0, 0};
        // The ellipsis appears only if text is left over; if just spaces followed the break, next
        // has already reached S.
        if (last && next < S && mode == UILineBreakModeTailTruncation) {
            // The ellipsis takes the font of the last step kept. A blank line has none, so the
            // step at its start decides.
            auto finalRun = [&] { return end > lineStart ? steps_[end - 1].run : steps_[lineStart].run; };
            size_t ellRun = finalRun();
            CGGlyph ellGlyph = 0;
            float ellAdvance = 0;
            source_.ellipsis(ellRun, ellGlyph, ellAdvance);
            // Drops the last step to make room. If that uncovers another run, the ellipsis is
            // fetched again, as its glyph and width may differ. The loops below keep at least one
            // step and also drop spaces before the ellipsis. With W 50 and advances of 10, "hello
            // world" on one line first breaks after "hello" at 50; 50 + 10 is too wide, so "hell"
            // and the ellipsis remain, at 50.
            auto takeBack = [&] {
                --end;
                width -= steps_[end].advance;
                if (finalRun() != ellRun) {
                    ellRun = finalRun();
                    source_.ellipsis(ellRun, ellGlyph, ellAdvance);
                }
            };
            while (end - lineStart >= 2 && width + ellAdvance > W) takeBack();
            while (end - lineStart >= 2 && isSpace(steps_[end - 1].cp)) takeBack();
            line.end = end;
            line.ellipsis = true;
            line.ellipsisRun = ellRun;
            line.ellipsisGlyph = ellGlyph;
            line.ellipsisAdvance = ellAdvance;
            width += ellAdvance;
            line.width = width;
        }
        if (source_.wantsLines()) reportLine(line, W, alignment);
        if (draw) drawLine(line, W, alignment);
        heightUsed += lineHeight;
        widest = std::max(widest, width);
        pos = next;
        ++lineNo;
    }
    return CGSizeMake(widest, heightUsed);
}

// Negative when a line is wider than the box: a centred line then sticks out on both sides, a
// right-aligned one on the left. With W 100 and a line of 60, centre gives 20 and right gives 40.
float lineLeft(float lineWidth, float W, UITextAlignment alignment) {
    if (alignment == UITextAlignmentCenter) return (W - lineWidth) * 0.5f;
    if (alignment == UITextAlignmentRight) return W - lineWidth;
    return 0;
}

void Layout::reportLine(const Line& line, float W, UITextAlignment alignment) {
    TextLine out;
    out.begin = line.begin < steps_.size() ? originalUnit(steps_[line.begin].unit) : originalSize_;
    // A line that runs to the last step has no step at its end, so the size of the caller's text
    // stands in.
    out.end = line.end < steps_.size() ? originalUnit(steps_[line.end].unit) : originalSize_;
    out.top = line.top;
    out.height = line.height;
    out.baseline = line.top + line.ascent;
    float x = lineLeft(line.width, W, alignment);
    for (size_t i = line.begin; i < line.end; ++i) {
        out.starts.push_back(originalUnit(steps_[i].unit));
        out.lefts.push_back(x);
        x += steps_[i].advance;
    }
    // x has passed the characters but not the ellipsis, which counts in line.width, and so in the
    // alignment, but not here.
    out.right = x;
    source_.lineLaidOut(out);
}

void Layout::drawLine(const Line& line, float W, UITextAlignment alignment) {
    float x = lineLeft(line.width, W, alignment);
    const float baseline = line.top + line.ascent;
    std::vector<CGGlyph> g;
    std::vector<float> a;
    // Draws one run's glyphs and moves x on for the next call, so segments must come in line
    // order. The glyphs are copied so that the ellipsis can be added to the last run's own
    // segment.
    auto segment = [&](size_t run, size_t g0, size_t g1, bool withEllipsis) {
        g.assign(glyphs_.begin() + static_cast<ptrdiff_t>(g0), glyphs_.begin() + static_cast<ptrdiff_t>(g1));
        a.assign(advances_.begin() + static_cast<ptrdiff_t>(g0), advances_.begin() + static_cast<ptrdiff_t>(g1));
        if (withEllipsis) {
            g.push_back(line.ellipsisGlyph);
            a.push_back(line.ellipsisAdvance);
        }
        float segWidth = 0;
        for (float v : a) segWidth += v;
        if (!g.empty())
            source_.drawSegment(run, g.data(), a.data(), g.size(), x, baseline, line.top, line.height, segWidth);
        x += segWidth;
    };
    bool ellipsisDrawn = !line.ellipsis;
    // Groups neighbouring steps of one run into a segment. Their glyphs lie side by side in
    // glyphs_, because buildSteps added them in step order.
    for (size_t i = line.begin; i < line.end;) {
        const size_t run = steps_[i].run;
        size_t j = i;
        while (j < line.end && steps_[j].run == run) ++j;
        const bool withEllipsis = !ellipsisDrawn && j == line.end && run == line.ellipsisRun;
        segment(run, steps_[i].glyphStart, steps_[j - 1].glyphStart + steps_[j - 1].glyphCount, withEllipsis);
        ellipsisDrawn = ellipsisDrawn || withEllipsis;
        i = j;
    }
    // Reached when the line kept no steps, as with a blank last line: the ellipsis is then drawn
    // alone.
    if (!ellipsisDrawn) segment(line.ellipsisRun, 0, 0, true);
}

}  // namespace

bool TextIsNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Decides where run() may break before a character. Opening brackets count, so "(" stays with the
// word it leads; closing ones do not, so a letter right after ")" may start a new line.
bool TextIsWordCharacter(char32_t c) {
    if (c < 0x80) {
        return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'(' ||
               c == U'[' || c == U'{' || c == U'\'' || c == U'"';
    }
    // Typographic apostrophes count as word characters, so that a word such as "don't" is not
    // split after them.
    if (c == 0x2019 || c == 0x02BC) return true;
    // Letters and digits beyond ASCII, roughly: everything but the Latin-1
    // symbols, general punctuation, symbol and CJK punctuation blocks,
    // surrogates and private use.
    if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xB2 && c <= 0xB3) || c == 0xB9;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    // Proper surrogate pairs arrive here already joined, so in laid-out text this range meets only
    // single halves.
    if (c >= 0xD800 && c <= 0xF8FF) return false;
    if (c >= 0xFE30 && c <= 0xFE4F) return false;
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    return c != 0xFFFD && c != 0xFEFF;
}

CGSize TextLayout(TextLayoutSource& source, std::u16string_view text, float width, float height,
                  unsigned lineLimit, UILineBreakMode mode, UITextAlignment alignment, bool draw) {
    // The constructor and run() must get the same limit: one folds line ends for a single line,
    // the other counts lines.
    Layout layout(source, text, lineLimit);
    return layout.run(width, height, lineLimit, mode, alignment, draw);
}

CGSize TextLayoutDraw(CGContext* context, TextLayoutSource& source, std::u16string_view text, CGPoint origin,
                      float width, float height, unsigned lineLimit, UILineBreakMode mode,
                      UITextAlignment alignment) {
    if (!context) return TextLayout(source, text, width, height, lineLimit, mode, alignment, false);
    CGContextSaveGState(context);
    CGContextSetTextMatrix(context, CGAffineTransformMake(1, 0, 0, -1, 0, 0));
    CGContextTranslateCTM(context, origin.x, origin.y);
    CGContextSetTextDrawingMode(context, kCGTextFill);
    CGSize size;
    // The source's callbacks may throw; the saved state is restored first, so saves and restores
    // stay balanced.
    try {
        size = TextLayout(source, text, width, height, lineLimit, mode, alignment, true);
    } catch (...) {
        CGContextRestoreGState(context);
        throw;
    }
    CGContextRestoreGState(context);
    return size;
}
