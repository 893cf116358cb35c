/*
 * Draws runs of glyphs into a bitmap context by turning each pen position into device pixels and
 * filling the coverage mask that CGFont renders. CGContextShowGlyphsAtPoint derives the advances
 * from the font and passes them to CGContextShowGlyphsWithAdvances, which calls drawGlyph for each
 * glyph inside the context's shadow drawing. The font, size and matrices are read from the
 * context, so they must be set before showing glyphs.
 */
#include "Text/CGContextText.h"

#include <cmath>
#include <vector>

namespace {

// The sign of a scale becomes mirroring and its size goes into the rendering: size 12 with sx 2
// and sy -2 asks for 24 pixels at width scale 1, flipped vertically. sy must not be zero, as it is
// a divisor.
void drawGlyph(CGContextRef c, CGFont* font, CGGlyph glyph, float sx, float sy, float size, CGPoint device) {
    const float pixelSize = size * std::fabs(sy);
    const float widthScale = std::fabs(sx) / std::fabs(sy);
    const double fx = std::floor(device.x);
    // Flooring keeps the fraction positive for negative positions too. At x 10.6 the glyph is
    // rendered 2 quarters right of pixel 10; at -0.25 it is 3 quarters right of pixel -1.
    const int subpixel = static_cast<int>((device.x - fx) * 4) & 3;
    const CGGlyphBitmap* b = font->glyphBitmap(glyph, pixelSize, widthScale, subpixel);
    if (!b || b->coverage.empty()) return;
    const long ox = static_cast<long>(fx);
    const long oy = std::lround(device.y);
    const bool mirrorX = sx < 0, mirrorY = sy < 0;
    for (int r = 0; r < b->rows; ++r) {
        // Row 0 is the glyph's top. With oy 100 and top 9 it lands on y 108 and later rows go
        // down; mirrored, it lands on 91 and they go up.
        const long y = mirrorY ? oy - b->top + r : oy + b->top - 1 - r;
        const uint8_t* row = b->coverage.data() + static_cast<size_t>(r) * b->width;
        for (int col = 0; col < b->width; ++col) {
            const long x = mirrorX ? ox - b->left - col : ox + b->left + col;
            c->fillCoverage(x, y, row[col]);
        }
    }
}

}  // namespace

void CGContextSetFont(CGContextRef context, CGFontRef font) {
    if (context) context->setFont(font);
}

void CGContextSetFontSize(CGContextRef context, float size) {
    if (context) context->setFontSize(size);
}

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform t) {
    if (context) context->setTextMatrix(t);
}

void CGContextSetTextDrawingMode(CGContextRef context, CGTextDrawingMode mode) {
    if (context) context->setTextDrawingMode(mode);
}

void CGContextShowGlyphsWithAdvances(CGContextRef context, float x, float y, const CGGlyph* glyphs,
                                     const float* advances, size_t count) {
    if (!context || !glyphs || count == 0) return;
    auto* font = dynamic_cast<CGFont*>(context->font());
    if (!font || context->textDrawingMode() == kCGTextInvisible) return;
    const float size = context->fontSize();
    const CGAffineTransform tm = context->textMatrix();
    const CGAffineTransform ctm = context->ctm();
    // Text space to device space, linear part only (axes kept apart).
    const CGAffineTransform m = CGAffineTransformConcat(CGAffineTransformMake(tm.a, tm.b, tm.c, tm.d, 0, 0), ctm);
    // Written as !(size > 0) so that a NaN size is refused as well.
    if (!(size > 0) || m.a == 0 || m.d == 0 || !std::isfinite(m.a) || !std::isfinite(m.d)) return;
    context->drawWithShadow([&] {
        float pen = 0;
        for (size_t i = 0; i < count; ++i) {
            const CGPoint user = CGPointMake(x + tm.a * pen, y + tm.b * pen);
            const CGPoint device = CGPointApplyAffineTransform(user, ctm);
            // The bound keeps the later conversions to whole pixels in range. A glyph skipped here
            // still advances the pen.
            if (std::isfinite(device.x) && std::isfinite(device.y) && std::fabs(device.x) < 1e7f &&
                std::fabs(device.y) < 1e7f)
                drawGlyph(context, font, glyphs[i], m.a, m.d, size, device);
            pen += advances[i];
        }
    });
}

void CGContextShowGlyphsAtPoint(CGContextRef context, float x, float y, const CGGlyph* glyphs, size_t count) {
    if (!context || !glyphs || count == 0) return;
    auto* font = dynamic_cast<CGFont*>(context->font());
    if (!font) return;
    std::vector<int> units(count);
    font->glyphAdvances(glyphs, count, units.data());
    // Converts design units to text space: at size 12 with 2048 units per em, an advance of 1024
    // becomes 6.
    const float scale = context->fontSize() / static_cast<float>(font->unitsPerEm());
    std::vector<float> advances(count);
    for (size_t i = 0; i < count; ++i) advances[i] = static_cast<float>(units[i]) * scale;
    CGContextShowGlyphsWithAdvances(context, x, y, glyphs, advances.data(), count);
}
