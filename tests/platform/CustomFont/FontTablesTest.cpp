// The character-map and name readers on byte fixtures, and the character
// map against FreeType's own lookup on every DejaVu font.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "FLFontTables.h"
#include "Foundation/NSData.h"
#include "Text/CGFontCatalog.h"
#include "ZFont.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

struct Segment {
    uint16_t start, end, delta, rangeOffset;
};

// A format-4 subtable of the segments (the last must end at 0xFFFF), then
// the glyph-id array.
Bytes format4(const std::vector<Segment>& segs, const std::vector<uint16_t>& glyphIds = {}) {
    Bytes b;
    const unsigned n = static_cast<unsigned>(segs.size());
    put16(b, 4);
    put16(b, 16 + 8 * n + 2 * static_cast<unsigned>(glyphIds.size()));
    put16(b, 0);
    put16(b, 2 * n);
    put16(b, 0), put16(b, 0), put16(b, 0);
    for (auto& s : segs) put16(b, s.end);
    put16(b, 0);
    for (auto& s : segs) put16(b, s.start);
    for (auto& s : segs) put16(b, s.delta);
    for (auto& s : segs) put16(b, s.rangeOffset);
    for (auto g : glyphIds) put16(b, g);
    return b;
}

Bytes format12(const std::vector<std::array<uint32_t, 3>>& groups) {
    Bytes b;
    put16(b, 12);
    put16(b, 0);
    put32(b, static_cast<uint32_t>(16 + 12 * groups.size()));
    put32(b, 0);
    put32(b, static_cast<uint32_t>(groups.size()));
    for (auto& g : groups) put32(b, g[0]), put32(b, g[1]), put32(b, g[2]);
    return b;
}

Bytes format6() {
    Bytes b;
    put16(b, 6), put16(b, 12), put16(b, 0), put16(b, 65), put16(b, 1), put16(b, 7);
    return b;
}

struct Subtable {
    uint16_t platform, encoding;
    Bytes bytes;
};

Bytes cmap(const std::vector<Subtable>& subtables, uint16_t version = 0) {
    Bytes b;
    put16(b, version);
    put16(b, static_cast<unsigned>(subtables.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
    for (auto& s : subtables) {
        put16(b, s.platform), put16(b, s.encoding), put32(b, offset);
        offset += static_cast<uint32_t>(s.bytes.size());
    }
    for (auto& s : subtables) b.insert(b.end(), s.bytes.begin(), s.bytes.end());
    return b;
}

NSData* nsdata(const Bytes& b) { return NSData::dataWithBytes(b.data(), b.size()); }

std::vector<CGGlyph> glyphs(const Bytes& table, const std::u16string& text, size_t* count = nullptr) {
    auto entry = FLCmapEntryCreate(nsdata(table));
    std::vector<CGGlyph> out(text.size(), 0xEEEE);
    size_t n = 0;
    FLGlyphsForCharacters(*entry, text.data(), text.size(), out.data(), &n);
    out.resize(n);
    if (count) *count = n;
    return out;
}

const Segment kEnd{0xFFFF, 0xFFFF, 1, 0};
// ASCII printable characters to glyph c - 29 (so 'A' is 36).
const Segment kAscii{0x20, 0x7E, uint16_t(-29), 0};

}  // namespace

TEST(CharacterMap, SubtableChoiceAndLookup) {
    // (3, 1) format 4 alone maps ASCII.
    EXPECT_EQ(glyphs(cmap({{3, 1, format4({kAscii, kEnd})}}), u"AB z"), (std::vector<CGGlyph>{36, 37, 3, 93}));
    // Not in a segment, or before the start of the first segment that ends after it.
    EXPECT_EQ(glyphs(cmap({{3, 1, format4({kAscii, kEnd})}}), u"\u00E9\x1F"), (std::vector<CGGlyph>{0, 0}));
    // A later (0, 3) is preferred to an earlier (0, 1).
    const Segment other{0x20, 0x7E, uint16_t(-20), 0};
    EXPECT_EQ(glyphs(cmap({{0, 1, format4({kAscii, kEnd})}, {0, 3, format4({other, kEnd})}}), u"A"),
              (std::vector<CGGlyph>{45}));
    // ...but not an earlier (0, 3) by a later (0, 1), nor anything by (3, 10).
    EXPECT_EQ(glyphs(cmap({{0, 3, format4({kAscii, kEnd})}, {0, 1, format4({other, kEnd})},
                           {3, 10, format12({{0x41, 0x41, 7}})}}),
                     u"A"),
              (std::vector<CGGlyph>{36}));
    // The glyph-id array through the range offset, with the delta added to non-zero ids.
    // Segment 0 maps 'a'..'c'; its offset word is 2 × 2 bytes before the array.
    const Segment mapped{0x61, 0x63, 5, 4};
    EXPECT_EQ(glyphs(cmap({{3, 1, format4({mapped, kEnd}, {10, 0, 12})}}), u"abc"),
              (std::vector<CGGlyph>{15, 0, 17}));

    // A format-6 subtable alone: an empty entry, no glyphs at all.
    size_t n = 99;
    EXPECT_TRUE(glyphs(cmap({{3, 1, format6()}}), u"AB", &n).empty());
    EXPECT_EQ(n, 0u);

    // Format 12 combines a surrogate pair into one code point: one glyph for two units.
    const Bytes smile = cmap({{0, 4, format12({{0x41, 0x42, 100}, {0x1F600, 0x1F64F, 500}})}});
    EXPECT_EQ(glyphs(smile, u"A\U0001F601B", &n), (std::vector<CGGlyph>{100, 501, 101}));
    EXPECT_EQ(n, 3u);
    // An unpaired surrogate stands for itself (and maps to nothing here).
    EXPECT_EQ(glyphs(smile, u"\xD83D" u"A"), (std::vector<CGGlyph>{0, 100}));
}

TEST(CharacterMap, DamagedTablesGiveEmptyMapsWithoutReadingOutside) {
    const Bytes good = cmap({{3, 1, format4({kAscii, kEnd})}});
    struct Case {
        const char* name;
        Bytes table;
    };
    Bytes badVersion = cmap({{3, 1, format4({kAscii, kEnd})}}, 1);
    Bytes farOffset = good;
    farOffset[8] = 0x7F;  // subtable offset far past the end
    Bytes hugeSegments = good;
    hugeSegments[12 + 6] = 0x7F;  // segCountX2 beyond the table
    Bytes truncated(good.begin(), good.begin() + 20);
    Bytes manyRecords = good;
    manyRecords[3] = 200;  // more encoding records than the table holds
    Bytes groups = cmap({{0, 4, format12({{0x41, 0x42, 100}})}});
    groups[12 + 15] = 0xFF;  // group count beyond the table
    Bytes reserved = cmap({{0, 4, format12({{0x41, 0x42, 100}})}});
    reserved[12 + 3] = 1;  // format 12 with a non-zero reserved word
    const Case cases[] = {{"bad version", badVersion},       {"far offset", farOffset},
                          {"huge segment count", hugeSegments}, {"truncated", truncated},
                          {"group count", groups},
                          {"reserved word", reserved},       {"empty", {}},
                          {"no records", cmap({})}};
    for (const Case& c : cases) {
        size_t n = 99;
        // ASan catches any read outside; the map must simply be empty.
        EXPECT_TRUE(glyphs(c.table, u"AB", &n).empty()) << c.name;
        EXPECT_EQ(n, 0u) << c.name;
    }
    // Records past the table's end are not read; those before still count.
    EXPECT_EQ(glyphs(manyRecords, u"A"), (std::vector<CGGlyph>{36}));
    // A range offset that points past the table gives glyph 0.
    const Segment wild{0x61, 0x63, 5, 0x7FF0};
    EXPECT_EQ(glyphs(cmap({{3, 1, format4({wild, kEnd})}}), u"a"), (std::vector<CGGlyph>{0}));
    EXPECT_EQ(FLCmapEntryCreate(nullptr)->format, 0);
}

namespace {

struct NameRecord {
    uint16_t platform, encoding, language, id;
    Bytes string;
};

Bytes nameTable(const std::vector<NameRecord>& records, uint16_t version = 0) {
    Bytes b;
    put16(b, version);
    put16(b, static_cast<unsigned>(records.size()));
    put16(b, 6 + 12 * static_cast<unsigned>(records.size()));
    unsigned offset = 0;
    for (auto& r : records) {
        put16(b, r.platform), put16(b, r.encoding), put16(b, r.language), put16(b, r.id);
        put16(b, static_cast<unsigned>(r.string.size())), put16(b, offset);
        offset += static_cast<unsigned>(r.string.size());
    }
    for (auto& r : records) b.insert(b.end(), r.string.begin(), r.string.end());
    return b;
}

Bytes utf16be(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) put16(b, c);
    return b;
}

}  // namespace

TEST(NameTable, RecordsByPlatformAndEncoding) {
    const Bytes table = nameTable({
        {3, 0, 0x409, 1, utf16be(u"Symbol")},     // (3, 0) is passed over
        {1, 0, 0, 1, {'C', 'a', 'f', 0x8E, 0xA5}},  // Mac Roman: e acute, bullet
        {3, 1, 0x409, 4, utf16be(u"Bird Sans \u2013 Bold")},
        {0, 3, 0, 6, utf16be(u"BirdSans-Bold")},
    });
    EXPECT_EQ(FLNameTableEntry(nsdata(table), 1), "Caf\u00E9\u2022");
    EXPECT_EQ(FLNameTableEntry(nsdata(table), 4), "Bird Sans \u2013 Bold");
    EXPECT_EQ(FLNameTableEntry(nsdata(table), 6), "BirdSans-Bold");
    EXPECT_EQ(FLNameTableEntry(nsdata(table), 2), std::nullopt);

    // Refused: another version, a record pointing outside, a short table, none.
    EXPECT_EQ(FLNameTableEntry(nsdata(nameTable({{3, 1, 0, 1, utf16be(u"X")}}, 1)), 1), std::nullopt);
    Bytes outside = nameTable({{3, 1, 0, 1, utf16be(u"X")}});
    outside[6 + 11] = 0xF0;
    EXPECT_EQ(FLNameTableEntry(nsdata(outside), 1), std::nullopt);
    Bytes count = nameTable({{3, 1, 0, 1, utf16be(u"X")}});
    count[3] = 0xFF;  // more records than fit: those past the end are not read
    EXPECT_EQ(FLNameTableEntry(nsdata(count), 1), "X");
    EXPECT_EQ(FLNameTableEntry(nsdata({0, 0}), 1), std::nullopt);
    EXPECT_EQ(FLNameTableEntry(nullptr, 1), std::nullopt);
}

// Every TrueType font Debian's fonts-dejavu-core installs: the glyph of every
// character of the Basic Multilingual Plane agrees with FreeType's lookup.
TEST(CharacterMap, AgreesWithFreeTypeOnEveryDejaVuFont) {
    const std::string dir = CGFontCatalog::systemFontDirectory();
    int fonts = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        if (file.path().extension() != ".ttf") continue;
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(file.path().string());
        Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithDataProvider(provider));
        CGDataProviderRelease(provider);
        ASSERT_TRUE(font) << file.path();
        FLCmapCache cache;
        auto entry = FLCmapEntryForFont(cache, font);
        ASSERT_NE(entry->format, 0) << file.path();
        EXPECT_EQ(FLCmapEntryForFont(cache, font), entry);  // read once per cache
        int mapped = 0;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const char16_t unit = static_cast<char16_t>(c);
            CGGlyph g = 0;
            FLGlyphsForCharacters(*entry, &unit, 1, &g, nullptr);
            ASSERT_EQ(g, font->glyphForCharacter(c)) << file.path() << " U+" << std::hex << uint32_t(c);
            mapped += g != 0;
        }
        EXPECT_GT(mapped, 100) << file.path();
        ++fonts;
    }
    EXPECT_GE(fonts, 20);
}

TEST(ZFontTest, MetricsNamesAndSizes) {
    Ref<CGFont> cg = Ref<CGFont>::adopt(CGFontCreateWithFontName("DejaVuSans"));
    ASSERT_TRUE(cg);
    ZFont* font = ZFont::fontWithCGFont(cg, 20);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontWithSize(20), font);
    ZFont* bigger = font->fontWithSize(30);
    EXPECT_NE(bigger, font);
    EXPECT_EQ(bigger->cgFont(), font->cgFont());
    EXPECT_TRUE(bigger->fontWithSize(20)->isEqual(font));
    EXPECT_THROW(font->fontWithSize(0), NSException);
    EXPECT_FLOAT_EQ(font->ratio(), 20.0f / 2048.0f);
    // DejaVu Sans: ascent 1901, descent -483, x height 1120, cap height 1493 in 2048 units.
    EXPECT_EQ(font->ascender(), std::ceil(20.0f * 1901 / 2048));
    EXPECT_EQ(font->descender(), std::floor(20.0f * -483 / 2048));
    EXPECT_EQ(font->leading(), font->ascender() - font->descender());
    EXPECT_EQ(font->xHeight(), std::ceil(20.0f * 1120 / 2048));
    EXPECT_EQ(font->capHeight(), std::ceil(20.0f * 1493 / 2048));
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    EXPECT_EQ(font->fontName(), "DejaVu Sans");
    EXPECT_EQ(font->postScriptName(), "DejaVuSans");
    Ref<ZFont> bare = Ref<ZFont>::adopt(new ZFont());
    EXPECT_THROW(bare->init(), NSException);
}
