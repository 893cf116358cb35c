// PNG writing: round trips, carries nothing but pixels, and fails cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "FntReader.h"
#include "RgbaImage.h"
#include "TestPaths.h"

using namespace birdtools;

namespace {

// Lists the chunk types in file order, starting after the 8-byte PNG signature. The loop needs a
// full length and type field, so a shorter tail is ignored.
std::vector<std::string> chunkNames(const std::vector<uint8_t>& png) {
    std::vector<std::string> names;
    size_t at = 8;
    while (at + 8 <= png.size()) {
        uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) | (uint32_t(png[at + 2]) << 8) | png[at + 3];
        names.emplace_back(png.begin() + static_cast<ptrdiff_t>(at + 4), png.begin() + static_cast<ptrdiff_t>(at + 8));
        // The stored length covers the data alone; 12 adds the length, type and checksum fields. A
        // 13-byte header chunk at 8 therefore puts the next one at 33.
        at += 12 + length;
    }
    return names;
}

}  // namespace

TEST(RgbaImage, PngRoundTripWithPixelsOnly) {
    ScratchDir dir;
    RgbaImage image(5, 3, Rgb{1, 2, 3}, 4);
    // Changes one channel per pixel, cycling through all four, so mixed-up channels, rows or alpha
    // would show. The largest value is 17 * 14 = 238, which still fits a byte.
    for (int i = 0; i < 15; ++i) image.at(i % 5, i / 5)[i % 4] = static_cast<uint8_t>(17 * i);
    std::string error;
    ASSERT_TRUE(writePng(dir.file("a.png"), image, &error)) << error;
    RgbaImage back;
    ASSERT_TRUE(readPng(dir.file("a.png"), back, &error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);

    std::string bytes = readWholeFile(dir.file("a.png"));
    std::vector<uint8_t> png(bytes.begin(), bytes.end());
    std::vector<std::string> names = chunkNames(png);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "IHDR");
    EXPECT_EQ(names.back(), "IEND");
    for (size_t i = 1; i + 1 < names.size(); ++i) EXPECT_EQ(names[i], "IDAT") << "no time, text or other chunks";
}

TEST(RgbaImage, FailuresLeaveNoFile) {
    ScratchDir dir;
    std::string error;
    // The "none" folder is not created here, so opening the file for writing has to fail.
    EXPECT_FALSE(writePng(dir.file("none/a.png"), RgbaImage(2, 2), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    // An image without pixels has to be refused without leaving an empty file behind.
    EXPECT_FALSE(writePng(dir.file("empty.png"), RgbaImage(), &error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.png")));

    // These 9 bytes are the text without its terminator. The file exists, so reading fails on its
    // content, unlike the missing file below.
    ASSERT_TRUE(writeFileBytes(dir.file("not.png"), "not a png", 9, &error));
    RgbaImage image;
    EXPECT_FALSE(readPng(dir.file("not.png"), image, &error));
    EXPECT_FALSE(readPng(dir.file("missing.png"), image, &error));
}
