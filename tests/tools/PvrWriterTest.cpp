// Uncompressed PVR files: the header the engine reads and the pixel data.
#include <gtest/gtest.h>

#include "PvrWriter.h"

using namespace birdtools;

namespace {

// Reads four bytes as a little-endian number; the caller must make sure that at + 3 is inside the
// buffer. The top byte is widened first because shifting it by 24 as a signed int could overflow.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(PvrWriter, HeaderAndPixelsOfBothFormats) {
    // The sides differ so that swapped width and height would show in the header.
    RgbaImage image(8, 4, Rgb{255, 0, 0}, 255);
    uint8_t* p = image.at(1, 0);
    p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 128;
    struct Case {
        PvrFormat format;
        uint32_t type, bpp, alphaMask;
    };
    for (const Case& c : {Case{PvrFormat::Rgba8888, 0x12, 32, 0xFF000000}, Case{PvrFormat::Rgb565, 0x13, 16, 0}}) {
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(encodePvr(image, c.format, out, &error)) << error;
        // The 32 pixels take 128 bytes at 32 bits and 64 bytes at 16 bits, giving files of 180 and
        // 116 bytes.
        ASSERT_EQ(out.size(), 52u + 8 * 4 * c.bpp / 8);
        EXPECT_EQ(word(out, 0), 52u);
        EXPECT_EQ(word(out, 4), 4u);  // height, then width
        EXPECT_EQ(word(out, 8), 8u);
        EXPECT_EQ(word(out, 16) & 0xFF, c.type);
        EXPECT_EQ(word(out, 20), out.size() - 52);
        EXPECT_EQ(word(out, 24), c.bpp);
        EXPECT_EQ(word(out, 40), c.alphaMask);
        EXPECT_EQ(word(out, 44), 0x21525650u);
        if (c.format == PvrFormat::Rgba8888) {
            // Bytes are stored red, green, blue, alpha, so alpha is the top byte of the
            // little-endian word.
            EXPECT_EQ(word(out, 52), 0xFF0000FFu);      // red, opaque
            EXPECT_EQ(word(out, 56), 0x8000FF00u);      // green at half alpha
        } else {
            uint16_t red = uint16_t(out[52] | out[53] << 8), green = uint16_t(out[54] | out[55] << 8);
            EXPECT_EQ(red, 0xF800);  // full channels survive the dither
            // This format has no alpha bits, so the half-transparent green is stored at full
            // strength.
            EXPECT_EQ(green, 0x07E0);
        }
    }
}

TEST(PvrWriter, GreysDitherToTheirMeanAndSidesMustBePowersOfTwo) {
    RgbaImage grey(16, 16, Rgb{100, 100, 100}, 255);
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(encodePvr(grey, PvrFormat::Rgb565, out, &error));
    double sum = 0;
    // Takes the top five bits, the red level from 0 to 31, and scales it back to 0 to 255. Grey
    // 100 lies between level 12 (about 98.7) and level 13 (about 106.9).
    for (size_t i = 52; i < out.size(); i += 2) sum += ((out[i] | out[i + 1] << 8) >> 11) * 255.0 / 31;
    EXPECT_NEAR(sum / 256, 100, 1.5);

    EXPECT_FALSE(encodePvr(RgbaImage(12, 16), PvrFormat::Rgb565, out, &error));
    EXPECT_NE(error.find("powers of two"), std::string::npos);
}
