// CALayer's drawing into bitmap contexts, kept apart from its geometry and
// animation state.
#include "CoreGraphics/CGBitmapContext.h"
#include "QuartzCore/CALayer.h"

void CALayer::renderInContext(CGContext* context) {
    if (!context) return;
    if (treeRenderer_) {
        // A copy: the renderer may drop the layer's hold on itself.
        const std::function<void(CGContext*)> render = treeRenderer_;
        render(context);
        return;
    }
    drawContentsInContext(context);
}

void CALayer::drawContentsInContext(CGContext* context) const {
    if (!context || !(contentsScale_ > 0)) return;
    if (solid_) {
        // The colour over the bounds, as a bitmap of it would have been drawn.
        const float a = solidColor_[3];
        context->saveGState();
        CGContextSetRGBFillColor(context, solidColor_[0] / a, solidColor_[1] / a, solidColor_[2] / a, a);
        CGContextFillRect(context, bounds_);
        context->restoreGState();
        return;
    }
    if (contents_.empty()) return;
    CGImageRef image = CGImageCreateWithRGBA(static_cast<size_t>(contentsWidth_), static_cast<size_t>(contentsHeight_),
                                             contents_.data(), kCGImageAlphaPremultipliedLast,
                                             CGColorSpace::deviceRGB());
    if (!image) return;
    // One bitmap pixel to one pixel at the contents scale (the bitmap's last
    // pixels may reach past the bounds).
    const CGRect rect = CGRectMake(bounds_.origin.x, bounds_.origin.y,
                                   static_cast<float>(contentsWidth_) / contentsScale_,
                                   static_cast<float>(contentsHeight_) / contentsScale_);
    context->saveGState();
    context->concatCTM(CGAffineTransformMake(1, 0, 0, -1, 0, 2 * rect.origin.y + rect.size.height));
    context->drawImage(rect, image);
    context->restoreGState();
    CGImageRelease(image);
}
