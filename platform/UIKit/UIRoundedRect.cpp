/*
 * Fills a rounded rectangle directly in pixels: the rectangle goes through the context's
 * transform, and each pixel of its clipped bounding box is covered by the share of its 16 samples
 * that fall inside the shape.
 */
#include "UIKit/UIRoundedRect.h"

#include <algorithm>
#include <cmath>

void UIFillRoundedRect(CGContextRef context, CGRect rect, float radius) {
    if (!context) return;
    const CGAffineTransform ctm = context->ctm();
    const CGRect d = CGRectApplyAffineTransform(rect, ctm);
    // The scale comes from b when a is zero, as in a quarter turn. The cap at half the shorter
    // side keeps opposite corners from overlapping.
    const float r = std::min({radius * std::fabs(ctm.a != 0 ? ctm.a : ctm.b), d.size.width / 2, d.size.height / 2});
    const float x0 = d.origin.x, y0 = d.origin.y, x1 = x0 + d.size.width, y1 = y0 + d.size.height;
    const long px0 = std::max(0L, static_cast<long>(std::floor(x0)));
    const long py0 = std::max(0L, static_cast<long>(std::floor(y0)));
    const long px1 = std::min(static_cast<long>(context->width()), static_cast<long>(std::ceil(x1)));
    const long py1 = std::min(static_cast<long>(context->height()), static_cast<long>(std::ceil(y1)));
    for (long py = py0; py < py1; ++py) {
        for (long px = px0; px < px1; ++px) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / 4;
                    const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / 4;
                    if (x < x0 || x > x1 || y < y0 || y > y1) continue;
                    // Distances past the corner centres, zero between them. With x0 = 0 and r =
                    // 10, x = 4 gives dx = 6, so dy may be at most 8.
                    const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)});
                    const float dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
                    if (dx * dx + dy * dy <= r * r) ++inside;
                }
            }
            if (inside) context->fillCoverage(px, py, static_cast<uint8_t>(inside * 255 / 16));
        }
    }
}
