// Drawing calls with any numbers (NaN, infinities, huge and negative sizes):
// paths, strokes, clips, gradients, images, tiles, patterns and shadows on a
// small bitmap must neither crash nor touch memory outside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGradient.h"
#include "Foundation/NSAutoreleasePool.h"

namespace {

// Turns the input into a short program of drawing operations: one byte picks an operation, the
// bytes after it supply its arguments, and the loop runs it on one shared context. Path,
// transform, clip and paint settings therefore build up, and an odd value set early affects what
// later operations draw. The reader hands out zeros once the input ends, so a truncated operation
// still runs with defined arguments. After the context is released, the guard bytes on both sides
// of the pixels are compared with their fill value.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Any 32-bit pattern, NaNs and infinities included.
    float number() {
        uint32_t bits = 0;
        // The first byte ends up most significant: 3F 80 00 00 gives 0x3F800000, which is 1.0f.
        // Copying the bits with memcpy avoids the undefined behaviour of reading an integer
        // through a float pointer.
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    Reader in(data, size);
    constexpr size_t kW = 24, kH = 16;
    // Guard bytes round the bitmap catch writes outside it.
    std::vector<uint8_t> memory(kW * kH * 4 + 64, 0xA5);
    // The pixels take 24 * 16 * 4 = 1536 of the 1600 bytes, which leaves 32 guard bytes before
    // them and 32 after.
    uint8_t* pixels = memory.data() + 32;
    std::memset(pixels, 0, kW * kH * 4);
    CGContextRef c =
        CGBitmapContextCreate(pixels, kW, kH, 8, kW * 4, CGColorSpace::deviceRGB(), kCGImageAlphaPremultipliedLast);
    // Four RGBA pixels with straight alpha: opaque red, green at alpha 128, blue at alpha 0 and
    // opaque white. Blue at alpha 0 could not occur in premultiplied data, so drawing has to
    // convert.
    const uint8_t tile[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255};
    // The create call returns an owned reference; adopt takes it over without a second retain, so
    // the Ref's release balances it.
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(2, 2, tile, kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    Ref<CGColor> pattern =
        Ref<CGColor>::adopt(NSMake<CGColor>([&](CGColor* col) { return col->initWithPattern(image.get(), 1); }));
    // Two stops of gray and alpha: opaque black, then white at half alpha. Null locations spread
    // the stops evenly from 0 to 1.
    const float ramp[] = {0, 1, 1, 0.5f};
    Ref<CGGradient> gradient =
        Ref<CGGradient>::adopt(CGGradientCreateWithColorComponents(CGColorSpace::deviceGray(), ramp, nullptr, 2));
    // The cap of 48 bounds the time a long input can take. Emptiness is tested only between
    // operations, so one may run out of bytes halfway.
    for (int op = 0; op < 48 && !in.empty(); ++op) {
        switch (in.byte() % 24) {
            case 0: {
                // Reading into locals first fixes which bytes become x and which y; C++ leaves the
                // evaluation order of call arguments open.
                float x = in.number(), y = in.number();
                CGContextMoveToPoint(c, x, y);
                break;
            }
            case 1: {
                float x = in.number(), y = in.number();
                CGContextAddLineToPoint(c, x, y);
                break;
            }
            case 2: {
                float x = in.number(), y = in.number(), r = in.number(), a = in.number(), b = in.number();
                CGContextAddArc(c, x, y, r, a, b, in.byte() & 1);
                break;
            }
            case 3: {
                float x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number(), r = in.number();
                CGContextAddArcToPoint(c, x1, y1, x2, y2, r);
                break;
            }
            case 4: {
                float x = in.number(), y = in.number(), w = in.number(), h = in.number();
                CGContextAddRect(c, CGRectMake(x, y, w, h));
                break;
            }
            case 5:
                CGContextClosePath(c);
                break;
            case 6:
                CGContextFillPath(c);
                break;
            case 7:
                CGContextStrokePath(c);
                break;
            case 8:
                CGContextClip(c);
                break;
            case 9:
                CGContextSaveGState(c);
                break;
            case 10:
                // Nothing pairs this with a save, so it can run with no saved state, and saves can
                // still be outstanding at the release.
                CGContextRestoreGState(c);
                break;
            case 11: {
                float x = in.number(), y = in.number();
                CGContextTranslateCTM(c, x, y);
                break;
            }
            case 12: {
                float x = in.number(), y = in.number();
                // A factor of zero makes the matrix singular, and later operations then draw
                // through a transform that has no inverse.
                CGContextScaleCTM(c, x, y);
                break;
            }
            case 13:
                CGContextRotateCTM(c, in.number());
                break;
            case 14: {
                float x0 = in.number(), y0 = in.number(), x1 = in.number(), y1 = in.number();
                // The two low bits cover each combination of extending the gradient before its
                // start and past its end.
                CGContextDrawLinearGradient(c, gradient.get(), CGPointMake(x0, y0), CGPointMake(x1, y1), in.byte() & 3);
                break;
            }
            case 15: {
                float x = in.number(), y = in.number(), w = in.number(), h = in.number();
                CGContextDrawImage(c, CGRectMake(x, y, w, h), image.get());
                break;
            }
            case 16: {
                float x = in.number(), y = in.number(), w = in.number(), h = in.number();
                CGContextDrawTiledImage(c, CGRectMake(x, y, w, h), image.get());
                break;
            }
            case 17: {
                float dx = in.number(), dy = in.number();
                CGColorRef color = CGColorCreateGenericRGB(in.number(), 0, 0, in.number());
                CGContextSetShadowWithColor(c, CGSizeMake(dx, dy), 0, color);
                // Drops the creation reference at once, so the shadow depends on the context
                // holding its own for later drawing.
                CGColorRelease(color);
                break;
            }
            case 18:
                CGContextSetAlpha(c, in.number());
                break;
            case 19:
                CGContextSetLineWidth(c, in.number());
                break;
            case 20: {
                float x = in.number(), y = in.number(), w = in.number(), h = in.number();
                CGContextClearRect(c, CGRectMake(x, y, w, h));
                break;
            }
            case 21: {
                float x = in.number(), y = in.number(), w = in.number(), h = in.number();
                CGContextFillRect(c, CGRectMake(x, y, w, h));
                break;
            }
            case 22:
                // The byte is not limited to named blend modes, so values outside the enumeration
                // reach the context too.
                CGContextSetBlendMode(c, static_cast<CGBlendMode>(in.byte()));
                break;
            case 23:
                // An even byte passes a null colour, an odd one the image pattern.
                CGContextSetFillColorWithColor(c, in.byte() & 1 ? pattern.get() : nullptr);
                break;
        }
    }
    CGContextRelease(c);
    // Walks inwards from both ends at once: i = 0 checks bytes 0 and 1599, i = 31 checks bytes 31
    // and 1568, the neighbours of the pixels.
    for (size_t i = 0; i < 32; ++i)
        if (memory[i] != 0xA5 || memory[memory.size() - 1 - i] != 0xA5) __builtin_trap();
    return 0;
}
