/*
 * Builds images from 8-bit RGBA pixels and provides the two shared device colour spaces.
 * CGImageCreateWithRGBA checks its input and copies the caller's pixels, then initWithPixels takes
 * over the copy and rewrites the bytes that the alpha info or a missing space makes meaningless.
 */
#include "CoreGraphics/CGImage.h"

#include <cstring>

NS_IMPLEMENT_CLASS(CGColorSpace, NSObject)
NS_IMPLEMENT_CLASS(CGImage, NSObject)

CGColorSpace* CGColorSpace::deviceRGB() {
    // Built once, on first use, and not released here; callers of the Create function balance only
    // their own retain.
    static CGColorSpace* space = [] {
        auto* s = new CGColorSpace();
        s->model_ = kCGColorSpaceModelRGB;
        return s;
    }();
    return space;
}

CGColorSpace* CGColorSpace::deviceGray() {
    static CGColorSpace* space = [] {
        auto* s = new CGColorSpace();
        s->model_ = kCGColorSpaceModelMonochrome;
        return s;
    }();
    return space;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB() { return NSRetain(CGColorSpace::deviceRGB()); }
CGColorSpaceRef CGColorSpaceCreateDeviceGray() { return NSRetain(CGColorSpace::deviceGray()); }
void CGColorSpaceRelease(CGColorSpaceRef space) { NSRelease(space); }
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
    return space ? space->model() : kCGColorSpaceModelRGB;
}

bool CGImage::initWithPixels(size_t width, size_t height, size_t bitsPerComponent, CGImageAlphaInfo alphaInfo,
                             CGColorSpace* space, std::vector<uint8_t> rgba) {
    // The size test comes first: it bounds both sides, so the byte count multiplied after it
    // cannot overflow.
    if (!CGImageSizeIsAcceptable(width, height) || rgba.size() != width * height * 4) return false;
    width_ = width;
    height_ = height;
    bitsPerComponent_ = bitsPerComponent;
    // Without a space the image is a mask, whatever alpha info was passed.
    alphaInfo_ = space ? alphaInfo : kCGImageAlphaOnly;
    colorSpace_ = space;
    pixels_ = std::move(rgba);
    if (!space) {
        // A mask has coverage only.
        for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 0;
    } else if (!CGImageAlphaInfoHasAlpha(alphaInfo_)) {
        // Readers can then use the fourth byte as opaque alpha without looking at the alpha info.
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    }
    return true;
}

CGImageRef CGImageCreateWithRGBA(size_t width, size_t height, const uint8_t* rgba, CGImageAlphaInfo alphaInfo,
                                 CGColorSpaceRef space, size_t bitsPerComponent) {
    if (!rgba || !CGImageSizeIsAcceptable(width, height)) return nullptr;
    // Pixels are stored with alpha in the fourth byte, so layouts that put it first are refused
    // here; initWithPixels does not test for them.
    if (alphaInfo == kCGImageAlphaFirst || alphaInfo == kCGImageAlphaPremultipliedFirst ||
        alphaInfo == kCGImageAlphaNoneSkipFirst)
        return nullptr;
    // Reads width × height × 4 bytes from the caller, 32 for a 4 × 2 image, with no padding
    // between rows.
    std::vector<uint8_t> pixels(rgba, rgba + width * height * 4);
    return NSMake<CGImage>([&](CGImage* image) {
        return image->initWithPixels(width, height, bitsPerComponent, alphaInfo, space, std::move(pixels));
    });
}

CGImageRef CGImageRetain(CGImageRef image) { return NSRetain(image); }
void CGImageRelease(CGImageRef image) { NSRelease(image); }
