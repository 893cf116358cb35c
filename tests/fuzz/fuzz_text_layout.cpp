// Untrusted text: arbitrary UTF-8 laid out in boxes of random sizes, line
// limits, break modes and alignments, over runs of random character widths
// and line heights; every few inputs also drawn in a real font. Layout must
// end, keep its lines inside the text, and measure what it draws.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CustomFontStringDrawing.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSStringUtilities.h"
#include "Text/TextLayout.h"
#include "UIKit/UIGraphics.h"
#include "ZFont.h"

namespace {

// Takes the first 20 input bytes as layout settings and the rest as text, then lays the text out
// twice over a synthetic font source, once measuring and once drawing, and aborts if the two sizes
// differ. Both sources read the same bytes, so the two passes see identical metrics. A source
// keeps only a pointer to those bytes, which must outlive it. Some inputs then go through a real
// font as well, comparing its drawn and measured sizes.
class RandomSource : public TextLayoutSource {
public:
    RandomSource(const uint8_t* params, size_t textLength) : p_(params) {
        const size_t runs = 1 + p_[0] % 4;
        // Scales a byte to a position in the text: 128 with 10 units gives 5. The bytes are not
        // sorted, so starts can repeat or go backwards.
        for (size_t r = 0; r < runs; ++r) starts_.push_back(r == 0 ? 0 : (p_[r] * textLength) / 256);
    }
    size_t runCount() const override { return starts_.size(); }
    size_t runStart(size_t run) const override { return starts_[run]; }
    TextRunMetrics runMetrics(size_t run) override {
        return {float(p_[4 + run] % 40), float(p_[8 + run] % 30)};
    }
    void runGlyphs(size_t run, const char16_t* units, size_t count, std::vector<CGGlyph>& glyphs,
                   std::vector<float>& advances) override {
        for (size_t i = 0; i < count; ++i) {
            glyphs.push_back(units[i]);
            // Advances are multiples of one half from 0 to 11: unit 65 in run 0 with a zero p_[12]
            // gives 2015 % 23 = 14, so 7.
            advances.push_back(float((units[i] * 31u + p_[12] + run) % 23) * 0.5f);
        }
    }
    void ellipsis(size_t, CGGlyph& glyph, float& advance) override {
        glyph = 0x2026;
        advance = float(p_[13] % 20);
    }
    void drawSegment(size_t, const CGGlyph*, const float* advances, size_t count, float, float, float, float,
                     float width) override {
        float sum = 0;
        for (size_t i = 0; i < count; ++i) sum += advances[i];
        // Exact comparison works because halves and whole numbers of this size add up in a float
        // without rounding.
        if (sum != width) std::abort();
        drawn += count;
    }
    size_t drawn = 0;

private:
    const uint8_t* p_;
    std::vector<size_t> starts_;
};

float dimension(uint8_t b) {
    if (b == 255) return kTextUnbounded;
    if (b == 254) return -5;
    return float(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kParams = 20;
    // The settings are read at fixed offsets up to p[19], so a shorter input would be read past
    // its end.
    if (size < kParams || size > kParams + 4096) return 0;
    NSAutoreleasePool pool;
    const uint8_t* p = data;
    const std::string utf8(reinterpret_cast<const char*>(data + kParams), size - kParams);
    const std::u16string text = NSStr::toUTF16(utf8);
    const float w = dimension(p[14]), h = dimension(p[15]);
    const unsigned limit = p[16] % 5;
    const auto mode = static_cast<UILineBreakMode>(p[17] % 6);
    const auto align = static_cast<UITextAlignment>(p[18] % 3);

    RandomSource measure(p, text.size()), draw(p, text.size());
    const CGSize a = TextLayout(measure, text, w, h, limit, mode, align, false);
    const CGSize b = TextLayout(draw, text, w, h, limit, mode, align, true);
    if (!(a == b)) std::abort();
    // At most one glyph per unit and one ellipsis per line.
    if (draw.drawn > text.size() + text.size() + 1) std::abort();

    if (p[19] % 8 == 0) {
        static Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithFontName("DejaVuSans"));
        // Only multiples of 8 get here, so the sizes are 1, 9, 17, 25 and 33: byte 48 gives 1 + 8.
        ZFont* z = ZFont::fontWithCGFont(font, 1 + p[19] % 40);
        std::vector<uint8_t> pixels(64 * 64);
        CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
        CGContextRef context = CGBitmapContextCreate(pixels.data(), 64, 64, 8, 64, gray, kCGImageAlphaNone);
        CGColorSpaceRelease(gray);
        UIGraphicsPushContext(context);
        const CGSize drawn = drawInRect(utf8, CGRectMake(0, 0, w, h), z, mode, align, limit);
        const CGSize measured = sizeWithZFont(utf8, z, CGSizeMake(w, h), mode, limit);
        // A drawn width of 10.25 must measure as 11.
        if (std::ceil(drawn.width) != measured.width || std::ceil(drawn.height) != measured.height) std::abort();
        UIGraphicsPopContext();
        CGContextRelease(context);
    }
    return 0;
}
