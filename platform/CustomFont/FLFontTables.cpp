/*
 * Turns raw 'cmap' and 'name' table bytes into glyph numbers and name strings. A character map is
 * read in two stages: FLCmapEntryCreate picks one subtable and stores only offsets into it, then
 * FLGlyphsForCharacters follows those offsets for each lookup. The bounds of the fixed arrays are
 * therefore tested once, when the entry is built, and the lookups rely on that. FLCmapEntryForFont
 * puts a cache in front of the first stage. FLNameTableEntry is independent of all this and scans
 * its table afresh on each call.
 */
#include "FLFontTables.h"

#include <algorithm>

#include "Foundation/NSStringUtilities.h"

namespace {

// Big-endian reads at an offset the caller has checked.
uint16_t be16(const uint8_t* p, size_t at) { return static_cast<uint16_t>((p[at] << 8) | p[at + 1]); }
// The bytes are widened to 32 unsigned bits before shifting; as plain ints, a first byte of 0x80
// or more would be shifted into the sign bit.
uint32_t be32(const uint8_t* p, size_t at) {
    return (uint32_t(p[at]) << 24) | (uint32_t(p[at + 1]) << 16) | (uint32_t(p[at + 2]) << 8) | p[at + 3];
}

// Whether `size` bytes at `at` lie inside a table of `length` bytes.
bool fits(size_t at, size_t size, size_t length) { return at <= length && size <= length - at; }

// Records where the four parallel arrays start. Each takes segCountX2 bytes, and two padding bytes
// follow the end codes, hence 16 and not 14 in the later offsets. With segCountX2 = 4, end codes
// are at off + 14, start codes at off + 20, deltas at off + 24 and range offsets at off + 28,
// ending at off + 32.
bool takeFormat4(FLCmapEntry& e, const uint8_t* p, size_t len, size_t off) {
    if (!fits(off, 14, len)) return false;
    const uint16_t segCountX2 = be16(p, off + 6);
    if (segCountX2 % 2 != 0 || !fits(off + 16, size_t(segCountX2) * 4, len)) return false;
    e.format = 4;
    e.segCountX2 = segCountX2;
    e.endCodes = off + 14;
    e.startCodes = off + 16 + segCountX2;
    e.idDeltas = off + 16 + 2 * size_t(segCountX2);
    e.idRangeOffsets = off + 16 + 3 * size_t(segCountX2);
    // Binary search needs strictly rising end codes; one pair out of order makes lookups fall back
    // to a linear scan.
    for (size_t s = 2; s < segCountX2 && e.segmentsSorted; s += 2)
        e.segmentsSorted = be16(p, e.endCodes + s - 2) < be16(p, e.endCodes + s);
    return true;
}

// A group is 12 bytes: first character, last character, first glyph. The count is compared with
// the remaining length divided by 12, so a huge count cannot overflow a multiplication. Groups
// count as sorted only if each one ends before the next begins.
bool takeFormat12(FLCmapEntry& e, const uint8_t* p, size_t len, size_t off) {
    if (!fits(off, 16, len) || be16(p, off + 2) != 0) return false;
    const uint32_t n = be32(p, off + 12);
    if (n > (len - off - 16) / 12) return false;
    e.format = 12;
    e.numGroups = n;
    e.groups = off + 16;
    for (uint32_t g = 1; g < n && e.groupsSorted; ++g)
        e.groupsSorted = be32(p, e.groups + 12 * size_t(g - 1) + 4) < be32(p, e.groups + 12 * size_t(g));
    return true;
}

// Finds the first segment whose end code is at least c, by either search; if that segment starts
// after c, the character falls in a gap and gets glyph 0.
CGGlyph glyphFormat4(const FLCmapEntry& e, const uint8_t* p, size_t len, char16_t c) {
    const size_t segs = e.segCountX2 / 2;
    size_t seg = segs;
    if (e.segmentsSorted) {
        size_t lo = 0, hi = segs;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (be16(p, e.endCodes + 2 * mid) >= c) hi = mid;
            else lo = mid + 1;
        }
        seg = lo;
    } else {
        for (size_t s = 0; s < segs; ++s)
            if (be16(p, e.endCodes + 2 * s) >= c) {
                seg = s;
                break;
            }
    }
    if (seg >= segs) return 0;
    const uint16_t start = be16(p, e.startCodes + 2 * seg);
    if (start > c) return 0;
    const uint16_t delta = be16(p, e.idDeltas + 2 * seg);
    const uint16_t rangeOffset = be16(p, e.idRangeOffsets + 2 * seg);
    // The sum wraps at 16 bits, which lets a delta act as a negative number: 0xFFE3 + 65 gives 36.
    if (rangeOffset == 0) return static_cast<CGGlyph>((delta + c) & 0xFFFF);
    // The range offset counts from the position of its own word in the table. With that word at
    // 100, a range offset of 8 and c three past the start, the glyph is read at 100 + 8 + 6 = 114.
    // This address comes from the font data and was not covered by takeFormat4, so it is checked
    // here.
    const size_t at = e.idRangeOffsets + 2 * seg + rangeOffset + 2 * size_t(c - start);
    if (!fits(at, 2, len)) return 0;
    const uint16_t g = be16(p, at);
    // A stored 0 means no glyph and must stay 0, so the delta is not added to it.
    return g == 0 ? 0 : static_cast<CGGlyph>((g + delta) & 0xFFFF);
}

CGGlyph glyphFormat12(const FLCmapEntry& e, const uint8_t* p, char32_t cp) {
    auto first = [&](uint32_t g) { return be32(p, e.groups + 12 * size_t(g)); };
    auto last = [&](uint32_t g) { return be32(p, e.groups + 12 * size_t(g) + 4); };
    auto glyphIn = [&](uint32_t g) {
        return static_cast<CGGlyph>((be32(p, e.groups + 12 * size_t(g) + 8) + (cp - first(g))) & 0xFFFF);
    };
    if (e.numGroups == 0) return 0;
    // Without order the first group in table order that holds the character wins, and lastGroup is
    // not used.
    if (!e.groupsSorted) {
        for (uint32_t g = 0; g < e.numGroups; ++g)
            if (first(g) <= cp && cp <= last(g)) return glyphIn(g);
        return 0;
    }
    // Neighbouring characters usually share a group: try the last one first.
    uint32_t g = std::min(e.lastGroup, e.numGroups - 1);
    if (!(first(g) <= cp && cp <= last(g))) {
        uint32_t lo = 0, hi = e.numGroups;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (last(mid) < cp) lo = mid + 1;
            else hi = mid;
        }
        // The search stops at the first group ending at or after cp; that group may still begin
        // beyond it. A miss leaves lastGroup as it was.
        if (lo >= e.numGroups || first(lo) > cp) return 0;
        g = lo;
    }
    e.lastGroup = g;
    return glyphIn(g);
}

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

std::shared_ptr<const FLCmapEntry> FLCmapEntryCreate(NSData* table) {
    auto e = std::make_shared<FLCmapEntry>();
    if (!table) return e;
    const auto* p = static_cast<const uint8_t*>(table->bytes());
    const size_t len = table->length();
    if (len < 4 || be16(p, 0) != 0) return e;
    const uint16_t numTables = be16(p, 2);
    int chosenPlatform = -1, chosenEncoding = -1;
    for (size_t i = 0; i < numTables; ++i) {
        const size_t rec = 4 + 8 * i;
        if (!fits(rec, 8, len)) break;
        const uint16_t platform = be16(p, rec), encoding = be16(p, rec + 2);
        const size_t off = be32(p, rec + 4);
        if (!(platform == 0 || (platform == 3 && encoding == 1))) continue;
        // Once a subtable is chosen, only platform 0 with a greater encoding may replace it: after
        // (0, 3), a (3, 1) record is skipped and a (0, 4) one is tried.
        if (chosenPlatform >= 0 && !(platform == 0 && encoding > chosenEncoding)) continue;
        if (!fits(off, 2, len)) continue;
        // A fresh candidate for each record keeps a rejected subtable from disturbing the one
        // already chosen.
        FLCmapEntry candidate;
        const uint16_t format = be16(p, off);
        const bool taken = (format == 4 && takeFormat4(candidate, p, len, off)) ||
                           (format == 12 && takeFormat12(candidate, p, len, off));
        if (!taken) continue;
        *e = candidate;
        chosenPlatform = platform;
        chosenEncoding = encoding;
    }
    // Set after the loop because each accepted candidate overwrites the whole entry. The reference
    // keeps the bytes alive that the offsets point into.
    if (e->format != 0) e->table = table;
    return e;
}

// The key is a bare pointer that does not retain the font, so fonts must outlive the cache. Empty
// entries are stored too, which spares a font without a usable map repeated reads.
std::shared_ptr<const FLCmapEntry> FLCmapEntryForFont(FLCmapCache& cache, CGFont* font) {
    if (auto it = cache.find(font); it != cache.end()) return it->second;
    Ref<NSData> table = Ref<NSData>::adopt(CGFontCopyTableForTag(font, CGFontTableTag('c', 'm', 'a', 'p')));
    auto entry = FLCmapEntryCreate(table);
    cache.emplace(font, entry);
    return entry;
}

// With an empty map all `count` slots are zeroed though the reported number is 0. In format 12
// each surrogate pair shortens the output by one, so glyph positions no longer match character
// positions and slots past the reported number are left unwritten.
void FLGlyphsForCharacters(const FLCmapEntry& e, const char16_t* characters, size_t count, CGGlyph* glyphs,
                           size_t* glyphCount) {
    if (e.format == 0 || !e.table) {
        std::fill(glyphs, glyphs + count, CGGlyph(0));
        if (glyphCount) *glyphCount = 0;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(e.table->bytes());
    const size_t len = e.table->length();
    if (e.format == 4) {
        for (size_t i = 0; i < count; ++i) glyphs[i] = glyphFormat4(e, p, len, characters[i]);
        if (glyphCount) *glyphCount = count;
        return;
    }
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t cp = characters[i];
        // The pair D83D DE00 becomes 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600. A surrogate without
        // its partner is looked up by its own value.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && characters[i + 1] >= 0xDC00 &&
            characters[i + 1] <= 0xDFFF)
            cp = (cp - 0xD800) * 0x400 + (characters[++i] - 0xDC00) + 0x10000;
        glyphs[n++] = glyphFormat12(e, p, cp);
    }
    if (glyphCount) *glyphCount = n;
}

// Records are tried in table order and their language is not considered. String offsets count from
// the storage area: storage 30 and offset 12 give position 42.
std::optional<std::string> FLNameTableEntry(const NSData* table, uint16_t nameID) {
    if (!table) return std::nullopt;
    const auto* p = static_cast<const uint8_t*>(table->bytes());
    const size_t len = table->length();
    if (len < 6 || be16(p, 0) != 0) return std::nullopt;
    const uint16_t count = be16(p, 2);
    const size_t storage = be16(p, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t rec = 6 + 12 * i;
        if (!fits(rec, 12, len)) break;
        const uint16_t platform = be16(p, rec), encoding = be16(p, rec + 2), id = be16(p, rec + 6);
        const size_t length = be16(p, rec + 8), offset = be16(p, rec + 10);
        if (id != nameID) continue;
        const bool utf16 = platform == 0 || (platform == 3 && encoding == 1);
        const bool macRoman = platform == 1 && encoding == 0;
        if (!utf16 && !macRoman) continue;
        const size_t at = storage + offset;
        if (!fits(at, length, len)) continue;  // a record pointing outside the table is passed over
        if (utf16) {
            std::u16string units;
            // An odd last byte is dropped, since it cannot form a unit.
            for (size_t k = 0; k + 1 < length; k += 2) units += static_cast<char16_t>(be16(p, at + k));
            return NSStr::fromUTF16(units);
        }
        // Bytes below 0x80 are ASCII; the others index the table from 0x80, so 0x8A takes entry
        // 10, 0x00E4.
        std::u16string units;
        for (size_t k = 0; k < length; ++k) {
            const uint8_t b = p[at + k];
            units += b < 0x80 ? char16_t(b) : kMacRoman[b - 0x80];
        }
        return NSStr::fromUTF16(units);
    }
    return std::nullopt;
}
