// Sprite-sheet packing and its frame list.
#include <gtest/gtest.h>

#include "SheetPacker.h"

using namespace birdtools;

namespace {

// Each frame is one opaque grey, so a single pixel read from the page can tell which frame lies
// there.
SheetFrame frame(const std::string& name, int w, int h, uint8_t shade) {
    return {name, RgbaImage(w, h, Rgb{shade, shade, shade}, 255)};
}

}  // namespace

TEST(SheetPacker, FramesLandApartOnTheSmallestPowerOfTwoPageWithTheirPixels) {
    // One tall, one wide and twelve small frames cover 2000 + 1080 + 12 * 255 = 6140 pixels,
    // against 16384 on a 128 by 128 page.
    std::vector<SheetFrame> frames = {frame("tall.png", 20, 100, 10), frame("wide.png", 90, 12, 20)};
    for (int i = 0; i < 12; ++i) {
        const std::string name = std::string("f").append(std::to_string(i)).append(".png");
        frames.push_back(frame(name, 17, 15, uint8_t(30 + i)));
    }
    RgbaImage page;
    std::string error;
    ASSERT_TRUE(packSheet(frames, SheetOptions{}, page, &error)) << error;
    // A power of two has a single bit set, so clearing its lowest bit leaves 0: 64 & 63 is 0, but
    // 96 & 95 is 64.
    EXPECT_EQ(page.width & (page.width - 1), 0);
    EXPECT_EQ(page.height & (page.height - 1), 0);
    EXPECT_LE(page.width * page.height, 128 * 128);  // 5700 pixels of frames fit a small page
    for (size_t a = 0; a < frames.size(); ++a) {
        // packSheet has written each frame's place into its x and y, which the checks below
        // compare with the page.
        const SheetFrame& f = frames[a];
        ASSERT_LE(f.x + f.image.width, page.width);
        ASSERT_LE(f.y + f.image.height, page.height);
        // The frame's pixels are on the page where the list says.
        EXPECT_EQ(page.at(f.x, f.y)[0], f.image.at(0, 0)[0]) << f.name;
        // Checking the opposite corner as well catches a frame that was cut short or partly
        // covered by another.
        EXPECT_EQ(page.at(f.x + f.image.width - 1, f.y + f.image.height - 1)[0], f.image.at(0, 0)[0]) << f.name;
        for (size_t b = 0; b < a; ++b) {  // at least the spacing between any two
            const SheetFrame& g = frames[b];
            // Being clear on one side is enough. A 17-pixel-wide frame at x = 0 leaves x = 19 as
            // the first free column for a neighbour on its right.
            bool apart = f.x >= g.x + g.image.width + 2 || g.x >= f.x + f.image.width + 2 ||
                         f.y >= g.y + g.image.height + 2 || g.y >= f.y + f.image.height + 2;
            EXPECT_TRUE(apart) << f.name << " and " << g.name;
        }
    }
    // The same frames in another order give the same page.
    std::vector<SheetFrame> reversed(frames.rbegin(), frames.rend());
    RgbaImage again;
    ASSERT_TRUE(packSheet(reversed, SheetOptions{}, again, &error));
    EXPECT_EQ(again.pixels, page.pixels);
}

TEST(SheetPacker, RefusesWhatCannotBePacked) {
    std::string error;
    RgbaImage page;
    std::vector<SheetFrame> none;
    EXPECT_FALSE(packSheet(none, SheetOptions{}, page, &error));
    // The shades differ, so it is the shared name alone that must cause the refusal: names are the
    // keys of the frame list.
    std::vector<SheetFrame> twice = {frame("a.png", 4, 4, 1), frame("a.png", 4, 4, 2)};
    EXPECT_FALSE(packSheet(twice, SheetOptions{}, page, &error));
    EXPECT_NE(error.find("twice"), std::string::npos);
    std::vector<SheetFrame> big = {frame("big.png", 300, 10, 1)};
    // A frame 300 pixels wide cannot fit within a side of 256.
    EXPECT_FALSE(packSheet(big, SheetOptions{2, 256}, page, &error));
    RgbaImage part;
    // The cut would end at column 5 + 6 = 11 of 10, although its rows fit.
    EXPECT_FALSE(cropImage(RgbaImage(10, 10), 5, 5, 6, 2, part, &error));
    ASSERT_TRUE(cropImage(RgbaImage(10, 10, Rgb{7, 7, 7}, 255), 2, 3, 4, 5, part, &error));
    EXPECT_EQ(part.width, 4);
    EXPECT_EQ(part.height, 5);
}

TEST(SheetPacker, FrameListNamesEveryFrameAndThePage) {
    std::vector<SheetFrame> frames = {frame("b.png", 3, 4, 1), frame("a.png", 5, 6, 1)};
    // Only the first frame is given a place, since formatSheetPlist takes positions as they stand
    // and does no packing.
    frames[0].x = 7;
    frames[0].y = 9;
    std::string plist = formatSheetPlist(frames, 16, 32, "sheet.png");
    EXPECT_NE(plist.find("<key>a.png</key>"), std::string::npos);
    // The frames were passed with "b.png" first, so this order has to come from the formatter.
    EXPECT_LT(plist.find("<key>a.png</key>"), plist.find("<key>b.png</key>"));  // sorted by name
    // The rectangle is written as position, then size, and the unequal numbers would expose a
    // swap.
    EXPECT_NE(plist.find("<string>{{7,9},{3,4}}</string>"), std::string::npos);
    EXPECT_NE(plist.find("<string>{3,4}</string>"), std::string::npos);
    EXPECT_NE(plist.find("<integer>2</integer>"), std::string::npos);
    EXPECT_NE(plist.find("<string>{16,32}</string>"), std::string::npos);
    EXPECT_NE(plist.find("<string>sheet.png</string>"), std::string::npos);
}
