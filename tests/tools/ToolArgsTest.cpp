// Command-line values of the tools.
#include <gtest/gtest.h>

#include "ToolArgs.h"

using namespace birdtools;

// Feeds the argument parsers well-formed and malformed text, and reads an output value only where
// the parser is expected to succeed.
TEST(ToolArgs, Characters) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t code;
    };
    // One character stands for itself, so "0" gives 48, while longer text such as "46" is read as
    // a number. UTF-8 bytes C3 A9 decode to 0xE9, C3 alone is incomplete, and 0x110000 is one past
    // the last Unicode code point.
    const Case cases[] = {
        {".", true, 46},      {"0", true, '0'},      {"46", true, 46},  {"0x2E", true, 46},
        {"\xC3\xA9", true, 0xE9}, {"\xE2\x82\xAC", true, 0x20AC}, {"", false, 0}, {"-1", false, 0},
        {"4x", false, 0},     {"0x110000", false, 0}, {"\xC3", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t code = 0;
        EXPECT_EQ(parseCharacter(c.text, code), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

TEST(ToolArgs, SizesNumbersAndColours) {
    int w = 0, h = 0;
    EXPECT_TRUE(parseCellSize("16x24", w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 24);
    for (const char* bad : {"16x", "x24", "0x24", "16x-2", "16*24", "16x24x2"}) EXPECT_FALSE(parseCellSize(bad, w, h)) << bad;

    int i = 0;
    EXPECT_TRUE(parseInt("-3", i));
    EXPECT_EQ(i, -3);
    for (const char* bad : {"", "3px", "99999999999"}) EXPECT_FALSE(parseInt(bad, i)) << bad;
    double d = 0;
    EXPECT_TRUE(parseNumber("1.5", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(parseNumber("inf", d));

    Rgb rgb;
    EXPECT_TRUE(parseColour("#102030", rgb));
    EXPECT_EQ(rgb, (Rgb{0x10, 0x20, 0x30}));
    // "-10203" is six characters long, so a length check alone would let it through.
    for (const char* bad : {"10203", "1020304", "zz2030", "-10203"}) EXPECT_FALSE(parseColour(bad, rgb)) << bad;
}
