#pragma once
// A small RGBA canvas over a bitmap context for the drawing tests, with
// pixel probes in buffer coordinates (x right, y down from the top row).
#include <cstdint>
#include <ostream>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/Ref.h"

namespace drawing {

struct RGBA {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const RGBA& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

class Canvas {
public:
    // flipped: user space like a view's (origin top left, y down).
    Canvas(int w, int h, bool flipped = false) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h * 4, 0) {
        context_ = Ref<CGContext>::adopt(CGBitmapContextCreate(pixels_.data(), w, h, 8, static_cast<size_t>(w) * 4,
                                                               CGColorSpace::deviceRGB(),
                                                               kCGImageAlphaPremultipliedLast));
        if (flipped) {
            CGContextTranslateCTM(context_.get(), 0, static_cast<float>(h));
            CGContextScaleCTM(context_.get(), 1, -1);
        }
    }
    CGContextRef context() const { return context_.get(); }
    int width() const { return w_; }
    int height() const { return h_; }
    RGBA at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return {-1, -1, -1, -1};
        const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * w_ + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    int alphaAt(int x, int y) const { return at(x, y).a; }
    bool blank() const {
        for (uint8_t b : pixels_)
            if (b) return false;
        return true;
    }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    int w_, h_;
    std::vector<uint8_t> pixels_;
    Ref<CGContext> context_;
};

// An opaque image whose every pixel differs from its neighbours: (x, y) is
// (x × 6 + 1, y × 8 + 2, (x + y) × 3 + 5), modulo 256.
inline Ref<CGImage> patternedImage(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 6 + 1);
            p[1] = static_cast<uint8_t>(y * 8 + 2);
            p[2] = static_cast<uint8_t>((x + y) * 3 + 5);
            p[3] = 255;
        }
    return Ref<CGImage>::adopt(CGImageCreateWithRGBA(static_cast<size_t>(w), static_cast<size_t>(h), rgba.data(),
                                                     kCGImageAlphaLast, CGColorSpace::deviceRGB()));
}

inline RGBA imagePixel(const CGImage* image, int x, int y) {
    const uint8_t* p = image->pixels() + (static_cast<size_t>(y) * image->width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace drawing
