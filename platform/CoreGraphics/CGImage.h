#pragma once
// Bitmap images and colour spaces, in place of the platform's Core Graphics
// images.
//
// An image keeps its pixels as 8-bit RGBA rows, top row first, whatever the
// file held, together with the facts a texture loader chooses its pixel
// format by: the alpha info, the bits per component of the source and its
// colour space (nullptr for an alpha-only mask). With an alpha info of "last"
// the colours are straight (not multiplied by alpha); "premultiplied last"
// means they are; with no alpha the fourth byte is 255. A mask keeps its
// coverage in the fourth byte.
//
// Images are reference counted: the Create functions answer an owned (+1)
// reference, released with CGImageRelease.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

enum CGImageAlphaInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};

// Bitmap info: the alpha info in the low bits, the byte order above it.
using CGBitmapInfo = uint32_t;
constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4u << 12;
constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;

// Whether pixels of this alpha info carry alpha (premultiplied or not).
inline bool CGImageAlphaInfoHasAlpha(CGImageAlphaInfo info) {
    return info == kCGImageAlphaPremultipliedLast || info == kCGImageAlphaPremultipliedFirst ||
           info == kCGImageAlphaLast || info == kCGImageAlphaFirst;
}

// Decoded images are bounded before any pixel memory is taken: no side above
// 8192 pixels and no more than 16M pixels in all.
constexpr size_t kCGImageMaxSide = 8192;
constexpr size_t kCGImageMaxPixels = size_t(16) << 20;
inline bool CGImageSizeIsAcceptable(size_t width, size_t height) {
    return width > 0 && height > 0 && width <= kCGImageMaxSide && height <= kCGImageMaxSide &&
           width * height <= kCGImageMaxPixels;
}

// --- colour spaces -------------------------------------------------------------------

enum CGColorSpaceModel { kCGColorSpaceModelMonochrome = 0, kCGColorSpaceModelRGB = 1 };

class CGColorSpace : public NSObject {
    NS_CLASS(CGColorSpace, NSObject)
    CGColorSpaceModel model() const { return model_; }
    // The two device spaces are shared instances.
    static CGColorSpace* deviceRGB();
    static CGColorSpace* deviceGray();

private:
    CGColorSpaceModel model_ = kCGColorSpaceModelRGB;
};
using CGColorSpaceRef = CGColorSpace*;

// Owned references (+1).
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
void CGColorSpaceRelease(CGColorSpaceRef space);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);

// --- images --------------------------------------------------------------------------

class CGImage : public NSObject {
    NS_CLASS(CGImage, NSObject)

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    size_t bitsPerComponent() const { return bitsPerComponent_; }
    CGImageAlphaInfo alphaInfo() const { return alphaInfo_; }
    // nullptr for an alpha-only mask.
    CGColorSpace* colorSpace() const { return colorSpace_.get(); }
    // width × height RGBA pixels, top row first (see the header comment).
    const uint8_t* pixels() const { return pixels_.data(); }

    // Used by the Create functions: takes over `rgba` (width × height × 4 bytes).
    bool initWithPixels(size_t width, size_t height, size_t bitsPerComponent, CGImageAlphaInfo alphaInfo,
                        CGColorSpace* space, std::vector<uint8_t> rgba);

private:
    size_t width_ = 0;
    size_t height_ = 0;
    size_t bitsPerComponent_ = 8;
    CGImageAlphaInfo alphaInfo_ = kCGImageAlphaNone;
    Ref<CGColorSpace> colorSpace_;
    std::vector<uint8_t> pixels_;
};
using CGImageRef = CGImage*;

// A new image (+1) from width × height RGBA pixels, top row first, copied.
// `alphaInfo` tells how the fourth byte is read: kCGImageAlphaLast straight
// alpha, kCGImageAlphaPremultipliedLast premultiplied, kCGImageAlphaNone /
// kCGImageAlphaNoneSkipLast ignored (stored as 255). A nullptr space makes an
// alpha-only mask from the fourth bytes (its alpha info is kCGImageAlphaOnly).
// `bitsPerComponent` is what the image reports (the pixels are 8-bit
// whatever it says). nullptr for sizes outside the bounds, a null buffer or
// an alpha info of the "first" kinds.
CGImageRef CGImageCreateWithRGBA(size_t width, size_t height, const uint8_t* rgba, CGImageAlphaInfo alphaInfo,
                                 CGColorSpaceRef space, size_t bitsPerComponent = 8);

CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
inline size_t CGImageGetWidth(CGImageRef image) { return image ? image->width() : 0; }
inline size_t CGImageGetHeight(CGImageRef image) { return image ? image->height() : 0; }
inline size_t CGImageGetBitsPerComponent(CGImageRef image) { return image ? image->bitsPerComponent() : 0; }
inline CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
    return image ? image->alphaInfo() : kCGImageAlphaNone;
}
inline CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) { return image ? image->colorSpace() : nullptr; }

// --- file data -----------------------------------------------------------------------

// Decodes PNG or JPEG bytes, told apart by their signatures. nullptr for other
// data, for damaged or truncated PNG data, for JPEG data libjpeg refuses
// (a truncated JPEG decodes with its missing part filled, as the library
// does), for CMYK JPEGs, for progressive JPEGs of more than 256 scans and for
// sizes beyond the bounds above.
//
// PNG: palette and gray images below 8 bits are expanded, 16-bit samples
// keep their top byte, transparency chunks become alpha. The image reports
// the file's bit depth (8 for palettes), a gray or RGB space and alpha
// "last" when the file has alpha, else "none".
// JPEG: 8 bits, gray or RGB space, alpha "none skip last".
CGImageRef CGImageCreateWithImageData(const uint8_t* data, size_t length);
// The width and height a PNG or JPEG file declares, read from its first
// bytes without decoding: the PNG header chunk, or the JPEG frame header
// after whatever segments come before it. False for other data, or when the
// bytes given end before the size.
bool CGImageSizeFromData(const uint8_t* data, size_t length, size_t* width, size_t* height);
CGImageRef CGImageCreateWithPNGData(const uint8_t* data, size_t length);
CGImageRef CGImageCreateWithJPEGData(const uint8_t* data, size_t length);

// The image as PNG file bytes: 8-bit gray or RGB, with an alpha channel when
// the image has alpha (straight alpha, as PNG stores it). A mask is written as
// gray + alpha. False (and `out` empty) when encoding fails.
bool CGImageWritePNGData(CGImageRef image, std::vector<uint8_t>& out);
// The image as baseline JPEG file bytes (RGB; alpha is dropped), quality 0
// to 1. False (and `out` empty) for a mask or when encoding fails.
bool CGImageWriteJPEGData(CGImageRef image, float quality, std::vector<uint8_t>& out);
