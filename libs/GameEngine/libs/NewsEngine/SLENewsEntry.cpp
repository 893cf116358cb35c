/*
 * Fills an entry's texts and makes copies of its picture that are shrunk to a given size but never
 * enlarged.
 */
#include "SLENewsEntry.h"

#include <algorithm>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"

NS_IMPLEMENT_CLASS(SLENewsEntry, NSObject)

bool SLENewsEntry::initWithTitle(const std::string& title, const std::string& text) {
    title_ = title;
    text_ = text;
    return true;
}

CGImageRef SLENewsEntry::copyImageWithMaxDimension(float max) const {
    if (!image_) return nullptr;
    size_t w = CGImageGetWidth(image_), h = CGImageGetHeight(image_);
    if (static_cast<float>(w) <= max && static_cast<float>(h) <= max) return CGImageRetain(image_);
    float m = static_cast<float>(std::max(w, h));
    // Both sides are scaled by max over the longer one: 200 × 100 with max 50 gives 50 × 25. The
    // lower bound of 1 matters for thin pictures, as 1000 × 2 with max 100 would otherwise come to
    // a height of 0.
    size_t nw = std::max<size_t>(1, static_cast<size_t>(static_cast<float>(w) / m * max));
    size_t nh = std::max<size_t>(1, static_cast<size_t>(static_cast<float>(h) / m * max));
    std::vector<uint8_t> pixels(nw * nh * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), nw, nh, 8, nw * 4, space, kCGImageAlphaPremultipliedLast);
    // Stays nullptr when no context could be made, so callers must allow for that even when there
    // is a picture.
    CGImageRef result = nullptr;
    if (context) {
        // Drawn the right way up: the context's first row is its top, as the
        // picture's is.
        CGContextDrawImage(context, CGRectMake(0, 0, static_cast<float>(nw), static_cast<float>(nh)), image_);
        CGContextRelease(context);
        result = CGImageCreateWithRGBA(nw, nh, pixels.data(), kCGImageAlphaPremultipliedLast, space);
    }
    CGColorSpaceRelease(space);
    return result;
}
