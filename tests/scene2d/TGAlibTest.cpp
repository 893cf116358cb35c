/*
 * Checks the TGA loader by building small files byte by byte, loading them and comparing the
 * status, the dimensions and the decoded pixels. A header with defaults is serialised in front of
 * a payload, written to a scratch file, loaded, and copied into a plain value so the loader's
 * object can be destroyed at once. Two tables drive this path, one for images that must decode and
 * one for files that must be refused with a given status. A last test loads from an open stream
 * instead of a path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSFileIO.h"
#include "Support/TGAlib.h"
#include "TestPaths.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The defaults describe an uncompressed 1 × 1 image of 24 bits, so a case names only the fields it
// changes.
struct Header {
    uint8_t type = 2;
    int width = 1;
    int height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
};

// The payload must follow file order: ID field, colour map, then pixels or packets. Its length is
// not checked against the header, which lets the refusal cases build truncated files.
Bytes tgaLibBytes(const Header& h, const Bytes& afterHeader) {
    // The header is 18 bytes with 16-bit fields low byte first: width 0x7FFF becomes FF 7F. Height
    // 0x8000 becomes 00 80, which is -32768 when read as a signed 16-bit value.
    Bytes b = {h.idLength,
               h.colorMapType,
               h.type,
               0,
               0,
               uint8_t(h.colorMapLength),
               uint8_t(h.colorMapLength >> 8),
               h.colorMapEntryBits,
               0,
               0,
               0,
               0,
               uint8_t(h.width),
               uint8_t(h.width >> 8),
               uint8_t(h.height),
               uint8_t(h.height >> 8),
               h.depth,
               h.descriptor};
    for (uint8_t byte : afterHeader) b.push_back(byte);  // (insert trips a g++ bounds false positive)
    return b;
}

struct Loaded {
    // Status and flipped start at -1, so a load that returned no object can't pass for a result.
    int status = -1;
    int width = 0, height = 0, depth = 0, flipped = -1;
    Bytes pixels;
};

Loaded load(const Bytes& file) {
    ScratchDir dir;
    EXPECT_TRUE(NSWriteFile(dir.file("t.tga"), file.data(), file.size()));
    sImageTGA* info = tgaLoad(dir.file("t.tga").c_str());
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value;
    // the null case then leaves early below.
    EXPECT_NE(info, nullptr);
    Loaded l;
    if (!info) return l;
    l.status = info->status;
    l.width = info->width;
    l.height = info->height;
    l.depth = info->pixelDepth;
    l.flipped = info->flipped;
    // Pixels are copied only on success, and before the destroy. A 2 × 1 image of 24 bits gives 3
    // * 2 * 1 = 6 bytes.
    if (info->status == TGA_OK) l.pixels.assign(info->imageData, info->imageData + size_t(l.depth / 8) * l.width * l.height);
    tgaDestroy(info);
    return l;
}

}  // namespace

// In the RLE cases the low seven bits of a packet byte plus one give its pixel count: 0x82 repeats
// one pixel three times and 0x01 precedes two literal pixels, together the width of 5.
TEST(TGAlib, LoadsPixelsOfEachSupportedType) {
    struct Case {
        const char* name;
        Header header;
        Bytes data;
        Bytes pixels;
    } cases[] = {
        {"24-bit true colour: BGR to RGB", {.type = 2, .width = 2, .height = 1, .depth = 24},
         {0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C}, {0x03, 0x02, 0x01, 0x0C, 0x0B, 0x0A}},
        {"32-bit keeps alpha in place", {.type = 2, .depth = 32}, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"16-bit is not swapped", {.type = 2, .depth = 16}, {1, 2}, {1, 2}},
        {"8-bit grey is not swapped", {.type = 3, .width = 3, .depth = 8}, {1, 2, 3}, {1, 2, 3}},
        {"run packet 0x82 gives three pixels, raw packet 0x01 two",
         {.type = 10, .width = 5, .height = 1, .depth = 24},
         {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9},
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"runs cross rows", {.type = 10, .width = 2, .height = 2, .depth = 8}, {0x83, 9}, {9, 9, 9, 9}},
        {"ID field skipped", {.type = 3, .width = 2, .depth = 8, .idLength = 4}, {'n', 'a', 'm', 'e', 7, 8}, {7, 8}},
        {"colour map of a true-colour file skipped",
         {.type = 2, .depth = 24, .idLength = 1, .colorMapType = 1, .colorMapLength = 2, .colorMapEntryBits = 24},
         {'i', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3}, {3, 2, 1}},
        {"descriptor 0x20 reverses rows; odd height keeps the middle",
         {.type = 3, .width = 2, .height = 3, .depth = 8, .descriptor = 0x20}, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        {"flip after RLE", {.type = 10, .width = 1, .height = 2, .depth = 8, .descriptor = 0x20}, {0x01, 1, 2}, {2, 1}},
        {"no flip without the bit", {.type = 3, .width = 1, .height = 2, .depth = 8, .descriptor = 0x08}, {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(tgaLibBytes(c.header, c.data));
        // Ends the whole test at the first failed load, before its missing pixels are compared.
        ASSERT_EQ(l.status, TGA_OK);
        EXPECT_EQ(l.width, c.header.width);
        EXPECT_EQ(l.height, c.header.height);
        // Holds for the 0x20 cases too: their rows are already reversed in the expected pixels.
        EXPECT_EQ(l.flipped, 0);
        EXPECT_EQ(l.pixels, c.pixels);
    }
}

// The truncated cases promise more than they hold: 2 × 2 at 24 bits needs 12 bytes and gets 5, and
// packet 0x81 fills only two of four pixels.
TEST(TGAlib, RefusalsReportTheirStatus) {
    struct Case {
        const char* name;
        Bytes file;
        int status;
    } cases[] = {
        {"colour-mapped", tgaLibBytes({.type = 1, .depth = 8, .colorMapType = 1}, {0}), TGA_ERROR_INDEXED_COLOR},
        {"RLE colour-mapped (type 9)", tgaLibBytes({.type = 9, .depth = 8}, {0}), TGA_ERROR_COMPRESSED_FILE},
        {"no image (type 0)", tgaLibBytes({.type = 0}, {}), TGA_ERROR_COMPRESSED_FILE},
        {"short header", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, TGA_ERROR_READING_FILE},
        {"pixels cut short", tgaLibBytes({.type = 2, .width = 2, .height = 2}, {1, 2, 3, 4, 5}), TGA_ERROR_READING_FILE},
        {"RLE cut in a pixel", tgaLibBytes({.type = 10, .width = 4, .depth = 24}, {0x01, 1, 2, 3, 4}), TGA_ERROR_READING_FILE},
        {"RLE missing a packet", tgaLibBytes({.type = 10, .width = 4, .depth = 8}, {0x81, 1}), TGA_ERROR_READING_FILE},
        {"ID field longer than the file", tgaLibBytes({.type = 3, .depth = 8, .idLength = 200}, {1, 2}),
         TGA_ERROR_READING_FILE},
        {"width 0", tgaLibBytes({.type = 3, .width = 0, .depth = 8}, {1}), TGA_ERROR_READING_FILE},
        {"negative height", tgaLibBytes({.type = 3, .height = 0x8000, .depth = 8}, {1}), TGA_ERROR_READING_FILE},
        {"depth 0", tgaLibBytes({.type = 2, .depth = 0}, {1}), TGA_ERROR_READING_FILE},
        {"depth 12", tgaLibBytes({.type = 2, .depth = 12}, {1, 2}), TGA_ERROR_READING_FILE},
        {"over the size bound", tgaLibBytes({.type = 2, .width = 0x7FFF, .height = 0x7FFF, .depth = 32}, {1}),
         TGA_ERROR_MEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.file).status, c.status);
    }

    // A file that can't be opened still yields an object carrying the status, which the caller
    // must destroy.
    sImageTGA* missing = tgaLoad("/nonexistent/folder/map.tga");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->status, TGA_ERROR_FILE_OPEN);
    tgaDestroy(missing);
    tgaDestroy(nullptr);
}

TEST(TGAlib, StreamsLoadLikeFiles) {
    Bytes file = tgaLibBytes({.type = 2, .depth = 24}, {1, 2, 3});
    // The stream reads from the vector's own storage, so the vector must outlive it.
    FILE* f = fmemopen(file.data(), file.size(), "rb");
    ASSERT_NE(f, nullptr);
    sImageTGA* info = tgaLoadFromStream(f);
    // The caller closes the stream; the pixels are checked afterwards and so must not depend on
    // it.
    std::fclose(f);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->status, TGA_OK);
    EXPECT_EQ(Bytes(info->imageData, info->imageData + 3), (Bytes{3, 2, 1}));
    tgaDestroy(info);
}
