/*
 * Checks how PNG and JPEG bytes become CGImages, how those are drawn into bitmap contexts, and how
 * they are written back as PNG. Most tests build their input in memory with the fixtures encoders,
 * decode it, and compare pixels read straight from the image's RGBA buffer. Facts about the source
 * format, such as depth, alpha and colour model, are checked apart from the pixels, which are
 * eight-bit RGBA whatever the file held. Bad input is expected to give null.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSData.h"
#include "ImageFixtures.h"
#include "TestPaths.h"
#include "UIKit/UIImage.h"

namespace {

// Holds ints rather than bytes so that failures print as numbers, not characters, and EXPECT_NEAR
// can take the channels directly.
struct ImagePixel {
    int r, g, b, a;
    bool operator==(const ImagePixel&) const = default;
};
// Stands in the same namespace as the type, where gtest finds it by argument-dependent lookup when
// it prints a failed comparison.
std::ostream& operator<<(std::ostream& os, const ImagePixel& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// Relies on rows of width * 4 bytes without padding. Nothing checks the range, so x and y must lie
// inside the image.
ImagePixel pixelOf(const CGImage* image, size_t x, size_t y) {
    const uint8_t* p = image->pixels() + (y * image->width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The Create function hands over a reference, and adopt takes it without adding another, so the
// image is freed with the Ref. A failed decode gives an empty Ref.
Ref<CGImage> decode(const std::vector<uint8_t>& bytes) {
    return Ref<CGImage>::adopt(CGImageCreateWithImageData(bytes.data(), bytes.size()));
}

}  // namespace

// Each case pairs one PNG layout with the facts the image must report and the pixels it must hold.
// The facts describe the file, even where the pixels were widened or narrowed to eight bits.
TEST(ImageDecoding, PNGKeepsTheFactsATextureChoosesItsFormatBy) {
    struct Case {
        const char* name;
        fixtures::PNGLayout layout;
        CGImageAlphaInfo alphaInfo;
        size_t bitsPerComponent;
        CGColorSpaceModel model;
        std::vector<ImagePixel> firstRow;
    };
    using fixtures::PNGLayout;
    auto layout = [](int w, int h, int type, int depth, std::vector<uint8_t> rows) {
        PNGLayout s;
        s.width = w;
        s.height = h;
        s.colorType = type;
        s.bitDepth = depth;
        s.rows = std::move(rows);
        return s;
    };
    PNGLayout palette = layout(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    // One alpha value for two palette entries: the second entry has none and must come out opaque.
    palette.paletteAlpha = {0x40};
    PNGLayout interlaced = layout(3, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    interlaced.interlaced = true;

    // In the 4-bit case the byte 0xF3 holds two pixels, high half first: 0xF widens to 255 and 0x3
    // to 0x33. In the 16-bit case the high byte of each sample is kept, so 0x1234 becomes 0x12 and
    // 0xFF00 becomes 0xFF. Bits per component still report 4 and 16. Grey is copied into all three
    // colour channels, and images without alpha get 255.
    const Case cases[] = {
        {"rgba", layout(2, 1, PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 128, 0, 255, 0, 255}), kCGImageAlphaLast, 8,
         kCGColorSpaceModelRGB, {{255, 0, 0, 128}, {0, 255, 0, 255}}},
        {"rgb", layout(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), kCGImageAlphaNone, 8, kCGColorSpaceModelRGB,
         {{1, 2, 3, 255}, {4, 5, 6, 255}}},
        {"gray 4-bit", layout(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF3}), kCGImageAlphaNone, 4,
         kCGColorSpaceModelMonochrome, {{255, 255, 255, 255}, {0x33, 0x33, 0x33, 255}}},
        {"gray+alpha", layout(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 7}), kCGImageAlphaLast, 8,
         kCGColorSpaceModelMonochrome, {{90, 90, 90, 7}}},
        {"palette+tRNS", palette, kCGImageAlphaLast, 8, kCGColorSpaceModelRGB, {{10, 20, 30, 0x40}, {40, 50, 60, 255}}},
        {"16-bit", layout(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}), kCGImageAlphaNone, 16,
         kCGColorSpaceModelRGB, {{0x12, 0xAB, 0xFF, 255}}},
        {"interlaced", interlaced, kCGImageAlphaNone, 8, kCGColorSpaceModelRGB,
         {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CGImage> image = decode(fixtures::encodePNG(c.layout));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), static_cast<size_t>(c.layout.width));
        EXPECT_EQ(image->height(), static_cast<size_t>(c.layout.height));
        EXPECT_EQ(image->alphaInfo(), c.alphaInfo);
        EXPECT_EQ(image->bitsPerComponent(), c.bitsPerComponent);
        ASSERT_NE(image->colorSpace(), nullptr);
        EXPECT_EQ(image->colorSpace()->model(), c.model);
        for (size_t x = 0; x < c.firstRow.size(); ++x) EXPECT_EQ(pixelOf(image, x, 0), c.firstRow[x]) << x;
    }
}

// JPEG has no alpha channel, and its images report a skipped last byte, where an RGB PNG above
// reports no alpha at all; the fourth byte reads 255 in both.
TEST(ImageDecoding, JPEGIsOpaqueEightBitRGBOrGray) {
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        Ref<CGImage> image = decode(fixtures::encodeJPEG(16, 16, 3, rgb, progressive));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->alphaInfo(), kCGImageAlphaNoneSkipLast);
        EXPECT_EQ(image->bitsPerComponent(), 8u);
        EXPECT_EQ(image->colorSpace()->model(), kCGColorSpaceModelRGB);
        const ImagePixel p = pixelOf(image, 7, 9);
        // JPEG is lossy, so even a picture of one colour may come back slightly off; the tolerance
        // covers the rounding of colour conversion and transform.
        EXPECT_NEAR(p.r, 200, 3);
        EXPECT_NEAR(p.g, 100, 3);
        EXPECT_NEAR(p.b, 50, 3);
        EXPECT_EQ(p.a, 255);
    }
    Ref<CGImage> gray = decode(fixtures::encodeJPEG(8, 8, 1, std::vector<uint8_t>(64, 77)));
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->colorSpace()->model(), kCGColorSpaceModelMonochrome);
    EXPECT_NEAR(pixelOf(gray, 3, 3).g, 77, 2);
}

TEST(ImageDecoding, BadOrAbsurdDataGivesNil) {
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(4, 4, std::vector<uint8_t>(64, 9));
    std::vector<uint8_t> corrupt = png;
    // Counted from the end, the closing IEND chunk takes 12 bytes and the checksum of the data
    // chunk 4, so 20 back falls in the last four bytes of the compressed data.
    corrupt[corrupt.size() - 20] ^= 0x5A;  // inside the image data: CRC and inflate fail
    std::vector<uint8_t> rgb(8 * 8 * 3, 128);
    const std::vector<uint8_t> jpeg = fixtures::encodeJPEG(8, 8, 3, rgb);

    // The size cases sit just past round numbers: 8193 is 8192 + 1, and 8192 x 2049 is 16,785,408
    // pixels, one row more than 2^24.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not an image", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"png cut short", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png damaged", corrupt},
        {"png without data", fixtures::pngHeaderOnly(2, 2)},
        {"png wider than the bound", fixtures::pngHeaderOnly(8193, 1)},
        {"png with too many pixels", fixtures::pngHeaderOnly(8192, 2049)},
        {"png of width 0", fixtures::pngHeaderOnly(0, 1)},
        {"jpeg header cut", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Both ways in must agree, the CGImage function and UIImage through NSData. In the empty
        // case the vector's pointer may be null, so a null pointer with length 0 must be accepted
        // as input.
        EXPECT_EQ(decode(bytes), nullptr);
        EXPECT_EQ(UIImage::imageWithData(NSData::dataWithBytes(bytes.data(), bytes.size())), nullptr);
    }
    EXPECT_EQ(UIImage::imageWithContentsOfFile(fixturePath("textures/no-such-image.png")), nullptr);
}

// The sizes need more than one byte in a direction, 300 = 0x012C and 260 = 0x0104, and no picture
// is square, so a lost high byte or swapped width and height shows.
TEST(ImageDecoding, SizeIsReadFromTheFirstBytesAlone) {
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(300, 7, std::vector<uint8_t>(300 * 7 * 4, 9));
    std::vector<uint8_t> jpeg = fixtures::encodeJPEG(33, 260, 3, std::vector<uint8_t>(33 * 260 * 3, 200));
    // Metadata before the frame header: an application segment of 1000 bytes.
    std::vector<uint8_t> segment = {0xFF, 0xE5, 0x03, 0xE8};
    // The length field 0x03E8 = 1000 counts its own two bytes but not the two of the marker, so
    // the whole segment is 1002 bytes.
    segment.resize(1002, 0x41);
    // Goes in right after the two-byte start marker and so fills bytes 2 to 1003. The decode that
    // follows proves that the file is still a valid JPEG.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    ASSERT_NE(Ref<CGImage>::adopt(CGImageCreateWithImageData(jpeg.data(), jpeg.size())), nullptr);

    struct Case {
        const char* name;
        const std::vector<uint8_t>& data;
        size_t head;  // bytes given
        bool found;
        size_t width, height;
    };
    // A PNG gives its size in the first 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then 4 each for width and height. With 23 the height lacks its last byte. The first
    // 1000 bytes of the JPEG end inside the inserted segment, before the frame header is reached.
    const Case cases[] = {
        {"png", png, 24, true, 300, 7},
        {"png cut short", png, 23, false, 0, 0},
        {"jpeg", jpeg, jpeg.size(), true, 33, 260},
        {"jpeg cut before its frame", jpeg, 1000, false, 0, 0},
        {"neither", png, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to 0 before the call, so the failing cases also show that a failed read leaves no
        // partial size behind.
        size_t width = 0, height = 0;
        EXPECT_EQ(CGImageSizeFromData(c.data.data(), c.head, &width, &height), c.found);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    const uint8_t text[] = "GIF89a, not an image we read";
    size_t width = 0, height = 0;
    EXPECT_FALSE(CGImageSizeFromData(text, sizeof text, &width, &height));
}

TEST(BitmapContext, DrawsImagesPremultipliedIntoTheTopRowsOfTheBuffer) {
    // A 3 × 2 straight-alpha image: top row (1, 2, 254, 128) three times, bottom row opaque grey.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 3; ++i) rgba.insert(rgba.end(), {1, 2, 254, 128});
    for (int i = 0; i < 3; ++i) rgba.insert(rgba.end(), {60, 60, 60, 255});
    Ref<CGImage> image = Ref<CGImage>::adopt(
        CGImageCreateWithRGBA(3, 2, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    ASSERT_NE(image, nullptr);

    // The filler 0xEE would show up in any byte that clearing or drawing failed to reach.
    std::vector<uint8_t> buffer(4 * 4 * 4, 0xEE);
    CGContextRef context = CGBitmapContextCreate(buffer.data(), 4, 4, 8, 16, CGColorSpace::deviceRGB(),
                                                 kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    ASSERT_NE(context, nullptr);
    CGContextClearRect(context, CGRectMake(0, 0, 4, 4));
    // The context's y axis points up, so an image drawn at the origin would land in the buffer's
    // last two rows. Moving up by 4 - 2 = 2 puts it in rows 0 and 1.
    CGContextTranslateCTM(context, 0, 4 - 2);
    CGContextDrawImage(context, CGRectMake(0, 0, 3, 2), image);
    // The buffer belongs to the test and outlives the context, so it can be read after the
    // release.
    CGContextRelease(context);

    auto at = [&](int x, int y) {
        const uint8_t* p = &buffer[(y * 4 + x) * 4];
        return ImagePixel{p[0], p[1], p[2], p[3]};
    };
    // (c × a + 127) / 255: 1 and 2 at alpha 128 round to 1, where truncation gives 0.
    EXPECT_EQ(at(0, 0), (ImagePixel{1, 1, 127, 128}));
    // Blue comes to (254 * 128 + 127) / 255 = 32639 / 255, cut to 127.
    EXPECT_EQ(at(2, 0), (ImagePixel{1, 1, 127, 128}));
    EXPECT_EQ(at(1, 1), (ImagePixel{60, 60, 60, 255}));
    EXPECT_EQ(at(3, 0), (ImagePixel{0, 0, 0, 0}));  // cleared, right of the image
    EXPECT_EQ(at(0, 2), (ImagePixel{0, 0, 0, 0}));  // cleared, below it

    // An alpha-only buffer keeps the coverage; an opaque (skip-last) buffer writes 255.
    std::vector<uint8_t> alpha(3 * 2, 0);
    // One byte a pixel, so a row is 3 bytes, and no colour space is given. The image fills the
    // whole height here and needs no translation.
    CGContextRef mask = CGBitmapContextCreate(alpha.data(), 3, 2, 8, 3, nullptr, kCGImageAlphaOnly);
    ASSERT_NE(mask, nullptr);
    CGContextDrawImage(mask, CGRectMake(0, 0, 3, 2), image);
    CGContextRelease(mask);
    EXPECT_EQ(alpha, (std::vector<uint8_t>{128, 128, 128, 255, 255, 255}));

    // Four pixels of four bytes need 16 bytes a row; 15 is refused instead of letting rows
    // overlap.
    EXPECT_EQ(CGBitmapContextCreate(buffer.data(), 4, 4, 8, 15, CGColorSpace::deviceRGB(),
                                    kCGImageAlphaPremultipliedLast),
              nullptr);  // rows too short
    // Here the row length fits, and it is the pixel format, straight alpha in first place, that is
    // refused.
    EXPECT_EQ(CGBitmapContextCreate(buffer.data(), 4, 4, 8, 16, CGColorSpace::deviceRGB(), kCGImageAlphaFirst),
              nullptr);
}

TEST(ImageEncoding, PNGRepresentationRoundTripsWithStraightAlpha) {
    const std::vector<uint8_t> straight = {255, 0, 0, 128, 10, 20, 30, 255};
    Ref<CGImage> image = Ref<CGImage>::adopt(
        CGImageCreateWithRGBA(2, 1, straight.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    NSData* png = UIImagePNGRepresentation(UIImage::imageWithCGImage(image));
    ASSERT_NE(png, nullptr);
    UIImage* back = UIImage::imageWithData(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), CGSizeMake(2, 1));
    // The file carries straight alpha, so red stays 255 at alpha 128 and is not darkened to 128 on
    // the way.
    EXPECT_EQ(back->CGImage()->alphaInfo(), kCGImageAlphaLast);
    EXPECT_EQ(pixelOf(back->CGImage(), 0, 0), (ImagePixel{255, 0, 0, 128}));
    EXPECT_EQ(pixelOf(back->CGImage(), 1, 0), (ImagePixel{10, 20, 30, 255}));

    // Premultiplied pixels are written straight.
    const std::vector<uint8_t> premultiplied = {64, 0, 0, 128};
    Ref<CGImage> pre = Ref<CGImage>::adopt(
        CGImageCreateWithRGBA(1, 1, premultiplied.data(), kCGImageAlphaPremultipliedLast, CGColorSpace::deviceRGB()));
    UIImage* pre2 = UIImage::imageWithData(UIImagePNGRepresentation(UIImage::imageWithCGImage(pre)));
    ASSERT_NE(pre2, nullptr);
    // Red 64 at alpha 128 is divided by the alpha again: 64 * 255 / 128 = 127.5, rounded to 128.
    EXPECT_EQ(pixelOf(pre2->CGImage(), 0, 0), (ImagePixel{128, 0, 0, 128}));
}

TEST(ImageFiles, UIImageReadsFilesByContentNotName) {
    ScratchDir dir;
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(1, 1, {1, 2, 3, 4});
    // Asserted, so that a failed write is not mistaken for a failed decode. The low alpha is a
    // strict check: premultiplied by 4 / 255, the colours 1, 2 and 3 would all become 0 and could
    // not be recovered.
    ASSERT_TRUE(fixtures::writeFile(dir.file("really-a-png.jpg"), png));
    UIImage* image = UIImage::imageWithContentsOfFile(dir.file("really-a-png.jpg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelOf(image->CGImage(), 0, 0), (ImagePixel{1, 2, 3, 4}));
}
