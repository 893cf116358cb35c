// Untrusted PNG and JPEG data: decoding within the size bounds, drawing the
// image into a bitmap, and a PNG round trip that must give the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSAutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::vector<uint8_t> copy(data, data + size);
    Ref<CGImage> image = Ref<CGImage>::adopt(CGImageCreateWithImageData(copy.data(), copy.size()));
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
