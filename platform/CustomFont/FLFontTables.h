#pragma once
// Readers of a TrueType font's character map ('cmap') and naming ('name')
// tables, from the raw table bytes. Every offset and length is checked
// against the table: a damaged or missing table gives an empty map or no
// name, never a read outside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Foundation/NSData.h"
#include "Foundation/Ref.h"
#include "Text/CGFont.h"

// The chosen subtable of a character map: format 4 (16-bit segments) or 12
// (32-bit groups); format 0 stands for an empty map (every glyph 0).
struct FLCmapEntry {
    Ref<NSData> table;
    int format = 0;
    // Format 12.
    uint32_t numGroups = 0;
    size_t groups = 0;  // offset of the first group
    bool groupsSorted = true;
    // Format 4.
    uint16_t segCountX2 = 0;
    size_t endCodes = 0, startCodes = 0, idDeltas = 0, idRangeOffsets = 0;
    bool segmentsSorted = true;
    // Where the last format-12 search ended, to start the next one there.
    mutable uint32_t lastGroup = 0;
};

// Reads the character map: among the encoding records (0, any) and (3, 1),
// the first whose subtable is format 4, or 12 with a zero reserved word; a
// later (0, e) one replaces it when e is greater than the chosen encoding.
// Versions other than 0, short tables, and subtables that do not fit give
// an empty entry.
std::shared_ptr<const FLCmapEntry> FLCmapEntryCreate(NSData* table);

// One entry per font, read once: a layout call keeps one of these.
using FLCmapCache = std::unordered_map<const CGFont*, std::shared_ptr<const FLCmapEntry>>;
// The entry of the font from the cache, read and stored on a miss.
std::shared_ptr<const FLCmapEntry> FLCmapEntryForFont(FLCmapCache& cache, CGFont* font);

// Glyphs for UTF-16 characters: one per unit in format 4, one per code
// point (surrogate pairs combined) in format 12; 0 where the map has none.
// `glyphs` needs room for `count` entries; the number written goes to
// `glyphCount` (may be nullptr).
void FLGlyphsForCharacters(const FLCmapEntry& entry, const char16_t* characters, size_t count, CGGlyph* glyphs,
                           size_t* glyphCount);

// The string of the first record with the name id in platform 0 (UTF-16),
// platform 3 encoding 1 (UTF-16) or platform 1 encoding 0 (Mac OS Roman),
// as UTF-8; nothing when the table is missing, damaged, of a version other
// than 0, or has no such record.
std::optional<std::string> FLNameTableEntry(const NSData* table, uint16_t nameID);
