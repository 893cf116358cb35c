// The bitmap-font generator and the committed fonts, read back the way the engine reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BitmapFont.h"
#include "FntReader.h"
#include "ReferenceFace.h"
#include "RgbaImage.h"
#include "TestPaths.h"

using namespace birdtools;

namespace {

// A power of two has a single bit set, which v & (v - 1) clears: 64 & 63 is 0, while 96 & 95 is
// 64. Zero would pass that test too, hence v > 0.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Looks at columns x0 to x0 + w - 1 and rows y0 to y0 + h - 1; an empty or negative size answers
// false.
bool anyAlpha(const RgbaImage& page, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (page.alpha(x, y) != 0) return true;
    return false;
}

// What holds for every font file the engine is given: one page of the stated size
// that exists beside the file, rectangles on the page that do not touch, and no ink
// outside them or in their padding.
void expectSoundFont(const FntFile& fnt, const std::string& dir, int spacing) {
    // A failed ASSERT leaves this function but not the test that called it, which goes on with its
    // own checks.
    ASSERT_TRUE(fnt.sawInfo);
    ASSERT_TRUE(fnt.sawCommon);
    EXPECT_EQ(fnt.pages, 1);
    EXPECT_EQ(fnt.pageId, 0);
    EXPECT_EQ(fnt.declaredChars, fnt.charLines);
    // chars is keyed by code, so a repeated code makes it smaller than the line count: lines for
    // 65, 65 and 66 leave two entries.
    EXPECT_EQ(static_cast<int>(fnt.chars.size()), fnt.charLines) << "a code is defined twice";
    // A negative count stands for a file that declares no kernings, which must then have no
    // kerning lines.
    EXPECT_EQ(fnt.declaredKernings < 0 ? 0 : fnt.declaredKernings, fnt.kerningLines);
    EXPECT_TRUE(isPowerOfTwo(fnt.pageWidth) && fnt.pageWidth <= 2048) << fnt.pageWidth;
    EXPECT_TRUE(isPowerOfTwo(fnt.pageHeight) && fnt.pageHeight <= 2048) << fnt.pageHeight;

    RgbaImage page;
    std::string error;
    ASSERT_TRUE(readPng(dir + "/" + fnt.pageFile, page, &error)) << error;
    // Fatal, because the rectangles and the covered map below are indexed by the page's real size.
    ASSERT_EQ(page.width, fnt.pageWidth);
    ASSERT_EQ(page.height, fnt.pageHeight);

    // One mark per page pixel, set where a character's rectangle lies. It shows overlaps while it
    // is filled and tells the last sweep which pixels belong to nobody.
    std::vector<uint8_t> covered(static_cast<size_t>(page.width) * page.height, 0);
    for (const auto& [id, c] : fnt.chars) {
        ASSERT_LT(id, 2048);
        ASSERT_GE(c.width, 0);
        ASSERT_GE(c.height, 0);
        ASSERT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.width <= page.width && c.y + c.height <= page.height)
            << "char " << id << " lies outside the page";
        // A character without ink, such as the space, claims no pixels and has no padding to look
        // at.
        if (c.width == 0 || c.height == 0) continue;
        // The area inside the padding must hold some ink: the start moves by the left and top
        // padding, and the size shrinks by both sides.
        EXPECT_TRUE(anyAlpha(page, c.x + fnt.paddingLeft, c.y + fnt.paddingTop,
                             c.width - fnt.paddingLeft - fnt.paddingRight, c.height - fnt.paddingTop - fnt.paddingBottom))
            << "char " << id << " has an empty rectangle";
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                uint8_t& mark = covered[static_cast<size_t>(y) * page.width + x];
                ASSERT_EQ(mark, 0) << "char " << id << " overlaps another at " << x << "," << y;
                mark = 1;
            }
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                // With c.x 10, width 12, left padding 4 and right padding 2, columns 10 to 13 and
                // 20 to 21 are padding and 14 to 19 may hold ink.
                bool inPadding = x < c.x + fnt.paddingLeft || x >= c.x + c.width - fnt.paddingRight ||
                                 y < c.y + fnt.paddingTop || y >= c.y + c.height - fnt.paddingBottom;
                if (inPadding) {
                    ASSERT_EQ(page.alpha(x, y), 0) << "ink in the padding of char " << id;
                }
            }
    }
    // The spacing between rectangles: no two are closer than it.
    for (const auto& [a, ca] : fnt.chars)
        for (const auto& [b, cb] : fnt.chars) {
            // a >= b skips a character against itself and the mirrored pair, so two characters are
            // compared once.
            if (a >= b || ca.width == 0 || cb.width == 0 || ca.height == 0 || cb.height == 0) continue;
            // A gap on one axis is enough. With spacing 2, a rectangle at x 0 of width 10 needs
            // its right neighbour to start at 12 or later.
            bool apartX = ca.x + ca.width + spacing <= cb.x || cb.x + cb.width + spacing <= ca.x;
            bool apartY = ca.y + ca.height + spacing <= cb.y || cb.y + cb.height + spacing <= ca.y;
            EXPECT_TRUE(apartX || apartY) << "chars " << a << " and " << b << " are closer than the spacing";
        }
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (!covered[static_cast<size_t>(y) * page.width + x]) {
                ASSERT_EQ(page.alpha(x, y), 0) << "ink outside every rectangle at " << x << "," << y;
            }
}

BitmapFontOptions smallOptions() {
    BitmapFontOptions o;
    o.fontPath = kSansFont;
    o.size = 16;
    std::string error;
    parseCodePoints("32,44-46,65,84,86,87,97,106,111,121", o.codes, &error);  // " ,-.ATVWajoy"
    // Four different values, so that two sides swapped in writing or reading would show.
    o.padding = {1, 2, 3, 4};
    o.spacing = 2;
    return o;
}

}  // namespace

TEST(BitmapFont, SmallSetReadsBackInTheEngineOrder) {
    ScratchDir dir;
    BitmapFont font;
    std::string error;
    BitmapFontOptions options = smallOptions();
    ASSERT_TRUE(generateBitmapFont(options, font, &error)) << error;
    // The path is given without an extension; the writer makes "small.fnt" and "small.png" from
    // it.
    ASSERT_TRUE(writeBitmapFont(font, dir.file("small"), &error)) << error;

    FntFile fnt = parseFnt(readWholeFile(dir.file("small.fnt")));
    // Padding is read as top, right, bottom, left from the tenth value of the info line.
    EXPECT_EQ(fnt.paddingTop, 1);
    EXPECT_EQ(fnt.paddingRight, 2);
    EXPECT_EQ(fnt.paddingBottom, 3);
    EXPECT_EQ(fnt.paddingLeft, 4);
    EXPECT_EQ(fnt.pageFile, "small.png");
    expectSoundFont(fnt, dir.path(), options.spacing);

    // The same face at the same pixel size, asked directly, gives the expected metrics without
    // going through the generator.
    ReferenceFace ref(kSansFont, 16);
    ASSERT_TRUE(ref.ok());
    EXPECT_EQ(fnt.lineHeight, ref.lineHeight());
    std::vector<int> ids;
    for (const auto& [id, c] : fnt.chars) {
        ids.push_back(id);
        // The advance is the face's own: the padding around the rectangle must not be added to it.
        EXPECT_EQ(c.xAdvance, ref.advance(static_cast<unsigned>(id))) << "char " << id;
    }
    // The whole list is compared, so a character left out and one added both fail.
    EXPECT_EQ(ids, (std::vector<int>{32, 44, 45, 46, 65, 84, 86, 87, 97, 106, 111, 121}));
    EXPECT_EQ(fnt.chars[32].width, 0) << "a space has no ink";

    // Vertical placement, with the padding taken off: the engine puts a glyph's top
    // yOffset below the line's top, so capitals start above small letters, the full
    // stop ends on the baseline and 'j' reaches below it.
    auto inkTop = [&](int id) { return fnt.chars[id].yOffset + fnt.paddingTop; };
    // The offset and height include the padding. With yOffset 3, height 14, top padding 1 and
    // bottom padding 3, the ink runs from 3 + 1 = 4 to 3 + 14 - 3 = 14.
    auto inkBottom = [&](int id) { return fnt.chars[id].yOffset + fnt.chars[id].height - fnt.paddingBottom; };
    EXPECT_LT(inkTop('T'), inkTop('o'));
    EXPECT_EQ(inkBottom('.'), inkBottom('T'));
    EXPECT_GT(inkBottom('j'), inkBottom('T'));
    EXPECT_GE(inkTop('T'), 0);
    EXPECT_LE(inkBottom('j'), fnt.lineHeight);
    // The ink sits where FreeType puts it relative to the pen and the baseline.
    for (int id : {'T', 'j', '.', 'y'}) {
        // xOffset leads to the padded rectangle's left edge, so the left padding of 4 is added to
        // reach the ink: an offset of -3 puts it 1 right of the pen.
        EXPECT_EQ(fnt.chars[id].xOffset + fnt.paddingLeft, ref.bitmapLeft(static_cast<unsigned>(id))) << id;
        // bitmapTop counts up from the baseline and yOffset down from the line's top. With an
        // ascender of 15 and a bitmap top of 12, the ink starts 3 below the line's top.
        EXPECT_EQ(inkTop(id), ref.ascender() - ref.bitmapTop(static_cast<unsigned>(id))) << id;
    }

    // Kerning pairs are the font's own, and only the non-zero ones are written.
    ASSERT_NE(ref.kerning('A', 'V'), 0);
    // Makes sure the loop below has at least one pair to check; over an empty map it would pass
    // without testing anything.
    ASSERT_TRUE(fnt.kernings.count({'A', 'V'}));
    for (const auto& [pair, amount] : fnt.kernings) {
        EXPECT_NE(amount, 0);
        EXPECT_EQ(amount, ref.kerning(static_cast<unsigned>(pair.first), static_cast<unsigned>(pair.second)));
    }
    // The loop above shows that the written pairs are right, and this count that none is missing.
    // It goes over all ordered pairs of the 12 characters, 144 in all, because (A, V) and (V, A)
    // are kerned separately.
    int expected = 0;
    for (int a : ids)
        for (int b : ids) expected += ref.kerning(static_cast<unsigned>(a), static_cast<unsigned>(b)) != 0;
    EXPECT_EQ(static_cast<int>(fnt.kernings.size()), expected);
}

TEST(BitmapFont, LatinOneAndOutlineFitOnePage) {
    ScratchDir dir;
    BitmapFontOptions options;
    options.fontPath = kSansBoldFont;
    options.size = 24;
    options.codes = printableAscii();
    std::string error;
    // parseCodePoints appends, so the ASCII codes already in the list stay.
    ASSERT_TRUE(parseCodePoints("0xA0-0xFF", options.codes, &error)) << error;
    options.style.outline = 1.5;
    options.style.outlineColour = {20, 30, 40};
    BitmapFont font;
    ASSERT_TRUE(generateBitmapFont(options, font, &error)) << error;
    ASSERT_TRUE(writeBitmapFont(font, dir.file("latin"), &error)) << error;
    FntFile fnt = parseFnt(readWholeFile(dir.file("latin.fnt")));
    // 95 codes from 32 to 126 and 96 from 0xA0 to 0xFF. A code the face lacked would be left out
    // and lower the count.
    EXPECT_EQ(fnt.charLines, 95 + 96);
    ASSERT_TRUE(fnt.chars.count(0xE9));
    expectSoundFont(fnt, dir.path(), options.spacing);

    // Outlined glyphs: opaque white inside, the outline colour at the rim.
    const FntChar& h = fnt.chars['H'];
    // The rectangle comes from the written file but the pixels from the page in memory, so the two
    // must agree for the colours to be found.
    bool white = false, rim = false;
    for (int y = h.y; y < h.y + h.height; ++y)
        for (int x = h.x; x < h.x + h.width; ++x) {
            const uint8_t* p = font.page.at(x, y);
            // Exact colours at full alpha are asked for, so blended edge pixels count for neither;
            // one pixel of each kind is enough.
            white |= p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255;
            rim |= p[3] == 255 && p[0] == 20 && p[1] == 30 && p[2] == 40;
        }
    EXPECT_TRUE(white);
    EXPECT_TRUE(rim);
}

TEST(BitmapFont, SameInputGivesSameBytes) {
    ScratchDir dir;
    for (const char* name : {"one", "two"}) {
        BitmapFont font;
        std::string error;
        // Both rounds generate the font from scratch, so a result that depended on anything but
        // the options could show up as a difference.
        ASSERT_TRUE(generateBitmapFont(smallOptions(), font, &error)) << error;
        ASSERT_TRUE(writeBitmapFont(font, dir.file(name), &error)) << error;
    }
    std::string fntOne = readWholeFile(dir.file("one.fnt")), fntTwo = readWholeFile(dir.file("two.fnt"));
    // The files differ only in the page name they carry.
    size_t at = fntOne.find("one.png");
    ASSERT_NE(at, std::string::npos);
    // Swaps the three letters of the name and leaves ".png" in place. The assertion before it
    // matters because replace throws when the position is npos.
    fntOne.replace(at, 3, "two");
    EXPECT_EQ(fntOne, fntTwo);
    EXPECT_EQ(readWholeFile(dir.file("one.png")), readWholeFile(dir.file("two.png")));
}

TEST(BitmapFont, RefusesWhatTheEngineCannotUse) {
    struct Case {
        const char* what;
        std::string font;
        int size;
        std::vector<uint32_t> codes;
        int maxPage;
        const char* message;
    };
    // Each row pairs a request that must be refused with a piece of the expected message, so a
    // refusal for some other reason fails too.
    const Case cases[] = {
        {"code beyond the glyph table", kSansFont, 16, {65, 2048}, 2048, "beyond the engine's limit"},
        {"no such font", "/nonexistent/font.ttf", 16, {65}, 2048, "cannot open font"},
        {"no size", kSansFont, 0, {65}, 2048, "unusable pixel size"},
        {"no characters", kSansFont, 16, {}, 2048, "no characters"},
        {"page too small", kSansFont, 64, printableAscii(), 64, "do not fit on one page"},
        {"page limit above the engine's", kSansFont, 16, {65}, 4096, "page limit"},
    };
    for (const Case& c : cases) {
        BitmapFontOptions options;
        options.fontPath = c.font;
        options.size = c.size;
        options.codes = c.codes;
        options.maxPage = c.maxPage;
        BitmapFont font;
        std::string error;
        EXPECT_FALSE(generateBitmapFont(options, font, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }

    // The last code the table holds is accepted; a code the face lacks is left out and reported.
    BitmapFontOptions options;
    options.fontPath = kSansFont;
    options.size = 16;
    // 2047 is one below the code refused above. 0x0378 is 888, well inside the table, so it can be
    // left out only because the face has no glyph for it.
    options.codes = {65, 2047, 0x0378};  // U+0378 is unassigned
    BitmapFont font;
    std::vector<uint32_t> missing;
    std::string error;
    ASSERT_TRUE(generateBitmapFont(options, font, &error, &missing)) << error;
    // Leaving a code out is not an error: generation succeeds, and the caller learns of the gap
    // through the optional last argument.
    EXPECT_NE(std::find(missing.begin(), missing.end(), 0x0378u), missing.end());
    for (const BitmapFontChar& c : font.chars) EXPECT_NE(c.id, 0x0378u);
}

TEST(BitmapFont, CodePointLists) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<uint32_t> codes;
    };
    // Numbers may be decimal or hexadecimal, ranges include both ends, and blanks around numbers
    // are allowed. An empty list, a trailing comma, a reversed range and stray letters are
    // refused, as is 0x110000, one past the last Unicode code point.
    const Case cases[] = {
        {"65", true, {65}},
        {"65-67", true, {65, 66, 67}},
        {"0x41-0x42, 200", true, {65, 66, 200}},
        {" 7 - 8 ", true, {7, 8}},
        {"", false, {}},
        {"65,", false, {}},
        {"67-65", false, {}},
        {"-5", false, {}},
        {"6a", false, {}},
        {"0x110000", false, {}},
    };
    for (const Case& c : cases) {
        // Starts with one entry, so the comparison shows both that a good list is appended rather
        // than replacing it and that a bad one leaves it untouched.
        std::vector<uint32_t> out{1};
        std::string error;
        EXPECT_EQ(parseCodePoints(c.text, out, &error), c.ok) << c.text;
        std::vector<uint32_t> expected{1};
        if (c.ok) expected.insert(expected.end(), c.codes.begin(), c.codes.end());
        EXPECT_EQ(out, expected) << c.text << " (nothing is appended on failure)";
    }
}

TEST(BitmapFont, CommittedFontsMatchTheirFaceAndScale) {
    struct Case {
        const char* name;
        int pixels;
    };
    // The "-hd" font is the same face at twice the pixel size.
    for (const Case& c : {Case{"bird-font-small", 16}, Case{"bird-font-small-hd", 32}}) {
        SCOPED_TRACE(c.name);
        std::string dir = std::string(BIRD_SOURCE_DIR) + "/resources/fonts";
        FntFile fnt = parseFnt(readWholeFile(dir + "/" + c.name + ".fnt"));
        EXPECT_EQ(fnt.pageFile, std::string(c.name) + ".png");
        // Asks for a gap of at least one pixel between rectangles; wider gaps pass as well.
        expectSoundFont(fnt, dir, 1);
        ReferenceFace ref(kSansFont, c.pixels);
        ASSERT_TRUE(ref.ok());
        EXPECT_EQ(fnt.lineHeight, ref.lineHeight());
        // Printable ASCII, 32 to 126, is 126 - 32 + 1 = 95 characters.
        EXPECT_EQ(fnt.charLines, 95);
        for (int code = 32; code <= 126; ++code) EXPECT_EQ(fnt.chars[code].xAdvance, ref.advance(code)) << code;
        // Asks only that some kerning was written; the pairs themselves are not compared with the
        // face here.
        EXPECT_GT(fnt.kerningLines, 0);
    }
}
