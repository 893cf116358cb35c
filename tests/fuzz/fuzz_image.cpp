// Untrusted PNG and JPEG data: decoding within the size bounds, drawing the
// image into a bitmap, and a PNG round trip that must give the same pixels;
// PNG data decoded straight into a padded buffer (the texture loader's route)
// must be refused exactly when the image is, and give its pixels premultiplied.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageDecoding.h"
#include "Foundation/NSAutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::vector<uint8_t> copy(data, data + size);
    Ref<CGImage> image = Ref<CGImage>::adopt(CGImageCreateWithImageData(copy.data(), copy.size()));
    std::vector<uint8_t> direct;
    size_t stride = 0;
    bool tooLarge = false;
    const bool decoded = CGImageDecodePNGInto(copy.data(), copy.size(), [&](const CGImageDecodedFacts& f) {
        tooLarge = f.width * f.height > (size_t(1) << 16);
        if (tooLarge) return CGImageDecodeTarget{};
        stride = (f.width + 3) * 4;
        direct.assign(stride * f.height, 0xEE);
        return CGImageDecodeTarget{direct.data(), stride, true};
    });
    const bool pngSignature = size >= 8 && data[0] == 0x89 && data[1] == 'P';
    if (pngSignature && !tooLarge && decoded != (image != nullptr)) std::abort();
    if (!pngSignature && decoded) std::abort();
    if (decoded) {
        const bool straight = image->alphaInfo() == kCGImageAlphaLast;
        for (size_t y = 0; y < image->height(); ++y) {
            const uint8_t* want = image->pixels() + y * image->width() * 4;
            const uint8_t* got = direct.data() + y * stride;
            for (size_t x = 0; x < image->width() * 4; ++x) {
                const unsigned a = want[x | 3];
                const unsigned v = straight && (x & 3) != 3 ? (want[x] * a + 127) / 255 : want[x];
                if (got[x] != v) std::abort();
            }
            for (size_t x = image->width() * 4; x < stride; ++x)
                if (got[x] != 0xEE) std::abort();  // nothing past the row
        }
    }
    if (!image) return 0;
    const size_t w = image->width(), h = image->height();
    if (!CGImageSizeIsAcceptable(w, h) || !image->colorSpace()) std::abort();
    if (w * h > (size_t(1) << 16)) return 0;  // large images only cost time from here on

    // Drawn into a padded premultiplied bitmap, as textures are made.
    std::vector<uint8_t> bitmap((w + 3) * (h + 5) * 4, 0);
    CGContextRef context = CGBitmapContextCreate(bitmap.data(), w + 3, h + 5, 8, (w + 3) * 4, image->colorSpace(),
                                                 kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    if (context) {
        CGContextTranslateCTM(context, 0, 5);
        CGContextDrawImage(context, CGRectMake(0, 0, float(w), float(h)), image);
        CGContextRelease(context);
    }

    std::vector<uint8_t> png;
    if (!CGImageWritePNGData(image, png)) std::abort();
    Ref<CGImage> back = Ref<CGImage>::adopt(CGImageCreateWithPNGData(png.data(), png.size()));
    if (!back || back->width() != w || back->height() != h) std::abort();
    if (std::memcmp(back->pixels(), image->pixels(), w * h * 4) != 0) std::abort();
    return 0;
}
