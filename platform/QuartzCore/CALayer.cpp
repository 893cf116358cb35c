#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <atomic>

#include "CoreGraphics/CGBitmapContext.h"

NS_IMPLEMENT_CLASS(CALayer, NSObject)

namespace {
std::atomic<uint64_t> g_nextSerial{1};
}

CALayer::CALayer() : serial_(g_nextSerial++) {}

void CALayer::setOpacity(float opacity) { opacity_ = opacity >= 0 ? std::min(opacity, 1.0f) : 0.0f; }

void CALayer::setContents(std::vector<uint8_t> pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
        pixels.clear();
        width = height = 0;
    }
    contents_ = std::move(pixels);
    contentsWidth_ = width;
    contentsHeight_ = height;
    ++contentsVersion_;
}

void CALayer::renderInContext(CGContext* context) {
    if (!context) return;
    if (delegate_) {
        delegate_->renderLayerInContext(this, context);
        return;
    }
    drawContentsInContext(context);
}

void CALayer::drawContentsInContext(CGContext* context) const {
    if (!context || contents_.empty() || !(contentsScale_ > 0)) return;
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
