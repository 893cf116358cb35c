#pragma once
// Bitmap drawing contexts over a caller's pixel buffer, in place of the
// platform's Core Graphics bitmap contexts: rectangles, paths (filled by the
// non-zero winding rule, or stroked), clips, linear gradients, images scaled
// or tiled, glyphs (Text/CGContextText.h), shadows and a global alpha.
//
// User space has its origin at the bottom left with y up; the buffer's first
// row is the top of the context. The current transformation matrix (CTM)
// starts as the identity and is changed by translate, scale, rotate and
// concatenation. Drawing composites in premultiplied colour ("source over"
// unless the blend mode says otherwise); colours reach a buffer multiplied by
// alpha rounded as (c × a + 127) / 255.
//
// Rectangles (fill, clear, images) cover the pixels whose centres lie inside
// them; paths, strokes and clips are anti-aliased by exact area coverage.
// A CTM that cannot be inverted (zero or NaN scale) draws nothing; so do
// NaN or infinite coordinates and empty or negative sizes where a size is
// required.
#include <cstddef>
#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGradient.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPath.h"
#include "Foundation/CGGeometry.h"

enum CGBlendMode : int { kCGBlendModeNormal = 0, kCGBlendModeClear = 16, kCGBlendModeCopy = 17 };
enum CGInterpolationQuality : int {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationHigh = 3,
};
enum CGPathDrawingMode : int { kCGPathFill = 0, kCGPathStroke = 2, kCGPathFillStroke = 3 };

class CGRasterizer;

class CGContext : public NSObject {
    NS_CLASS(CGContext, NSObject)

    enum class Layout { RGBA, Gray, Alpha };

    bool initWithBuffer(uint8_t* data, size_t width, size_t height, size_t bytesPerRow, Layout layout,
                        CGImageAlphaInfo alphaInfo);

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    Layout layout() const { return layout_; }
    CGImageAlphaInfo alphaInfo() const { return alphaInfo_; }
    const uint8_t* data() const { return data_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    CGAffineTransform ctm() const { return state_.ctm; }
    void concatCTM(CGAffineTransform t);

    void clearRect(CGRect rect);
    void fillRect(CGRect rect);
    // The image scaled into the rect, its top row at the rect's top (largest
    // y), sampled bilinearly (nearest with kCGInterpolationNone).
    void drawImage(CGRect rect, const CGImage* image);
    // The same for the part `source` of the image (in image pixels, top row
    // first); samples never reach outside that part.
    void drawImagePart(CGRect rect, const CGImage* image, CGRect source);
    // Copies of the image drawn into `rect` and into every rect offset from
    // it by whole multiples of its size, over the whole clip area.
    void drawTiledImage(CGRect rect, const CGImage* image);
    // Fill colour, straight (not premultiplied), 0..1.
    void setFillColor(float r, float g, float b, float a);
    // A plain colour or a pattern. A pattern is laid in the user space of
    // this moment: its tiles start at the origin and stand upright on the
    // screen, whether the space is flipped (y down) or not.
    void setFillColor(const CGColor* color);
    void setStrokeColor(float r, float g, float b, float a);
    void setStrokeColor(const CGColor* color);
    float lineWidth() const { return state_.lineWidth; }
    void setLineWidth(float width);
    float alpha() const { return state_.alpha / 255.0f; }
    // Multiplies everything drawn; 0..1.
    void setAlpha(float alpha);
    CGBlendMode blendMode() const { return state_.blendMode; }
    // Normal, copy (the source replaces what is there, by coverage) and clear.
    void setBlendMode(CGBlendMode mode);
    void setInterpolationQuality(CGInterpolationQuality quality) { state_.interpolation = quality; }
    CGInterpolationQuality interpolationQuality() const { return state_.interpolation; }
    // A hard shadow (the blur is not drawn) of the colour, cast by whatever
    // is drawn afterwards, `offset` away in the user space of this moment
    // (in a flipped space (1, 1) is right and down). A null or clear colour
    // turns it off.
    void setShadow(CGSize offset, float blur, const CGColor* color);

    // The current path, in device space (points are transformed by the CTM
    // as they are added). Filling, stroking and clipping empty it; it is not
    // part of the saved state.
    CGPath* path() { return path_.get(); }
    void beginPath();
    void fillPath();
    void strokePath();
    // Intersects the clip with the current path (anti-aliased); an empty
    // path leaves nothing drawable.
    void clip();
    void clipToRect(CGRect rect);
    // The clip's bounds in user space.
    CGRect clipBoundingBox() const;
    // The gradient along the line from start to end (user space) over the
    // clip area, between the two lines through start and end across it
    // unless the options extend it.
    void drawLinearGradient(const CGGradient* gradient, CGPoint start, CGPoint end, CGGradientDrawingOptions options);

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

    // Pushes and pops the transformation, colours, line width, alpha, blend
    // mode, shadow, clip and text state.
    void saveGState();
    void restoreGState();

    // Composites the fill colour scaled by `coverage` (0..255) onto device
    // pixel (x, y), counted from the bottom-left; nothing outside the buffer.
    void fillCoverage(long x, long y, uint8_t coverage);
    // Runs `draw` once casting the shadow (when one is set), then once
    // drawing: how a drawing call made of many fillCoverage calls gets its shadow.
    void drawWithShadow(const std::function<void()>& draw);

private:
    struct Pattern {
        Ref<CGImage> image;
        CGAffineTransform deviceToImage;  // device point to image pixel
    };
    struct Clip {
        std::vector<uint8_t> coverage;  // width × height, top row first
    };
    struct GState {
        CGAffineTransform ctm;
        uint8_t fill[4] = {0, 0, 0, 255};  // premultiplied
        std::shared_ptr<const Pattern> fillPattern;
        uint8_t stroke[4] = {0, 0, 0, 255};
        float lineWidth = 1;
        uint8_t alpha = 255;
        CGBlendMode blendMode = kCGBlendModeNormal;
        CGInterpolationQuality interpolation = kCGInterpolationDefault;
        bool shadow = false;
        long shadowDx = 0, shadowDy = 0;  // buffer pixels, y down
        uint8_t shadowColor[4] = {0, 0, 0, 0};
        std::shared_ptr<const Clip> clip;  // nullptr: nothing clipped
        long clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // bounds of the clip, buffer pixels
        Ref<NSObject> font;
        float fontSize = 12;
        CGAffineTransform textMatrix;
        int textDrawingMode = 0;
    };

    bool ctmInvertible() const;
    // Calls f(x, row, ux, uy) for every buffer pixel (row counted from the
    // top) whose centre lies in the rect after the CTM; (ux, uy) is that
    // centre in user space.
    template <class F>
    void forEachPixelIn(CGRect rect, F&& f);
    // Source-over of one premultiplied RGBA colour onto pixel (x, row).
    void blend(size_t x, size_t row, const uint8_t premultipliedRGBA[4]);
    // Moves pixel (x, row) towards `target` by `coverage`.
    void mix(size_t x, size_t row, const uint8_t premultipliedRGBA[4], unsigned coverage);
    // One source pixel through the shadow pass, the clip, the alpha and the blend mode.
    void paint(long x, long row, const uint8_t premultipliedRGBA[4], unsigned coverage);
    // The fill colour at pixel (x, row): plain, or the pattern's there.
    void fillAt(long x, long row, uint8_t out[4]) const;
    void sample(const CGImage* image, double u, double v, CGRect source, bool wrap, uint8_t out[4]) const;
    void drawImageThrough(const CGImage* image, CGAffineTransform deviceToImage, CGRect source, bool wrap,
                          long x0, long y0, long x1, long y1, CGRect userRect, bool inRectOnly);
    // Fills the current path (or strokes it) with the fill (stroke) colour and empties it.
    void drawDevicePath(bool stroke);
    // The path's shape (or its stroke) over its box in the buffer; nullptr
    // when it covers nothing there.
    std::unique_ptr<CGRasterizer> rasterize(const CGPath& path, bool stroke) const;
    // Multiplies the clip by the coverage of the shape (nullptr: nothing covered).
    void intersectClip(CGRasterizer* shape);

    uint8_t* data_ = nullptr;
    size_t width_ = 0;
    size_t height_ = 0;
    size_t bytesPerRow_ = 0;
    Layout layout_ = Layout::RGBA;
    CGImageAlphaInfo alphaInfo_ = kCGImageAlphaPremultipliedLast;
    GState state_;
    std::vector<GState> saved_;
    Ref<CGPath> path_;
    // While the shadow is cast: pixels go to the shadow's place in its colour.
    bool shadowPass_ = false;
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
// to zero (transparent); partly clipped pixels are cleared in part.
void CGContextClearRect(CGContextRef context, CGRect rect);
// Fills the rect with the fill colour (initially opaque black).
void CGContextSetRGBFillColor(CGContextRef context, float r, float g, float b, float a);
void CGContextSetGrayFillColor(CGContextRef context, float gray, float a);
void CGContextFillRect(CGContextRef context, CGRect rect);
// Draws the image scaled into the rect, its top row at the rect's top,
// sampled bilinearly (at the nearest image pixel with
// kCGInterpolationNone). Gray buffers take the luminance
// (0.299 R + 0.587 G + 0.114 B) of the colour over black; alpha buffers take
// the coverage only.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
void CGContextSaveGState(CGContextRef context);
// Nothing when no state was saved.
void CGContextRestoreGState(CGContextRef context);

void CGContextRotateCTM(CGContextRef context, float angle);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform t);
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetRGBStrokeColor(CGContextRef context, float r, float g, float b, float a);
void CGContextSetGrayStrokeColor(CGContextRef context, float gray, float a);
void CGContextSetLineWidth(CGContextRef context, float width);
void CGContextSetAlpha(CGContextRef context, float alpha);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
void CGContextSetShadowWithColor(CGContextRef context, CGSize offset, float blur, CGColorRef color);
// A shadow of black at a third of alpha.
void CGContextSetShadow(CGContextRef context, CGSize offset, float blur);

// Paths: the points are taken through the CTM as they are added.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, float x, float y);
void CGContextAddLineToPoint(CGContextRef context, float x, float y);
void CGContextAddCurveToPoint(CGContextRef context, float cx1, float cy1, float cx2, float cy2, float x, float y);
void CGContextAddArc(CGContextRef context, float x, float y, float radius, float startAngle, float endAngle,
                     int clockwise);
void CGContextAddArcToPoint(CGContextRef context, float x1, float y1, float x2, float y2, float radius);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextAddPath(CGContextRef context, CGPathRef path);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
void CGContextFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, float width);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextClip(CGContextRef context);
void CGContextClipToRect(CGContextRef context, CGRect rect);
CGRect CGContextGetClipBoundingBox(CGContextRef context);

void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options);
// The image drawn into `rect` and repeated at the rect's size over the whole clip.
void CGContextDrawTiledImage(CGContextRef context, CGRect rect, CGImageRef image);
// A new image (+1) of the context's pixels, or nullptr for a gray or alpha context.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
