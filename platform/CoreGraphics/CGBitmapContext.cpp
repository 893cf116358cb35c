#include "CoreGraphics/CGBitmapContext.h"

#include <algorithm>
#include <cmath>

NS_IMPLEMENT_CLASS(CGContext, NSObject)

namespace {

inline uint8_t premultiply(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// d = s + d × (1 − sa), per channel, in premultiplied 8-bit values.
inline uint8_t over(unsigned s, unsigned d, unsigned sa) {
    const unsigned v = s + (d * (255 - sa) + 127) / 255;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

inline uint8_t unitToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

bool CGContext::initWithBuffer(uint8_t* data, size_t width, size_t height, size_t bytesPerRow, Layout layout,
                               CGImageAlphaInfo alphaInfo) {
    const size_t pixelBytes = layout == Layout::RGBA ? 4 : 1;
    if (!data || !CGImageSizeIsAcceptable(width, height) || bytesPerRow < width * pixelBytes) return false;
    data_ = data;
    width_ = width;
    height_ = height;
    bytesPerRow_ = bytesPerRow;
    layout_ = layout;
    alphaInfo_ = alphaInfo;
    state_.ctm = CGAffineTransformIdentity;
    return true;
}

void CGContext::concatCTM(CGAffineTransform t) { state_.ctm = CGAffineTransformConcat(t, state_.ctm); }

template <class F>
void CGContext::forEachPixelIn(CGRect rect, F&& f) {
    rect = CGRectStandardize(rect);
    const CGRect device = CGRectApplyAffineTransform(rect, state_.ctm);
    const double minX = CGRectGetMinX(device), maxX = CGRectGetMaxX(device);
    const double minY = CGRectGetMinY(device), maxY = CGRectGetMaxY(device);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    const CGAffineTransform inverse = CGAffineTransformInvert(state_.ctm);
    const double w = static_cast<double>(width_), h = static_cast<double>(height_);
    const size_t x0 = static_cast<size_t>(std::clamp(std::floor(minX), 0.0, w));
    const size_t x1 = static_cast<size_t>(std::clamp(std::ceil(maxX), 0.0, w));
    const size_t y0 = static_cast<size_t>(std::clamp(std::floor(minY), 0.0, h));
    const size_t y1 = static_cast<size_t>(std::clamp(std::ceil(maxY), 0.0, h));
    const float rx0 = CGRectGetMinX(rect), rx1 = CGRectGetMaxX(rect);
    const float ry0 = CGRectGetMinY(rect), ry1 = CGRectGetMaxY(rect);
    for (size_t dy = y0; dy < y1; ++dy) {
        for (size_t dx = x0; dx < x1; ++dx) {
            const CGPoint u = CGPointApplyAffineTransform(
                CGPointMake(static_cast<float>(dx) + 0.5f, static_cast<float>(dy) + 0.5f), inverse);
            if (u.x < rx0 || u.x >= rx1 || u.y < ry0 || u.y >= ry1) continue;
            f(dx, height_ - 1 - dy, u.x, u.y);
        }
    }
}

void CGContext::blend(size_t x, size_t y, const uint8_t s[4]) {
    uint8_t* row = data_ + y * bytesPerRow_;
    switch (layout_) {
        case Layout::RGBA: {
            uint8_t* d = row + x * 4;
            for (int c = 0; c < 3; ++c) d[c] = over(s[c], d[c], s[3]);
            d[3] = alphaInfo_ == kCGImageAlphaPremultipliedLast ? over(s[3], d[3], s[3]) : 255;
            break;
        }
        case Layout::Gray: {
            const unsigned lum = (s[0] * 299u + s[1] * 587u + s[2] * 114u + 500u) / 1000u;
            row[x] = over(lum, row[x], s[3]);
            break;
        }
        case Layout::Alpha:
            row[x] = over(s[3], row[x], s[3]);
            break;
    }
}

void CGContext::clearRect(CGRect rect) {
    const size_t pixelBytes = layout_ == Layout::RGBA ? 4 : 1;
    forEachPixelIn(rect, [&](size_t x, size_t y, float, float) {
        std::fill_n(data_ + y * bytesPerRow_ + x * pixelBytes, pixelBytes, uint8_t(0));
    });
}

void CGContext::setFillColor(float r, float g, float b, float a) {
    const uint8_t alpha = unitToByte(a);
    state_.fill[0] = premultiply(unitToByte(r), alpha);
    state_.fill[1] = premultiply(unitToByte(g), alpha);
    state_.fill[2] = premultiply(unitToByte(b), alpha);
    state_.fill[3] = alpha;
}

void CGContext::saveGState() { saved_.push_back(state_); }

void CGContext::restoreGState() {
    if (saved_.empty()) return;
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

void CGContext::fillCoverage(long x, long y, uint8_t coverage) {
    if (x < 0 || y < 0 || static_cast<size_t>(x) >= width_ || static_cast<size_t>(y) >= height_ || coverage == 0)
        return;
    uint8_t s[4];
    for (int c = 0; c < 4; ++c) s[c] = premultiply(state_.fill[c], coverage);
    blend(static_cast<size_t>(x), height_ - 1 - static_cast<size_t>(y), s);
}

void CGContext::fillRect(CGRect rect) {
    forEachPixelIn(rect, [&](size_t x, size_t y, float, float) { blend(x, y, state_.fill); });
}

void CGContext::drawImage(CGRect rect, const CGImage* image) {
    if (!image) return;
    rect = CGRectStandardize(rect);
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
    const size_t iw = image->width(), ih = image->height();
    const CGImageAlphaInfo info = image->alphaInfo();
    const bool mask = image->colorSpace() == nullptr;
    const bool straight = info == kCGImageAlphaLast || info == kCGImageAlphaFirst;
    const float top = CGRectGetMaxY(rect);
    forEachPixelIn(rect, [&](size_t x, size_t y, float ux, float uy) {
        const double fu = (static_cast<double>(ux) - rect.origin.x) / rect.size.width * static_cast<double>(iw);
        const double fv = (static_cast<double>(top) - uy) / rect.size.height * static_cast<double>(ih);
        const size_t u = static_cast<size_t>(std::clamp(std::floor(fu), 0.0, static_cast<double>(iw - 1)));
        const size_t v = static_cast<size_t>(std::clamp(std::floor(fv), 0.0, static_cast<double>(ih - 1)));
        const uint8_t* p = image->pixels() + (v * iw + u) * 4;
        uint8_t s[4];
        if (mask) {
            // A mask paints the fill colour where it covers.
            for (int c = 0; c < 4; ++c) s[c] = premultiply(state_.fill[c], p[3]);
        } else if (straight) {
            s[0] = premultiply(p[0], p[3]);
            s[1] = premultiply(p[1], p[3]);
            s[2] = premultiply(p[2], p[3]);
            s[3] = p[3];
        } else {
            s[0] = p[0];
            s[1] = p[1];
            s[2] = p[2];
            s[3] = p[3];
        }
        blend(x, y, s);
    });
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    if (bitsPerComponent != 8) return nullptr;
    const auto alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    const CGBitmapInfo order = bitmapInfo & kCGBitmapByteOrderMask;
    CGContext::Layout layout;
    if (!space) {
        if (alpha != kCGImageAlphaOnly) return nullptr;
        layout = CGContext::Layout::Alpha;
    } else if (space->model() == kCGColorSpaceModelMonochrome) {
        if (alpha != kCGImageAlphaNone) return nullptr;
        layout = CGContext::Layout::Gray;
    } else {
        if (alpha != kCGImageAlphaPremultipliedLast && alpha != kCGImageAlphaNoneSkipLast) return nullptr;
        if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big) return nullptr;
        layout = CGContext::Layout::RGBA;
    }
    return NSMake<CGContext>([&](CGContext* c) {
        return c->initWithBuffer(static_cast<uint8_t*>(data), width, height, bytesPerRow, layout, alpha);
    });
}

void CGContextRelease(CGContextRef context) { NSRelease(context); }

CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef context) {
    return context ? context->alphaInfo() : kCGImageAlphaNone;
}

void CGContextTranslateCTM(CGContextRef context, float tx, float ty) {
    if (context) context->concatCTM(CGAffineTransformMakeTranslation(tx, ty));
}

void CGContextScaleCTM(CGContextRef context, float sx, float sy) {
    if (context) context->concatCTM(CGAffineTransformMakeScale(sx, sy));
}

void CGContextClearRect(CGContextRef context, CGRect rect) {
    if (context) context->clearRect(rect);
}

void CGContextSetRGBFillColor(CGContextRef context, float r, float g, float b, float a) {
    if (context) context->setFillColor(r, g, b, a);
}

void CGContextSetGrayFillColor(CGContextRef context, float gray, float a) {
    if (context) context->setFillColor(gray, gray, gray, a);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    if (context) context->fillRect(rect);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    if (context) context->drawImage(rect, image);
}

void CGContextSaveGState(CGContextRef context) {
    if (context) context->saveGState();
}

void CGContextRestoreGState(CGContextRef context) {
    if (context) context->restoreGState();
}
