// The character-map generator and the frame-rate counter's images.
#include <gtest/gtest.h>

#include "CharMap.h"
#include "ReferenceFace.h"
#include "RgbaImage.h"
#include "TestPaths.h"

using namespace birdtools;

namespace {

struct Ink {
    bool any = false;
    int top = 0, bottom = 0;  // first and last inked rows, cell-relative
    bool white = false, dark = false;
    bool inMargin = false;
};

Ink inkOfCell(const RgbaImage& image, int cellX, int cellY, int w, int h, int margin) {
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = image.at(cellX + x, cellY + y);
            if (p[3] == 0) continue;
            if (!ink.any) ink.top = y;
            ink.any = true;
            ink.bottom = y;
            if (p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255) ink.white = true;
            if (p[3] == 255 && p[0] < 64 && p[1] < 64 && p[2] < 64) ink.dark = true;
            if (x < margin || y < margin || x >= w - margin || y >= h - margin) ink.inMargin = true;
        }
    return ink;
}

// A character map of the bundle with its cell layout.
struct BundleMap {
    const char* file;
    int cellWidth, cellHeight, margin;
};

RgbaImage readBundleImage(const char* file) {
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(readPng(std::string(BIRD_SOURCE_DIR) + "/resources/" + file, image, &error)) << error;
    return image;
}

bool cellsEqual(const RgbaImage& image, int a, int b, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                if (image.at(a * w + x, y)[k] != image.at(b * w + x, y)[k]) return false;
    return true;
}

}  // namespace

// The engine's frame-rate label cuts "fps_images.png" into 16 by 24 cells from '.'
// and shows the point and the digits; the "-hd" image has the same cells at twice the size.
TEST(CharMap, FrameRateImagesShowThePointAndEveryDigit) {
    for (const BundleMap& c : {BundleMap{"fps_images.png", 16, 24, 1}, BundleMap{"fps_images-hd.png", 32, 48, 2}}) {
        SCOPED_TRACE(c.file);
        const RgbaImage image = readBundleImage(c.file);
        ASSERT_EQ(image.width, 12 * c.cellWidth);  // '.', '/', '0' to '9'
        ASSERT_EQ(image.height, c.cellHeight);
        std::vector<Ink> cells;
        for (int i = 0; i < 12; ++i) cells.push_back(inkOfCell(image, i * c.cellWidth, 0, c.cellWidth, c.cellHeight, c.margin));
        for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
            SCOPED_TRACE(static_cast<char>('.' + i));
            EXPECT_TRUE(cells[i].any);
            // White on a dark outline, so it reads on any background.
            EXPECT_TRUE(cells[i].white);
            EXPECT_TRUE(cells[i].dark);
            EXPECT_FALSE(cells[i].inMargin) << "ink would bleed into the next cell";
            // One baseline: the point and every digit end on the same row.
            EXPECT_EQ(cells[i].bottom, cells[0].bottom);
        }
        for (int a = 2; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b) EXPECT_FALSE(cellsEqual(image, a, b, c.cellWidth, c.cellHeight)) << a << " " << b;
    }
}

// The run's distance label cuts "charmap.png" into 10 by 19 cells from '!' and
// shows only digits: they are sized for the cells, the wide signs before them
// are drawn smaller inside theirs.
TEST(CharMap, DistanceDigitsFillTheirCells) {
    for (const BundleMap& c : {BundleMap{"charmap.png", 10, 19, 1}, BundleMap{"charmap-hd.png", 20, 38, 2}}) {
        SCOPED_TRACE(c.file);
        const RgbaImage image = readBundleImage(c.file);
        ASSERT_EQ(image.width, 26 * c.cellWidth);  // '!' to ':'
        for (int i = 0; i < 26; ++i) {
            SCOPED_TRACE(static_cast<char>('!' + i));
            Ink ink = inkOfCell(image, i * c.cellWidth, 0, c.cellWidth, c.cellHeight, c.margin);
            EXPECT_FALSE(ink.inMargin) << "ink would bleed into the next cell";
            if (i < 15 || i > 24) continue;
            EXPECT_TRUE(ink.any);
            // Readable on the phone: a digit stands at least 60 % of its cell.
            EXPECT_GE((ink.bottom - ink.top + 1) * 10, c.cellHeight * 6) << ink.top << ".." << ink.bottom;
        }
    }
}

// Only the fit set chooses the size; a wider character outside it is drawn
// smaller rather than making every character small.
TEST(CharMap, FitSetChoosesTheSizeAndTheRestShrink) {
    CharMapOptions options;
    options.fontPath = kSansBoldFont;
    options.cellWidth = 12;
    options.cellHeight = 20;
    options.first = '%';
    options.count = 12;  // '%' to '0'
    options.style.outline = 1;
    RgbaImage all, digits;
    std::string error;
    int sizeAll = 0, sizeDigits = 0;
    ASSERT_TRUE(generateCharMap(options, all, &error, &sizeAll)) << error;
    options.fit.assign(1, U'0');
    ASSERT_TRUE(generateCharMap(options, digits, &error, &sizeDigits)) << error;
    EXPECT_GT(sizeDigits, sizeAll);
    for (int i = 0; i < 12; ++i) {
        Ink ink = inkOfCell(digits, i * 12, 0, 12, 20, 1);
        EXPECT_TRUE(ink.any) << static_cast<char>('%' + i);
        EXPECT_FALSE(ink.inMargin) << static_cast<char>('%' + i);
    }
    // Narrowed characters stand taller in the same cells.
    CharMapOptions narrow = options;
    narrow.widthScale = 0.7;
    int sizeNarrow = 0;
    ASSERT_TRUE(generateCharMap(narrow, digits, &error, &sizeNarrow)) << error;
    EXPECT_GT(sizeNarrow, sizeDigits);
    // A size given by hand is still checked against the fit set alone.
    options.size = sizeDigits + 3;
    EXPECT_FALSE(generateCharMap(options, digits, &error));
}

TEST(CharMap, RowsOfCellsInCodeOrder) {
    CharMapOptions options;
    options.fontPath = kSansFont;
    options.cellWidth = 20;
    options.cellHeight = 28;
    options.first = 'A';
    options.count = 7;
    options.columns = 3;
    options.size = 18;
    RgbaImage image;
    std::string error;
    int used = 0;
    ASSERT_TRUE(generateCharMap(options, image, &error, &used)) << error;
    EXPECT_EQ(used, 18);
    ASSERT_EQ(image.width, 60);
    ASSERT_EQ(image.height, 84);
    // Cells 0 to 6 hold 'A' to 'G'; the two cells after the last stay empty.
    for (int i = 0; i < 9; ++i) {
        Ink ink = inkOfCell(image, (i % 3) * 20, (i / 3) * 28, 20, 28, 1);
        EXPECT_EQ(ink.any, i < 7) << i;
        EXPECT_FALSE(ink.inMargin) << i;
    }
    // 'C' (cell 2) is drawn where a separate one-cell map of 'C' draws it.
    CharMapOptions single = options;
    single.first = 'C';
    single.count = 1;
    single.columns = 0;
    RgbaImage alone;
    ASSERT_TRUE(generateCharMap(single, alone, &error)) << error;
    bool same = true;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 20; ++x)
            same &= std::equal(alone.at(x, y), alone.at(x, y) + 4, image.at(40 + x, y));
    EXPECT_TRUE(same);
}

TEST(CharMap, ChoosesTheLargestSizeThatFits) {
    CharMapOptions options;
    options.fontPath = kSansBoldFont;
    options.cellWidth = 16;
    options.cellHeight = 24;
    options.first = '0';
    options.count = 10;
    options.style.outline = 1;
    RgbaImage image;
    std::string error;
    int chosen = 0;
    ASSERT_TRUE(generateCharMap(options, image, &error, &chosen)) << error;
    EXPECT_GT(chosen, 10);
    options.size = chosen;
    EXPECT_TRUE(generateCharMap(options, image, &error));
    options.size = chosen + 3;
    EXPECT_FALSE(generateCharMap(options, image, &error));
    EXPECT_NE(error.find("do not fit"), std::string::npos) << error;
}

TEST(CharMap, RefusesBadLayouts) {
    struct Case {
        const char* what;
        int cellWidth, cellHeight;
        uint32_t first;
        int count, margin;
        const char* message;
    };
    const Case cases[] = {
        {"no cells", 16, 24, '0', 0, 1, "must be positive"},
        {"no room", 2, 24, '0', 1, 1, "no room"},
        {"past a byte", 16, 24, 250, 10, 1, "at most 255"},
        {"too wide", 32, 24, 0, 200, 1, "larger than 4096"},
        {"no glyph", 16, 24, 1, 1, 1, "no glyph"},
    };
    for (const Case& c : cases) {
        CharMapOptions options;
        options.fontPath = kSansFont;
        options.cellWidth = c.cellWidth;
        options.cellHeight = c.cellHeight;
        options.first = c.first;
        options.count = c.count;
        options.margin = c.margin;
        RgbaImage image;
        std::string error;
        EXPECT_FALSE(generateCharMap(options, image, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(CharMap, SameInputGivesSameBytes) {
    CharMapOptions options;
    options.fontPath = kSansBoldFont;
    options.cellWidth = 16;
    options.cellHeight = 24;
    options.first = '.';
    options.count = 12;
    options.style.outline = 1;
    std::vector<uint8_t> bytes[2];
    for (auto& b : bytes) {
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(generateCharMap(options, image, &error)) << error;
        ASSERT_TRUE(encodePng(image, b, &error)) << error;
    }
    EXPECT_EQ(bytes[0], bytes[1]);
}
