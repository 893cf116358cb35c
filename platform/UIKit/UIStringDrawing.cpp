/*
 * Turns a UTF-8 string and a font into either a measured size or drawn glyphs, along one path for
 * both. The public calls end in layout, which wraps the font in a FontSource, converts the text to
 * UTF-16 and hands both to TextLayoutDraw with a context, or with null to measure only. FontSource
 * answers in points for the font's metrics, glyphs and ellipsis, and shows finished segments in
 * the current context. The measuring calls round the size up, while the drawing calls return it as
 * TextLayoutDraw gives it.
 */
#include "UIKit/UIStringDrawing.h"

#include <cmath>
#include <string>

#include "Foundation/NSStringUtilities.h"
#include "Text/CGContextText.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"

namespace {

// The font's glyphs through FreeType's own character map.
class FontSource : public TextLayoutSource {
public:
    // The font must not be null. Glyph advances come in font units, and scale_ turns them into
    // points: at 16 points with 2048 units per em it is 1/128, so an advance of 1024 becomes 8
    // points.
    explicit FontSource(UIFont* font)
        : font_(font->cgFont()), size_(font->pointSize()),
          scale_(font->pointSize() / static_cast<float>(font->cgFont()->unitsPerEm())) {
        metrics_.leading = font->lineHeight();
        metrics_.ascender = std::ceil(font->ascender());
    }

    size_t runCount() const override { return 1; }
    size_t runStart(size_t) const override { return 0; }
    TextRunMetrics runMetrics(size_t) override { return metrics_; }

    void runGlyphs(size_t, const char16_t* units, size_t count, std::vector<CGGlyph>& glyphs,
                   std::vector<float>& advances) override {
        const size_t first = glyphs.size();
        for (size_t i = 0; i < count; ++i) {
            char32_t c = units[i];
            // A surrogate pair makes one character and one glyph: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = 0x1F600. A surrogate without its partner is looked up as it stands.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            glyphs.push_back(font_->glyphForCharacter(c));
        }
        // The caller's vector may already hold glyphs, so only those added from first on are
        // measured. The scratch vector is a member, which lets its storage serve later calls.
        units_.resize(glyphs.size() - first);
        font_->glyphAdvances(glyphs.data() + first, units_.size(), units_.data());
        for (int u : units_) advances.push_back(static_cast<float>(u) * scale_);
    }

    void ellipsis(size_t, CGGlyph& glyph, float& advance) override {
        glyph = font_->glyphForCharacter(0x2026);
        int u = 0;
        font_->glyphAdvances(&glyph, 1, &u);
        advance = static_cast<float>(u) * scale_;
    }

    void drawSegment(size_t, const CGGlyph* glyphs, const float* advances, size_t count, float x, float baseline,
                     float, float, float) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetFont(c, font_);
        CGContextSetFontSize(c, size_);
        CGContextShowGlyphsWithAdvances(c, x, baseline, glyphs, advances, count);
    }

private:
    CGFont* font_;
    float size_;
    float scale_;
    TextRunMetrics metrics_;
    std::vector<int> units_;
};

CGSize roundUpTextSize(CGSize s) { return CGSizeMake(std::ceil(s.width), std::ceil(s.height)); }

CGSize layout(std::string_view text, UIFont* font, CGPoint origin, float w, float h, unsigned lines,
              UILineBreakMode mode, UITextAlignment alignment, bool draw) {
    // This must come before FontSource, whose constructor reads the font at once.
    if (!font) return CGSizeMake(0, 0);
    FontSource source(font);
    const std::u16string units = NSStr::toUTF16(text);
    // Asking to draw without a current context also passes null here, so the call still returns
    // the size.
    return TextLayoutDraw(draw ? UIGraphicsGetCurrentContext() : nullptr, source, units, origin, w, h, lines, mode,
                          alignment);
}

}  // namespace

CGSize sizeWithFont(std::string_view text, UIFont* font) {
    return roundUpTextSize(layout(text, font, CGPointZero, kTextUnbounded, kTextUnbounded, 1, UILineBreakModeClip,
                                  UITextAlignmentLeft, false));
}

CGSize sizeWithFont(std::string_view text, UIFont* font, CGSize size, UILineBreakMode mode) {
    return sizeWithFont(text, font, size, mode, 0);
}

CGSize sizeWithFont(std::string_view text, UIFont* font, CGSize size, UILineBreakMode mode, unsigned numberOfLines) {
    return roundUpTextSize(
        layout(text, font, CGPointZero, size.width, size.height, numberOfLines, mode, UITextAlignmentLeft, false));
}

CGSize drawAtPoint(std::string_view text, CGPoint point, UIFont* font) {
    return layout(text, font, point, kTextUnbounded, kTextUnbounded, 1, UILineBreakModeClip, UITextAlignmentLeft,
                  true);
}

CGSize drawAtPoint(std::string_view text, CGPoint point, float width, UIFont* font, UILineBreakMode mode) {
    return layout(text, font, point, width, kTextUnbounded, 1, mode, UITextAlignmentLeft, true);
}

CGSize drawInRect(std::string_view text, CGRect rect, UIFont* font, UILineBreakMode mode, UITextAlignment alignment,
                  unsigned numberOfLines) {
    return layout(text, font, rect.origin, rect.size.width, rect.size.height, numberOfLines, mode, alignment, true);
}
