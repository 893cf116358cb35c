/*
 * Draws rectangles, paths, images and gradients into 8-bit RGBA, gray or alpha memory supplied by
 * the caller. A drawing method works out a premultiplied colour and a coverage for a pixel and
 * hands them to paint, which applies the shadow, clip, global alpha and blend mode before blend or
 * mix writes the bytes; clearRect goes to mix directly. User and device space have y growing
 * upward while buffer rows count from the top, so rows are flipped on the way. The current path is
 * kept in device space and is not part of the saved graphics state. The C functions at the end
 * check for a null context and forward to the methods.
 */
#include "CoreGraphics/CGBitmapContext.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGRasterizer.h"

NS_IMPLEMENT_CLASS(CGContext, NSObject)

namespace {

// Adding 127 rounds to the nearest value: 200 at alpha 128 is (25600 + 127) / 255 = 100.
inline uint8_t premultiply(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// d = s + d × (1 − sa), per channel, in premultiplied 8-bit values.
inline uint8_t over(unsigned s, unsigned d, unsigned sa) {
    // Source 100 with alpha 128 over 200 gives 100 + (200 * 127 + 127) / 255 = 200. A source
    // colour above its own alpha could pass 255, and the cap stops that from wrapping round in the
    // byte.
    const unsigned v = s + (d * (255 - sa) + 127) / 255;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// d moved towards s by cov / 255.
inline uint8_t lerp(unsigned s, unsigned d, unsigned cov) {
    // Exact at both ends: coverage 0 gives back d and coverage 255 gives s.
    return static_cast<uint8_t>((s * cov + d * (255 - cov) + 127) / 255);
}

inline uint8_t unitToByte(float v) {
    // Written as a negation so that NaN becomes 0 as well.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

void premultipliedColor(float r, float g, float b, float a, uint8_t out[4]) {
    // The colours are multiplied by the rounded alpha byte, not the float, so none of them can end
    // up above out[3].
    const uint8_t alpha = unitToByte(a);
    out[0] = premultiply(unitToByte(r), alpha);
    out[1] = premultiply(unitToByte(g), alpha);
    out[2] = premultiply(unitToByte(b), alpha);
    out[3] = alpha;
}

bool invertible(const CGAffineTransform& t) {
    // Computed in double so that large float factors do not overflow. A uniform scale s has
    // determinant s * s, so scales of about one millionth and below count as not invertible.
    const double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(t.tx) && std::isfinite(t.ty);
}

// From device space (y up) to buffer space (y down) of a buffer `height` rows high.
CGAffineTransform deviceToBuffer(size_t height) {
    // y becomes height - y: in a buffer 100 rows high, device y 0 is the bottom edge at 100 and y
    // 100 is the top edge at 0.
    return CGAffineTransformMake(1, 0, 0, -1, 0, static_cast<float>(height));
}

bool finiteRect(CGRect r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}


// The device pixels a user rectangle covers under `ctm`, clamped to the
// bitmap: [x0, x1) x [y0, y1) counted from the top row. False when the
// rectangle lands nowhere finite.
struct CGBitmapPixelBox {
    long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
bool cgBitmapPixelBox(CGRect rect, CGAffineTransform ctm, size_t width, size_t height, CGBitmapPixelBox& box) {
    // The box is in device space, so y0 and y1 grow upward from the bottom; callers turn them into
    // buffer rows with height - 1 - dy.
    const CGRect device = CGRectApplyAffineTransform(rect, ctm);
    const double minX = CGRectGetMinX(device), maxX = CGRectGetMaxX(device);
    const double minY = CGRectGetMinY(device), maxY = CGRectGetMaxY(device);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    // Rounded outward, so 1.2 to 3.5 covers columns 1 to 4 exclusive, and callers then test the
    // pixel centres. Clamping while still in double keeps the cast to long in range however large
    // the rectangle is.
    box.x0 = static_cast<long>(std::clamp(std::floor(minX), 0.0, w));
    box.x1 = static_cast<long>(std::clamp(std::ceil(maxX), 0.0, w));
    box.y0 = static_cast<long>(std::clamp(std::floor(minY), 0.0, h));
    box.y1 = static_cast<long>(std::clamp(std::ceil(maxY), 0.0, h));
    return true;
}
}  // namespace

bool CGContext::initWithBuffer(uint8_t* data, size_t width, size_t height, size_t bytesPerRow, Layout layout,
                               CGImageAlphaInfo alphaInfo) {
    const size_t pixelBytes = layout == Layout::RGBA ? 4 : 1;
    // Rows may be longer than their pixels need, but not shorter, so rows are located by
    // bytesPerRow and not by width.
    if (!data || !CGImageSizeIsAcceptable(width, height) || bytesPerRow < width * pixelBytes) return false;
    data_ = data;
    width_ = width;
    height_ = height;
    bytesPerRow_ = bytesPerRow;
    layout_ = layout;
    alphaInfo_ = alphaInfo;
    state_.ctm = CGAffineTransformIdentity;
    state_.clipX1 = static_cast<long>(width);
    state_.clipY1 = static_cast<long>(height);
    // A path exists from here on, which lets the path methods use path_ without a null check.
    path_ = Ref<CGPath>::adopt(CGPathCreateMutable());
    return true;
}

// The new transform acts on points before the existing one. After translating by (10, 0) and then
// scaling by 2, user point (1, 1) becomes (2, 2) and then (12, 2).
void CGContext::concatCTM(CGAffineTransform t) { state_.ctm = CGAffineTransformConcat(t, state_.ctm); }

bool CGContext::ctmInvertible() const { return invertible(state_.ctm); }

template <class F>
void CGContext::forEachPixelIn(CGRect rect, F&& f) {
    // Visits the pixels whose centres, mapped back to user space, lie in the rectangle. This also
    // handles rotated transforms, where the device box is larger than the shape. Pixels are taken
    // whole, without soft edges.
    if (!ctmInvertible() || !finiteRect(rect)) return;
    // Negative widths or heights are turned round first, or the range test below would reject
    // everything.
    rect = CGRectStandardize(rect);
    CGBitmapPixelBox box;
    if (!cgBitmapPixelBox(rect, state_.ctm, width_, height_, box)) return;
    const CGAffineTransform inverse = CGAffineTransformInvert(state_.ctm);
    const size_t x0 = static_cast<size_t>(box.x0), x1 = static_cast<size_t>(box.x1);
    const size_t y0 = static_cast<size_t>(box.y0), y1 = static_cast<size_t>(box.y1);
    const float rx0 = CGRectGetMinX(rect), rx1 = CGRectGetMaxX(rect);
    const float ry0 = CGRectGetMinY(rect), ry1 = CGRectGetMaxY(rect);
    for (size_t dy = y0; dy < y1; ++dy) {
        for (size_t dx = x0; dx < x1; ++dx) {
            const CGPoint u = CGPointApplyAffineTransform(
                CGPointMake(static_cast<float>(dx) + 0.5f, static_cast<float>(dy) + 0.5f), inverse);
            // The far edges are excluded, so two rectangles sharing an edge do not both paint a
            // centre that lies on it.
            if (u.x < rx0 || u.x >= rx1 || u.y < ry0 || u.y >= ry1) continue;
            // Turns the upward dy into a row from the top: with height 10, dy 0 is row 9. The
            // callback also gets the centre in user space.
            f(dx, height_ - 1 - dy, u.x, u.y);
        }
    }
}

// Composites a premultiplied source over the pixel. The caller has already checked the bounds.
void CGContext::blend(size_t x, size_t y, const uint8_t s[4]) {
    uint8_t* row = data_ + y * bytesPerRow_;
    switch (layout_) {
        case Layout::RGBA: {
            uint8_t* d = row + x * 4;
            for (int c = 0; c < 3; ++c) d[c] = over(s[c], d[c], s[3]);
            // Without a real alpha channel the fourth byte is held at 255.
            d[3] = alphaInfo_ == kCGImageAlphaPremultipliedLast ? over(s[3], d[3], s[3]) : 255;
            break;
        }
        case Layout::Gray: {
            // The weights add up to 1000 and the 500 rounds; pure red gives (255 * 299 + 500) /
            // 1000 = 76. The source is premultiplied, so this gray is too.
            const unsigned lum = (s[0] * 299u + s[1] * 587u + s[2] * 114u + 500u) / 1000u;
            row[x] = over(lum, row[x], s[3]);
            break;
        }
        case Layout::Alpha:
            row[x] = over(s[3], row[x], s[3]);
            break;
    }
}

// Replaces the pixel instead of compositing, by moving it towards s. A transparent source
// therefore erases: 200 at coverage 128 drops to (200 * 127 + 127) / 255 = 100.
void CGContext::mix(size_t x, size_t y, const uint8_t s[4], unsigned cov) {
    uint8_t* row = data_ + y * bytesPerRow_;
    switch (layout_) {
        case Layout::RGBA: {
            uint8_t* d = row + x * 4;
            for (int c = 0; c < 4; ++c) d[c] = lerp(s[c], d[c], cov);
            // A source that is not fully transparent leaves the skipped byte at 255; a clearing
            // source leaves it faded like the colours.
            if (alphaInfo_ != kCGImageAlphaPremultipliedLast && s[3] != 0) d[3] = 255;
            break;
        }
        case Layout::Gray: {
            const unsigned lum = (s[0] * 299u + s[1] * 587u + s[2] * 114u + 500u) / 1000u;
            row[x] = lerp(lum, row[x], cov);
            break;
        }
        case Layout::Alpha:
            row[x] = lerp(s[3], row[x], cov);
            break;
    }
}

// The common gate for drawn pixels. It takes a premultiplied colour and a row from the top, and
// the position may lie outside the bitmap.
void CGContext::paint(long x, long row, const uint8_t s[4], unsigned coverage) {
    uint8_t src[4] = {s[0], s[1], s[2], s[3]};
    // In the shadow pass the pixel moves by the shadow offset and takes the shadow colour scaled
    // by its own alpha. A shadow alpha of 85 under a half-transparent 128 gives (85 * 128 + 127) /
    // 255 = 43.
    if (shadowPass_) {
        x += state_.shadowDx;
        row += state_.shadowDy;
        for (int c = 0; c < 4; ++c) src[c] = premultiply(state_.shadowColor[c], s[3]);
    }
    // Must follow the shadow shift, which can carry a pixel out of the bitmap.
    if (x < 0 || row < 0 || static_cast<size_t>(x) >= width_ || static_cast<size_t>(row) >= height_) return;
    if (state_.clip) {
        if (x < state_.clipX0 || x >= state_.clipX1 || row < state_.clipY0 || row >= state_.clipY1) return;
        // The mask has one byte per bitmap pixel and scales the coverage: shape 128 under clip 128
        // leaves (16384 + 127) / 255 = 64.
        coverage = coverage * state_.clip->coverage[static_cast<size_t>(row) * width_ + static_cast<size_t>(x)];
        coverage = (coverage + 127) / 255;
    }
    // Global alpha is folded into the coverage, so it weakens copy and clear as well as normal
    // drawing.
    if (state_.alpha != 255) coverage = (coverage * state_.alpha + 127) / 255;
    if (coverage == 0) return;
    const size_t px = static_cast<size_t>(x), py = static_cast<size_t>(row);
    switch (state_.blendMode) {
        case kCGBlendModeCopy:
            mix(px, py, src, coverage);
            break;
        case kCGBlendModeClear: {
            // The source colour is ignored, but its coverage still decides how much is erased.
            const uint8_t zero[4] = {0, 0, 0, 0};
            mix(px, py, zero, coverage);
            break;
        }
        default:
            // Compositing takes no coverage, so the source is thinned by it first, colour and
            // alpha alike.
            if (coverage != 255)
                for (int c = 0; c < 4; ++c) src[c] = premultiply(src[c], coverage);
            // blend sets the fourth byte to 255 in bitmaps without alpha, so a source that adds
            // nothing must not reach it.
            if (src[3] != 0 || src[0] != 0 || src[1] != 0 || src[2] != 0) blend(px, py, src);
            break;
    }
}

// Bypasses paint, so the clip applies but global alpha, blend mode and shadow do not.
void CGContext::clearRect(CGRect rect) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    const bool skipAlpha = layout_ == Layout::RGBA && alphaInfo_ != kCGImageAlphaPremultipliedLast;
    forEachPixelIn(rect, [&](size_t x, size_t y, float, float) {
        unsigned cov = 255;
        if (state_.clip) {
            const long lx = static_cast<long>(x), ly = static_cast<long>(y);
            if (lx < state_.clipX0 || lx >= state_.clipX1 || ly < state_.clipY0 || ly >= state_.clipY1) return;
            // A soft clip edge clears partly, by its mask value.
            cov = state_.clip->coverage[y * width_ + x];
        }
        if (cov == 0) return;
        mix(x, y, zero, cov);
        // Cleared means every byte zero, the skipped alpha byte too.
        if (skipAlpha && cov == 255) data_[y * bytesPerRow_ + x * 4 + 3] = 0;
    });
}

void CGContext::setFillColor(float r, float g, float b, float a) {
    // The pattern is dropped as well, because fillAt prefers a pattern to the plain colour.
    premultipliedColor(r, g, b, a, state_.fill);
    state_.fillPattern = nullptr;
}

void CGContext::setFillColor(const CGColor* color) {
    if (!color) {
        setFillColor(0, 0, 0, 0);
        return;
    }
    CGImage* image = color->patternImage();
    if (!image) {
        setFillColor(color->red(), color->green(), color->blue(), color->alpha());
        return;
    }
    // Anchoring a pattern needs the inverse of the transform; without one the fill turns
    // transparent.
    if (!ctmInvertible()) {
        setFillColor(0, 0, 0, 0);
        return;
    }
    // User space to image pixels: tiles from the origin, upright on screen.
    const float s = color->patternScale();
    // A negative determinant means the transform mirrors, which is how a context with y pointing
    // down looks.
    const bool flipped = static_cast<double>(state_.ctm.a) * state_.ctm.d -
                             static_cast<double>(state_.ctm.b) * state_.ctm.c < 0;
    // With y down, user coordinates run the same way as image rows and need scaling alone. With y
    // up, the row is height - s * y: for a 32-row image at scale 1, user y 0.5 falls at 31.5, in
    // the bottom row.
    const CGAffineTransform userToImage =
        flipped ? CGAffineTransformMakeScale(s, s)
                : CGAffineTransformMake(s, 0, 0, -s, 0, static_cast<float>(image->height()));
    auto pattern = std::make_shared<Pattern>();
    pattern->image = image;
    // Goes from device to user space and then to the image, using the transform in force now.
    // Later changes to the transform leave the pattern where it is.
    pattern->deviceToImage = CGAffineTransformConcat(CGAffineTransformInvert(state_.ctm), userToImage);
    state_.fillPattern = std::move(pattern);
    // Opaque black stands in where the plain fill colour is read directly, as when a mask image is
    // coloured.
    state_.fill[0] = state_.fill[1] = state_.fill[2] = 0;
    state_.fill[3] = 255;
}

void CGContext::setStrokeColor(float r, float g, float b, float a) { premultipliedColor(r, g, b, a, state_.stroke); }

void CGContext::setStrokeColor(const CGColor* color) {
    // Strokes have no patterns: a pattern colour strokes in opaque black, and null strokes
    // transparent.
    if (color && !color->patternImage())
        setStrokeColor(color->red(), color->green(), color->blue(), color->alpha());
    else
        setStrokeColor(0, 0, 0, color ? 1 : 0);
}

void CGContext::setLineWidth(float width) {
    // A bad width keeps the previous one. Zero is accepted, and rasterize then produces no stroke.
    if (std::isfinite(width) && width >= 0) state_.lineWidth = width;
}

void CGContext::setAlpha(float alpha) { state_.alpha = unitToByte(alpha); }

void CGContext::setBlendMode(CGBlendMode mode) {
    // Modes other than clear and copy are drawn as normal.
    state_.blendMode = mode == kCGBlendModeClear || mode == kCGBlendModeCopy ? mode : kCGBlendModeNormal;
}

// The blur argument is not used, so a shadow has the same edges as its shape.
void CGContext::setShadow(CGSize offset, float, const CGColor* color) {
    // Switched off first, so the early returns below leave no shadow behind.
    state_.shadow = false;
    if (!color || color->patternImage() || !(color->alpha() > 0)) return;
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height) || !ctmInvertible()) return;
    const CGSize device = CGSizeApplyAffineTransform(offset, state_.ctm);
    // The bound keeps lround within range, and the negated form also refuses NaN.
    if (!(std::fabs(device.width) < 1e6f) || !(std::fabs(device.height) < 1e6f)) return;
    state_.shadowDx = std::lround(device.width);
    // Device y grows upward and rows downward, so the sign turns: a device offset of 3 up is -3
    // rows. The offset is fixed in whole pixels here, and later transform changes do not affect
    // it.
    state_.shadowDy = -std::lround(device.height);
    premultipliedColor(color->red(), color->green(), color->blue(), color->alpha(), state_.shadowColor);
    state_.shadow = true;
}

// May run `draw` twice, first for the shadow and then for the shape, so it must give the same
// pixels each time and consume nothing. Finishing the shadow first keeps it beneath the whole
// shape.
void CGContext::drawWithShadow(const std::function<void()>& draw) {
    if (state_.shadow && state_.blendMode == kCGBlendModeNormal) {
        shadowPass_ = true;
        try {
            draw();
        } catch (...) {
            // A flag left set would turn later drawing into shadows.
            shadowPass_ = false;
            throw;
        }
        shadowPass_ = false;
    }
    draw();
}

// Copies the whole state, with clip mask and pattern held by shared pointer. That is why
// intersectClip builds a new mask instead of editing the current one. The current path is not
// saved.
void CGContext::saveGState() { saved_.push_back(state_); }

void CGContext::restoreGState() {
    // A restore without a matching save changes nothing.
    if (saved_.empty()) return;
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

// The fill colour for one buffer pixel, plain or from the pattern, premultiplied either way.
void CGContext::fillAt(long x, long row, uint8_t out[4]) const {
    if (!state_.fillPattern) {
        std::copy(state_.fill, state_.fill + 4, out);
        return;
    }
    const Pattern& p = *state_.fillPattern;
    // The pixel's centre in device space: with height 10, row 0 has y 9.5.
    const CGPoint centre = CGPointMake(static_cast<float>(x) + 0.5f,
                                       static_cast<float>(static_cast<long>(height_) - row) - 0.5f);
    const CGAffineTransform& m = p.deviceToImage;
    const double u = static_cast<double>(m.a) * centre.x + static_cast<double>(m.c) * centre.y + m.tx;
    const double v = static_cast<double>(m.b) * centre.x + static_cast<double>(m.d) * centre.y + m.ty;
    const CGImage* image = p.image.get();
    // Wrapping over the full image makes the pattern repeat in both directions.
    sample(image, u, v,
           CGRectMake(0, 0, static_cast<float>(image->width()), static_cast<float>(image->height())), true, out);
}

// Here y counts up from the bottom, unlike the row that paint takes. No shadow pass is started, so
// a caller wanting a shadow has to run this inside drawWithShadow.
void CGContext::fillCoverage(long x, long y, uint8_t coverage) {
    if (x < 0 || y < 0 || static_cast<size_t>(x) >= width_ || static_cast<size_t>(y) >= height_ || coverage == 0)
        return;
    const long row = static_cast<long>(height_) - 1 - y;
    uint8_t s[4];
    fillAt(x, row, s);
    paint(x, row, s, coverage);
}

void CGContext::fillRect(CGRect rect) {
    // forEachPixelIn already passes rows from the top, so y goes on to fillAt and paint unflipped.
    drawWithShadow([&] {
        forEachPixelIn(rect, [&](size_t x, size_t y, float, float) {
            uint8_t s[4];
            fillAt(static_cast<long>(x), static_cast<long>(y), s);
            paint(static_cast<long>(x), static_cast<long>(y), s, 255);
        });
    });
}

// --- images ---------------------------------------------------------------------------

namespace {
// Where one coordinate samples a part of an image along its axis: the two
// texels a bilinear sample reads (wrapped or clamped into the part) and the
// second's weight, or the nearest texel alone without interpolation.
struct CGBitmapSampleTap {
    long lo = 0, hi = 0;
    float weight = 0;
    // False for a coordinate that is NaN or infinite; the sample is then transparent.
    bool finite = true;
};

// Picks the texels for coordinate u in a part that starts at s0 and is sn texels long. sn must be
// positive, since wrapping divides by it.
CGBitmapSampleTap cgBitmapSampleTap(double u, long s0, long sn, bool wrap, bool nearest) {
    CGBitmapSampleTap t;
    if (!std::isfinite(u)) {
        t.finite = false;
        return t;
    }
    // C++ remainders keep the sign, hence the second one: with sn 4, index -1 gives (-1 + 4) % 4 =
    // 3, the last texel.
    auto place = [&](long i) { return wrap ? ((i - s0) % sn + sn) % sn + s0 : std::clamp(i, s0, s0 + sn - 1); };
    if (wrap) {
        // Keep the numbers small far from the origin.
        u = std::fmod(u - s0, static_cast<double>(sn)) + s0;
    } else {
        // Beyond the part every sample is its edge anyway.
        u = std::clamp(u, static_cast<double>(s0) - 1, static_cast<double>(s0 + sn) + 1);
    }
    if (nearest) {
        t.lo = t.hi = place(static_cast<long>(std::floor(u)));
        return t;
    }
    // Texel centres lie at halves. For u 2.25, f is 1.75, so texels 1 and 2 are read and the
    // second weighs 0.75.
    const double f = u - 0.5;
    const double f0 = std::floor(f);
    t.weight = static_cast<float>(f - f0);
    t.lo = place(static_cast<long>(f0));
    t.hi = place(static_cast<long>(f0) + 1);
    return t;
}

// The sample at taps x and y; `fill` colours a mask image.
void cgBitmapSampleAt(const CGImage* image, const CGBitmapSampleTap& x, const CGBitmapSampleTap& y, bool nearest,
                      const uint8_t fill[4], uint8_t out[4]) {
    if (!x.finite || !y.finite) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const size_t iw = image->width();
    const CGImageAlphaInfo info = image->alphaInfo();
    // An image without a colour space is a mask: its fourth byte gives the shape and the fill
    // colour gives the paint.
    const bool mask = image->colorSpace() == nullptr;
    const bool straight = info == kCGImageAlphaLast || info == kCGImageAlphaFirst;
    const uint8_t* pixels = image->pixels();
    // Texel (i, j), premultiplied, as floats.
    auto texel = [&](long i, long j, float t[4]) {
        // Image rows are packed with four bytes per pixel and no padding.
        const uint8_t* p = pixels + (static_cast<size_t>(j) * iw + static_cast<size_t>(i)) * 4;
        if (mask) {
            for (int c = 0; c < 4; ++c) t[c] = static_cast<float>(premultiply(fill[c], p[3]));
        } else if (straight) {
            // Straight colours are premultiplied before averaging, so the colour of transparent
            // texels does not bleed into the result.
            for (int c = 0; c < 3; ++c) t[c] = static_cast<float>(premultiply(p[c], p[3]));
            t[3] = p[3];
        } else {
            for (int c = 0; c < 4; ++c) t[c] = p[c];
        }
    };
    float t[4];
    if (nearest) {
        texel(x.lo, y.lo, t);
        for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(t[c]);
        return;
    }
    const float ax = x.weight, ay = y.weight;
    float acc[4] = {0, 0, 0, 0};
    // Bit 0 of the index picks the second column and bit 1 the second row. With ax 0.75 and ay 0
    // the weights are 0.25, 0.75, 0 and 0, and the zero ones are skipped.
    const float weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
    for (int k = 0; k < 4; ++k) {
        if (weights[k] == 0) continue;
        texel((k & 1) ? x.hi : x.lo, (k >> 1) ? y.hi : y.lo, t);
        for (int c = 0; c < 4; ++c) acc[c] += t[c] * weights[k];
    }
    for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(std::clamp(acc[c] + 0.5f, 0.0f, 255.0f));
    // Rounding must not leave a colour above its alpha.
    for (int c = 0; c < 3; ++c) out[c] = std::min(out[c], out[3]);
}
}  // namespace

void CGContext::sample(const CGImage* image, double u, double v, CGRect source, bool wrap, uint8_t out[4]) const {
    // The source must be whole texels with a positive size, because the fractions are cut off here
    // and the wrap divides by the size.
    const long sx0 = static_cast<long>(source.origin.x), sy0 = static_cast<long>(source.origin.y);
    const long sw = static_cast<long>(source.size.width), sh = static_cast<long>(source.size.height);
    // Both or neither: a sample at no place is nothing.
    if (!std::isfinite(u) || !std::isfinite(v)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const bool nearest = state_.interpolation == kCGInterpolationNone;
    cgBitmapSampleAt(image, cgBitmapSampleTap(u, sx0, sw, wrap, nearest), cgBitmapSampleTap(v, sy0, sh, wrap, nearest),
                     nearest, state_.fill, out);
}

void CGContext::drawImagePart(CGRect rect, const CGImage* image, CGRect source) {
    // Stretches a part of the image over a user rectangle, taking the axis-aligned shortcut when
    // it can.
    if (!image || !finiteRect(rect) || !finiteRect(source)) return;
    rect = CGRectStandardize(rect);
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
    // Whole pixels of the image only.
    const float iw = static_cast<float>(image->width()), ih = static_cast<float>(image->height());
    // The part is widened to whole texels and cut to the image, and what remains fills the entire
    // rectangle. A source from 1.5 with width 2 becomes 1 to 4, three texels.
    const float sx0 = std::clamp(std::floor(source.origin.x), 0.0f, iw);
    const float sy0 = std::clamp(std::floor(source.origin.y), 0.0f, ih);
    const float sx1 = std::clamp(std::ceil(source.origin.x + source.size.width), 0.0f, iw);
    const float sy1 = std::clamp(std::ceil(source.origin.y + source.size.height), 0.0f, ih);
    if (!(sx1 > sx0) || !(sy1 > sy0)) return;
    source = CGRectMake(sx0, sy0, sx1 - sx0, sy1 - sy0);
    // Image rows run down from the top edge while user y runs up, so v is measured from here.
    const double top = static_cast<double>(rect.origin.y) + rect.size.height;
    // Texels per user unit: 20 texels across a width of 10 make 2.
    const double su = source.size.width / static_cast<double>(rect.size.width);
    const double sv = source.size.height / static_cast<double>(rect.size.height);
    // An axis-aligned CTM: a pixel column's user x, and a row's user y, are
    // the same all along it, so what depends on them is found once each.
    if (state_.ctm.b == 0 && state_.ctm.c == 0 && ctmInvertible()) {
        const bool nearest = state_.interpolation == kCGInterpolationNone;
        // The pixels forEachPixelIn visits, with each column's and row's taps found once.
        CGBitmapPixelBox box;
        if (!cgBitmapPixelBox(rect, state_.ctm, width_, height_, box)) return;
        const CGAffineTransform inverse = CGAffineTransformInvert(state_.ctm);
        const long x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
        if (x1 <= x0 || y1 <= y0) return;
        const float rx0 = CGRectGetMinX(rect), rx1 = CGRectGetMaxX(rect);
        const float ry0 = CGRectGetMinY(rect), ry1 = CGRectGetMaxY(rect);
        const long sx0 = static_cast<long>(source.origin.x), sy0 = static_cast<long>(source.origin.y);
        const long sw = static_cast<long>(source.size.width), sh = static_cast<long>(source.size.height);
        // Taps are worked out before drawing, once per column and row, and a shadow pass uses them
        // again.
        std::vector<CGBitmapSampleTap> columns(static_cast<size_t>(x1 - x0)), rows(static_cast<size_t>(y1 - y0));
        std::vector<uint8_t> columnIn(columns.size()), rowIn(rows.size());
        for (long dx = x0; dx < x1; ++dx) {
            // With b and c zero the row has no influence on x, so y0 serves for the whole column.
            const float ux = CGPointApplyAffineTransform(
                CGPointMake(static_cast<float>(dx) + 0.5f, static_cast<float>(y0) + 0.5f), inverse).x;
            const size_t i = static_cast<size_t>(dx - x0);
            // The same half-open test as in forEachPixelIn, so both ways of drawing cover the same
            // pixels.
            columnIn[i] = !(ux < rx0 || ux >= rx1);
            columns[i] = cgBitmapSampleTap(source.origin.x + (static_cast<double>(ux) - rect.origin.x) * su, sx0, sw,
                                           false, nearest);
        }
        for (long dy = y0; dy < y1; ++dy) {
            const float uy = CGPointApplyAffineTransform(
                CGPointMake(static_cast<float>(x0) + 0.5f, static_cast<float>(dy) + 0.5f), inverse).y;
            const size_t j = static_cast<size_t>(dy - y0);
            rowIn[j] = !(uy < ry0 || uy >= ry1);
            rows[j] = cgBitmapSampleTap(source.origin.y + (top - uy) * sv, sy0, sh, false, nearest);
        }
        drawWithShadow([&] {
            for (long dy = y0; dy < y1; ++dy) {
                const size_t j = static_cast<size_t>(dy - y0);
                if (!rowIn[j]) continue;
                // The box and the row taps count upward, while paint wants the row from the top.
                const long row = static_cast<long>(height_) - 1 - dy;
                for (long dx = x0; dx < x1; ++dx) {
                    const size_t i = static_cast<size_t>(dx - x0);
                    if (!columnIn[i]) continue;
                    uint8_t s[4];
                    cgBitmapSampleAt(image, columns[i], rows[j], nearest, state_.fill, s);
                    paint(dx, row, s, 255);
                }
            }
        });
        return;
    }
    // Under rotation or skew a pixel's x and y depend on each other, so each visited pixel is
    // sampled separately.
    drawWithShadow([&] {
        forEachPixelIn(rect, [&](size_t x, size_t y, float ux, float uy) {
            const double u = source.origin.x + (static_cast<double>(ux) - rect.origin.x) * su;
            const double v = source.origin.y + (top - uy) * sv;
            uint8_t s[4];
            sample(image, u, v, source, false, s);
            paint(static_cast<long>(x), static_cast<long>(y), s, 255);
        });
    });
}

void CGContext::drawImage(CGRect rect, const CGImage* image) {
    if (!image) return;
    drawImagePart(rect, image,
                  CGRectMake(0, 0, static_cast<float>(image->width()), static_cast<float>(image->height())));
}

void CGContext::drawTiledImage(CGRect rect, const CGImage* image) {
    // The rectangle is a single tile, repeated over the current clip box in both directions.
    if (!image || !ctmInvertible() || !finiteRect(rect)) return;
    rect = CGRectStandardize(rect);
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
    const double iw = static_cast<double>(image->width()), ih = static_cast<double>(image->height());
    const double su = iw / rect.size.width, sv = ih / rect.size.height;
    const double top = static_cast<double>(rect.origin.y) + rect.size.height;
    const CGAffineTransform inverse = CGAffineTransformInvert(state_.ctm);
    const CGRect whole = CGRectMake(0, 0, static_cast<float>(iw), static_cast<float>(ih));
    // These are buffer rows from the top, unlike the upward rows in drawImagePart.
    const long x0 = state_.clipX0, x1 = state_.clipX1, y0 = state_.clipY0, y1 = state_.clipY1;
    // The box must not be empty, as a negative difference would become a huge vector size.
    if (state_.ctm.b == 0 && state_.ctm.c == 0 && x1 > x0 && y1 > y0) {
        const bool nearest = state_.interpolation == kCGInterpolationNone;
        // Each column's and row's taps found once, as the sample below would find them.
        const long w = static_cast<long>(iw), h = static_cast<long>(ih);
        std::vector<CGBitmapSampleTap> columns(static_cast<size_t>(x1 - x0)), rows(static_cast<size_t>(y1 - y0));
        // Serves for the column pass, where the choice of row does not affect x.
        const float firstRowY = static_cast<float>(static_cast<long>(height_) - y0) - 0.5f;
        for (long x = x0; x < x1; ++x) {
            const CGPoint u =
                CGPointApplyAffineTransform(CGPointMake(static_cast<float>(x) + 0.5f, firstRowY), inverse);
            // Left of the tile the coordinate is negative, and wrapping brings it back into the
            // image.
            columns[static_cast<size_t>(x - x0)] =
                cgBitmapSampleTap((static_cast<double>(u.x) - rect.origin.x) * su, 0, w, true, nearest);
        }
        for (long row = y0; row < y1; ++row) {
            const CGPoint u = CGPointApplyAffineTransform(
                CGPointMake(static_cast<float>(x0) + 0.5f, static_cast<float>(static_cast<long>(height_) - row) - 0.5f),
                inverse);
            rows[static_cast<size_t>(row - y0)] = cgBitmapSampleTap((top - u.y) * sv, 0, h, true, nearest);
        }
        drawWithShadow([&] {
            for (long row = y0; row < y1; ++row) {
                const CGBitmapSampleTap& v = rows[static_cast<size_t>(row - y0)];
                for (long x = x0; x < x1; ++x) {
                    uint8_t s[4];
                    cgBitmapSampleAt(image, columns[static_cast<size_t>(x - x0)], v, nearest, state_.fill, s);
                    paint(x, row, s, 255);
                }
            }
        });
        return;
    }
    // Also reached with an empty clip box, where the loops simply do not run.
    drawWithShadow([&] {
        for (long row = y0; row < y1; ++row) {
            for (long x = x0; x < x1; ++x) {
                const CGPoint u = CGPointApplyAffineTransform(
                    CGPointMake(static_cast<float>(x) + 0.5f,
                                static_cast<float>(static_cast<long>(height_) - row) - 0.5f),
                    inverse);
                uint8_t s[4];
                sample(image, (static_cast<double>(u.x) - rect.origin.x) * su, (top - u.y) * sv, whole, true, s);
                paint(x, row, s, 255);
            }
        }
    });
}

// --- paths ----------------------------------------------------------------------------

void CGContext::beginPath() { path_->clear(); }

// Turns a device-space path into coverage within the bitmap. Null means there is nothing to paint,
// which intersectClip takes as an empty clip.
std::unique_ptr<CGRasterizer> CGContext::rasterize(const CGPath& path, bool stroke) const {
    std::vector<CGRasterizer::Polyline> lines;
    if (!CGRasterizer::flatten(path, deviceToBuffer(height_), lines) || lines.empty()) return nullptr;
    double halfWidth = 0;
    if (stroke) {
        const CGAffineTransform& m = state_.ctm;
        const double det = std::fabs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c);
        // One width serves all directions, scaled by the root of the area factor: under scale (2,
        // 8) that is sqrt(16) = 4, so a line of width 3 has a half width of 6.
        halfWidth = state_.lineWidth * std::sqrt(det) / 2;
        // Stops zero, NaN and infinite widths before they reach the geometry.
        if (!(halfWidth > 0) || !std::isfinite(halfWidth)) return nullptr;
    }
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& l : lines)
        for (const auto& p : l.points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    const double w = static_cast<double>(width_), h = static_cast<double>(height_);
    // The area is cut to the bitmap, so a huge path does not ask for a huge raster.
    const long bx0 = static_cast<long>(std::clamp(std::floor(minX - halfWidth), 0.0, w));
    const long bx1 = static_cast<long>(std::clamp(std::ceil(maxX + halfWidth), 0.0, w));
    const long by0 = static_cast<long>(std::clamp(std::floor(minY - halfWidth), 0.0, h));
    const long by1 = static_cast<long>(std::clamp(std::ceil(maxY + halfWidth), 0.0, h));
    if (bx1 <= bx0 || by1 <= by0) return nullptr;
    auto r = std::make_unique<CGRasterizer>(bx0, by0, bx1, by1);
    if (!stroke) {
        // The outlines go into one rasterizer, so a path with several parts is covered as one
        // shape.
        for (const auto& l : lines) r->addPolygon(l.points);
        return r;
    }
    // A stroke: a rectangle along each segment, with the outer corners
    // between segments mitred (bevelled where the mitre would reach beyond
    // ten half widths); every piece turned the same way, so that the pieces
    // unite. Open ends are cut square at the end points.
    using P = CGRasterizer::Point;
    for (const auto& l : lines) {
        std::vector<P> pts;
        // Repeated points would make a segment of length zero, and the normal divides by that
        // length.
        for (const P& p : l.points)
            if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
        // The segment loop returns to the first point by itself, so a repeated closing point has
        // to go.
        if (l.closed && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
            pts.pop_back();
        if (pts.size() < 2) continue;
        // Four points make four segments when closed and three when open.
        const size_t segments = l.closed ? pts.size() : pts.size() - 1;
        std::vector<P> normals;
        for (size_t i = 0; i < segments; ++i) {
            const P a = pts[i], b = pts[(i + 1) % pts.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // The direction turned by a right angle and set to half the line width. From (0, 0) to
            // (10, 0) with half width 2 it is (0, 2), so the rectangle spans y from -2 to 2.
            const P n{-(b.y - a.y) / len * halfWidth, (b.x - a.x) / len * halfWidth};
            normals.push_back(n);
            r->addPositivePolygon({{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y},
                                   {a.x - n.x, a.y - n.y}});
        }
        for (size_t i = 0; i < segments; ++i) {
            // The last segment of an open line ends at a free point, with no corner to fill.
            if (!l.closed && i + 1 == segments) break;
            const P v = pts[(i + 1) % pts.size()];
            const P n1 = normals[i], n2 = normals[(i + 1) % segments];
            const double cross = n1.x * n2.y - n1.y * n2.x;
            // Parallel normals mean the line runs straight on or doubles back, and no corner is
            // added.
            if (std::fabs(cross) < 1e-12 * halfWidth * halfWidth) continue;
            // The outer side of the turn is away from where the next segment goes.
            const double side = cross > 0 ? -1.0 : 1.0;
            const P a{v.x + side * n1.x, v.y + side * n1.y}, b{v.x + side * n2.x, v.y + side * n2.y};
            // The sum of the two normals points along the middle of the corner.
            P m{n1.x + n2.x, n1.y + n2.y};
            const double lm = std::hypot(m.x, m.y);
            const double cosHalf = lm / (2 * halfWidth);  // cosine of half the angle between the normals
            if (lm > 0 && 1 / cosHalf <= 10) {
                // The tip lies halfWidth / cosHalf from the corner; the further division by lm is
                // there because m is not of unit length. In a right-angled turn with half width 2,
                // lm is 2.83, cosHalf 0.707 and reach 1, so the tip is 2.83 away.
                const double reach = halfWidth / cosHalf / lm;
                const P tip{v.x + side * m.x * reach, v.y + side * m.y * reach};
                r->addPositivePolygon({v, a, tip, b});
            } else {
                r->addPositivePolygon({v, a, b});
            }
        }
    }
    return r;
}

void CGContext::drawDevicePath(bool stroke) {
    // Rasterized before the path is emptied, and once for both passes of drawWithShadow.
    std::unique_ptr<CGRasterizer> shape = rasterize(*path_, stroke);
    // Painting uses up the path, even when it yields nothing to draw.
    path_->clear();
    if (!shape) return;
    const uint8_t* strokeColor = state_.stroke;
    drawWithShadow([&] {
        shape->forEachRow([&](long row, const uint8_t* coverage) {
            for (long x = shape->x0(); x < shape->x1(); ++x) {
                // The row's coverage starts at the shape's left edge, not at the bitmap's.
                const uint8_t c = coverage[x - shape->x0()];
                if (c == 0) continue;
                uint8_t s[4];
                if (stroke)
                    std::copy(strokeColor, strokeColor + 4, s);
                else
                    fillAt(x, row, s);
                paint(x, row, s, c);
            }
        });
    });
}

void CGContext::fillPath() { drawDevicePath(false); }
void CGContext::strokePath() { drawDevicePath(true); }

// Narrows the clip to its overlap with a shape. A null shape leaves an empty clip, under which
// paint draws nothing.
void CGContext::intersectClip(CGRasterizer* shape) {
    auto clip = std::make_shared<Clip>();
    // Starts at zero everywhere, so pixels outside the overlap stay blocked.
    clip->coverage.assign(width_ * height_, 0);
    long nx0 = 0, ny0 = 0, nx1 = 0, ny1 = 0;
    if (shape) {
        nx0 = std::max(shape->x0(), state_.clipX0);
        ny0 = std::max(shape->y0(), state_.clipY0);
        nx1 = std::min(shape->x1(), state_.clipX1);
        ny1 = std::min(shape->y1(), state_.clipY1);
        const std::vector<uint8_t>* old = state_.clip ? &state_.clip->coverage : nullptr;
        shape->forEachRow([&](long row, const uint8_t* coverage) {
            if (row < ny0 || row >= ny1) return;
            for (long x = nx0; x < nx1; ++x) {
                const size_t i = static_cast<size_t>(row) * width_ + static_cast<size_t>(x);
                unsigned c = coverage[x - shape->x0()];
                // Soft edges multiply: half coverage in both masks leaves about a quarter.
                if (old) c = (c * (*old)[i] + 127) / 255;
                clip->coverage[i] = static_cast<uint8_t>(c);
            }
        });
    }
    // An overlap with no area is stored as a zero box, so the loops over the clip box do not run.
    if (nx1 <= nx0 || ny1 <= ny0) nx0 = ny0 = nx1 = ny1 = 0;
    state_.clip = std::move(clip);
    state_.clipX0 = nx0, state_.clipY0 = ny0, state_.clipX1 = nx1, state_.clipY1 = ny1;
}

void CGContext::clip() {
    // An empty path gives no shape, so clipping to it shuts out all later drawing that obeys the
    // clip.
    std::unique_ptr<CGRasterizer> shape = rasterize(*path_, false);
    path_->clear();
    intersectClip(shape.get());
}

void CGContext::clipToRect(CGRect rect) {
    // clip() uses up path_, so the path under construction is set aside and put back afterwards.
    Ref<CGPath> saved = path_;
    path_ = Ref<CGPath>::adopt(CGPathCreateMutable());
    // With an unusable transform or rectangle the temporary path stays empty, and the clip becomes
    // empty too.
    if (ctmInvertible() && finiteRect(rect)) {
        const CGAffineTransform m = state_.ctm;
        path_->addRect(&m, CGRectStandardize(rect));
    }
    clip();
    path_ = saved;
}

CGRect CGContext::clipBoundingBox() const {
    if (!ctmInvertible() || state_.clipX1 <= state_.clipX0 || state_.clipY1 <= state_.clipY0) return CGRectZero;
    const float h = static_cast<float>(height_);
    // The lower edge in device space comes from the bottom row: with height 100 and clip rows 10
    // to 30, y starts at 70 and the height is 20.
    const CGRect device = CGRectMake(static_cast<float>(state_.clipX0), h - static_cast<float>(state_.clipY1),
                                     static_cast<float>(state_.clipX1 - state_.clipX0),
                                     static_cast<float>(state_.clipY1 - state_.clipY0));
    // Under rotation this is the upright box around the clip, which may be larger than the clip
    // itself.
    return CGRectApplyAffineTransform(device, CGAffineTransformInvert(state_.ctm));
}

// --- gradients ------------------------------------------------------------------------

void CGContext::drawLinearGradient(const CGGradient* gradient, CGPoint start, CGPoint end,
                                   CGGradientDrawingOptions options) {
    if (!gradient || gradient->stops().empty() || !ctmInvertible()) return;
    const double dx = static_cast<double>(end.x) - start.x, dy = static_cast<double>(end.y) - start.y;
    const double len2 = dx * dx + dy * dy;
    // Equal start and end points give no direction, and the division below would be by zero.
    if (!(len2 > 0) || !std::isfinite(len2)) return;
    const CGAffineTransform inverse = CGAffineTransformInvert(state_.ctm);
    // Covers the whole clip box without going through drawWithShadow, so a gradient casts no
    // shadow.
    for (long row = state_.clipY0; row < state_.clipY1; ++row) {
        for (long x = state_.clipX0; x < state_.clipX1; ++x) {
            const CGPoint u = CGPointApplyAffineTransform(
                CGPointMake(static_cast<float>(x) + 0.5f, static_cast<float>(static_cast<long>(height_) - row) - 0.5f),
                inverse);
            // The pixel's centre is projected on the line from start to end. From (0, 0) to (10,
            // 0), a centre at x 2.5 gives t 0.25, whatever its y.
            const double t =
                ((u.x - static_cast<double>(start.x)) * dx + (u.y - static_cast<double>(start.y)) * dy) / len2;
            // Pixels beyond an end are painted only on request, and then take that end's colour
            // through the clamp below.
            if (t < 0 && !(options & kCGGradientDrawsBeforeStartLocation)) continue;
            if (t > 1 && !(options & kCGGradientDrawsAfterEndLocation)) continue;
            float rgba[4];
            gradient->colorAt(static_cast<float>(std::clamp(t, 0.0, 1.0)), rgba);
            uint8_t s[4];
            premultipliedColor(rgba[0], rgba[1], rgba[2], rgba[3], s);
            paint(x, row, s, 255);
        }
    }
}

// --- the C interface ------------------------------------------------------------------

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
    if (bitsPerComponent != 8) return nullptr;
    const auto alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    const CGBitmapInfo order = bitmapInfo & kCGBitmapByteOrderMask;
    CGContext::Layout layout;
    // No colour space means an alpha-only bitmap, and the alpha setting must agree; gray accepts
    // no alpha.
    if (!space) {
        if (alpha != kCGImageAlphaOnly) return nullptr;
        layout = CGContext::Layout::Alpha;
    } else if (space->model() == kCGColorSpaceModelMonochrome) {
        if (alpha != kCGImageAlphaNone) return nullptr;
        layout = CGContext::Layout::Gray;
    } else {
        if (alpha != kCGImageAlphaPremultipliedLast && alpha != kCGImageAlphaNoneSkipLast) return nullptr;
        // Both accepted orders put the bytes in memory as red, green, blue, alpha, the order in
        // which blend and mix write them.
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

void CGContextRotateCTM(CGContextRef context, float angle) {
    if (context) context->concatCTM(CGAffineTransformMakeRotation(angle));
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform t) {
    if (context) context->concatCTM(t);
}

CGAffineTransform CGContextGetCTM(CGContextRef context) {
    return context ? context->ctm() : CGAffineTransformIdentity;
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

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color) {
    if (context) context->setFillColor(color);
}

void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color) {
    if (context) context->setStrokeColor(color);
}

void CGContextSetRGBStrokeColor(CGContextRef context, float r, float g, float b, float a) {
    if (context) context->setStrokeColor(r, g, b, a);
}

void CGContextSetGrayStrokeColor(CGContextRef context, float gray, float a) {
    if (context) context->setStrokeColor(gray, gray, gray, a);
}

void CGContextSetLineWidth(CGContextRef context, float width) {
    if (context) context->setLineWidth(width);
}

void CGContextSetAlpha(CGContextRef context, float alpha) {
    if (context) context->setAlpha(alpha);
}

void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode) {
    if (context) context->setBlendMode(mode);
}

void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality) {
    if (context) context->setInterpolationQuality(quality);
}

void CGContextSetShadowWithColor(CGContextRef context, CGSize offset, float blur, CGColorRef color) {
    if (context) context->setShadow(offset, blur, color);
}

void CGContextSetShadow(CGContextRef context, CGSize offset, float blur) {
    if (!context) return;
    // Black at one third opacity. It can be released straight after the call, since setShadow
    // keeps a copy of its bytes and not the object.
    CGColorRef black = CGColorCreateGenericGray(0, 1.0f / 3.0f);
    context->setShadow(offset, blur, black);
    CGColorRelease(black);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    if (context) context->fillRect(rect);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    if (context) context->drawImage(rect, image);
}

void CGContextDrawTiledImage(CGContextRef context, CGRect rect, CGImageRef image) {
    if (context) context->drawTiledImage(rect, image);
}

void CGContextSaveGState(CGContextRef context) {
    if (context) context->saveGState();
}

void CGContextRestoreGState(CGContextRef context) {
    if (context) context->restoreGState();
}

void CGContextBeginPath(CGContextRef context) {
    if (context) context->beginPath();
}

void CGContextMoveToPoint(CGContextRef context, float x, float y) {
    if (!context) return;
    // Points are transformed as they are added, here and in the path functions below, so later
    // transform changes leave the existing outline in place.
    const CGAffineTransform m = context->ctm();
    CGPathMoveToPoint(context->path(), &m, x, y);
}

void CGContextAddLineToPoint(CGContextRef context, float x, float y) {
    if (!context) return;
    const CGAffineTransform m = context->ctm();
    CGPathAddLineToPoint(context->path(), &m, x, y);
}

void CGContextAddCurveToPoint(CGContextRef context, float cx1, float cy1, float cx2, float cy2, float x, float y) {
    if (!context) return;
    const CGAffineTransform m = context->ctm();
    CGPathAddCurveToPoint(context->path(), &m, cx1, cy1, cx2, cy2, x, y);
}

void CGContextAddArc(CGContextRef context, float x, float y, float radius, float startAngle, float endAngle,
                     int clockwise) {
    if (!context) return;
    const CGAffineTransform m = context->ctm();
    CGPathAddArc(context->path(), &m, x, y, radius, startAngle, endAngle, clockwise != 0);
}

void CGContextAddArcToPoint(CGContextRef context, float x1, float y1, float x2, float y2, float radius) {
    if (!context) return;
    const CGAffineTransform m = context->ctm();
    CGPathAddArcToPoint(context->path(), &m, x1, y1, x2, y2, radius);
}

void CGContextAddRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    const CGAffineTransform m = context->ctm();
    CGPathAddRect(context->path(), &m, rect);
}

void CGContextAddPath(CGContextRef context, CGPathRef path) {
    if (!context) return;
    const CGAffineTransform m = context->ctm();
    CGPathAddPath(context->path(), &m, path);
}

void CGContextClosePath(CGContextRef context) {
    if (context) context->path()->close();
}

bool CGContextIsPathEmpty(CGContextRef context) { return !context || context->path()->isEmpty(); }

void CGContextFillPath(CGContextRef context) {
    if (context) context->fillPath();
}

void CGContextStrokePath(CGContextRef context) {
    if (context) context->strokePath();
}

void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode) {
    if (!context) return;
    if (mode == kCGPathFillStroke) {
        // fillPath empties the path, so a copy is kept for the stroke. It is appended without a
        // transform because its points are already in device space.
        Ref<CGPath> copy = Ref<CGPath>::adopt(CGPathCreateMutableCopy(context->path()));
        context->fillPath();
        context->path()->append(*copy, nullptr);
        context->strokePath();
    } else if (mode == kCGPathStroke) {
        context->strokePath();
    } else {
        context->fillPath();
    }
}

void CGContextStrokeRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    // Discards a path under construction, which would otherwise be stroked together with the
    // rectangle.
    context->beginPath();
    CGContextAddRect(context, rect);
    context->strokePath();
}

void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, float width) {
    if (!context) return;
    // Saving the state confines the new width to this one stroke.
    context->saveGState();
    context->setLineWidth(width);
    CGContextStrokeRect(context, rect);
    context->restoreGState();
}

void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context || !finiteRect(rect)) return;
    rect = CGRectStandardize(rect);
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
    // A unit circle scaled into the rect.
    CGAffineTransform m = CGAffineTransformMake(rect.size.width / 2, 0, 0, rect.size.height / 2,
                                                rect.origin.x + rect.size.width / 2,
                                                rect.origin.y + rect.size.height / 2);
    // The circle is first placed in the rectangle and then taken through the current transform.
    m = CGAffineTransformConcat(m, context->ctm());
    // Drops a path under construction, which would otherwise be filled too.
    context->beginPath();
    CGPathAddArc(context->path(), &m, 0, 0, 1, 0, static_cast<float>(2 * M_PI), false);
    context->path()->close();
    context->fillPath();
}

void CGContextClip(CGContextRef context) {
    if (context) context->clip();
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
    if (context) context->clipToRect(rect);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context) {
    return context ? context->clipBoundingBox() : CGRectZero;
}

void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options) {
    if (context) context->drawLinearGradient(gradient, start, end, options);
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    // Gray and alpha bitmaps have no four-byte pixels to copy, so they give no image.
    if (!context || context->layout() != CGContext::Layout::RGBA) return nullptr;
    const size_t w = context->width(), h = context->height();
    // The copy is packed without row padding: at width 3 with 16-byte rows, 12 bytes of each are
    // taken. Drawing done afterwards does not alter these pixels.
    std::vector<uint8_t> pixels(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        std::copy_n(context->data() + y * context->bytesPerRow(), w * 4, pixels.data() + y * w * 4);
    const CGImageAlphaInfo info = context->alphaInfo() == kCGImageAlphaPremultipliedLast
                                      ? kCGImageAlphaPremultipliedLast
                                      : kCGImageAlphaNoneSkipLast;
    return CGImageCreateWithRGBA(w, h, pixels.data(), info, CGColorSpace::deviceRGB());
}
