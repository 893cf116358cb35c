#pragma once
// Bitmap drawing contexts over a caller's pixel buffer, in place of the
// platform's Core Graphics bitmap contexts, with the few operations image and
// text loaders use.
//
// User space has its origin at the bottom left with y up; the buffer's first
// row is the top of the context. The current transformation matrix (CTM)
// starts as the identity and is changed by translate and scale. Drawing
// composites "source over" in premultiplied colour; colours reach a buffer
// multiplied by alpha rounded as (c × a + 127) / 255.
#include <cstddef>
#include <cstdint>

#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/CGGeometry.h"

class CGContext : public NSObject {
    NS_CLASS(CGContext, NSObject)

    enum class Layout { RGBA, Gray, Alpha };

    bool initWithBuffer(uint8_t* data, size_t width, size_t height, size_t bytesPerRow, Layout layout,
                        CGImageAlphaInfo alphaInfo);

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    Layout layout() const { return layout_; }
    CGImageAlphaInfo alphaInfo() const { return alphaInfo_; }
    CGAffineTransform ctm() const { return state_.ctm; }
    void concatCTM(CGAffineTransform t);

    void clearRect(CGRect rect);
    void fillRect(CGRect rect);
    void drawImage(CGRect rect, const CGImage* image);
    // Fill colour for fillRect, straight (not premultiplied), 0..1.
    void setFillColor(float r, float g, float b, float a);

    // Text state, kept here so that it saves and restores with the rest; the
    // font is whatever the text drawing code sets (a CGFont).
    NSObject* font() const { return state_.font.get(); }
    void setFont(NSObject* font) { state_.font = font; }
    float fontSize() const { return state_.fontSize; }
    void setFontSize(float size) { state_.fontSize = size; }
    CGAffineTransform textMatrix() const { return state_.textMatrix; }
    void setTextMatrix(CGAffineTransform t) { state_.textMatrix = t; }
    int textDrawingMode() const { return state_.textDrawingMode; }
    void setTextDrawingMode(int mode) { state_.textDrawingMode = mode; }

    // Pushes and pops the transformation, fill colour and text state.
    void saveGState();
    void restoreGState();

    // Composites the fill colour scaled by `coverage` (0..255) onto device
    // pixel (x, y), counted from the bottom-left; nothing outside the buffer.
    void fillCoverage(long x, long y, uint8_t coverage);

private:
    // Calls f(x, y, ux, uy) for every buffer pixel whose centre lies in the
    // rect after the CTM; (ux, uy) is that centre in user space.
    template <class F>
    void forEachPixelIn(CGRect rect, F&& f);
    // Source-over of one premultiplied RGBA colour onto pixel (x, y).
    void blend(size_t x, size_t y, const uint8_t premultipliedRGBA[4]);

    uint8_t* data_ = nullptr;
    size_t width_ = 0;
    size_t height_ = 0;
    size_t bytesPerRow_ = 0;
    Layout layout_ = Layout::RGBA;
    CGImageAlphaInfo alphaInfo_ = kCGImageAlphaPremultipliedLast;
    struct GState {
        CGAffineTransform ctm;
        uint8_t fill[4] = {0, 0, 0, 255};  // premultiplied
        Ref<NSObject> font;
        float fontSize = 12;
        CGAffineTransform textMatrix;
        int textDrawingMode = 0;
    };
    GState state_;
    std::vector<GState> saved_;
};
using CGContextRef = CGContext*;

// A context (+1) over `data`, which the caller owns and which must hold
// height × bytesPerRow bytes. Supported, all with 8 bits per component:
//  - an RGB space, 4 bytes per pixel, alpha premultiplied-last or
//    none-skip-last (drawing writes 255 into the skipped byte), byte order default or
//    32-bit big-endian (bytes R, G, B, A in memory either way);
//  - a gray space, 1 byte per pixel, alpha none;
//  - no space, 1 byte per pixel, alpha only.
// nullptr for anything else, a null buffer, a zero or oversized side, or rows
// shorter than the pixels need.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void CGContextRelease(CGContextRef context);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context);

void CGContextTranslateCTM(CGContextRef context, float tx, float ty);
void CGContextScaleCTM(CGContextRef context, float sx, float sy);
// Sets every byte of the pixels whose centres lie in the (transformed) rect
// to zero (transparent).
void CGContextClearRect(CGContextRef context, CGRect rect);
// Fills the rect with the fill colour (initially opaque black).
void CGContextSetRGBFillColor(CGContextRef context, float r, float g, float b, float a);
void CGContextSetGrayFillColor(CGContextRef context, float gray, float a);
void CGContextFillRect(CGContextRef context, CGRect rect);
// Draws the image scaled into the rect, its top row at the rect's top, each
// pixel sampled at its nearest image pixel. Gray buffers take the luminance
// (0.299 R + 0.587 G + 0.114 B) of the colour over black; alpha buffers take
// the coverage only.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
void CGContextSaveGState(CGContextRef context);
// Nothing when no state was saved.
void CGContextRestoreGState(CGContextRef context);
