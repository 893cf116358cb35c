#pragma once
// TrueType fonts, in place of the platform's Core Graphics fonts, on
// FreeType: a font made from file bytes answers its design metrics, glyph
// advances in design units, raw copies of its tables, and renders glyphs to
// anti-aliased coverage masks (light hinting) for the text drawing functions.
//
// Fonts are reference counted: the Create functions answer an owned (+1)
// reference, released with CGFontRelease.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSData;

using CGGlyph = uint16_t;

// Bytes a font is read from.
class CGDataProvider : public NSObject {
    NS_CLASS(CGDataProvider, NSObject)
    bool initWithData(NSData* data);
    NSData* data() const { return data_.get(); }

private:
    Ref<NSData> data_;
};
using CGDataProviderRef = CGDataProvider*;

// +1, or nullptr when the file cannot be read.
CGDataProviderRef CGDataProviderCreateWithFilename(const std::string& path);
// +1 over the bytes (retained).
CGDataProviderRef CGDataProviderCreateWithCFData(NSData* data);
void CGDataProviderRelease(CGDataProviderRef provider);

// One glyph rendered at one size: rows of 8-bit coverage, top row first,
// `left` and `top` placing the top-left pixel relative to the pen (y up).
struct CGGlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

class CGFont : public NSObject {
    NS_CLASS(CGFont, NSObject)

    ~CGFont() override;
    // False when FreeType does not read the bytes as a scalable font.
    bool initWithData(NSData* data);

    unsigned unitsPerEm() const { return unitsPerEm_; }
    // Design units; descent is negative below the baseline.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int leading() const { return lineGap_; }
    int xHeight() const { return xHeight_; }
    int capHeight() const { return capHeight_; }
    size_t numberOfGlyphs() const;
    const std::string& postScriptName() const { return postScriptName_; }
    const std::string& familyName() const { return familyName_; }

    // The glyph FreeType's own character map gives a code point (0 when none).
    CGGlyph glyphForCharacter(char32_t c) const;
    // Advances in design units; false (and zeros) when a glyph is out of range.
    bool glyphAdvances(const CGGlyph* glyphs, size_t count, int* advances) const;
    // The raw table with this tag (+1), or nullptr when the font has none.
    // Tables do not change: each is read once and shared.
    NSData* copyTable(uint32_t tag) const;

    // The glyph rendered `pixelSize` pixels per em high and `widthScale` times
    // as wide, its origin `subpixel` quarters of a pixel right of a whole
    // pixel; kept in a cache. nullptr when FreeType cannot render it.
    const CGGlyphBitmap* glyphBitmap(CGGlyph glyph, float pixelSize, float widthScale, int subpixel);

private:
    struct Face;
    int glyphBoundsTop(char32_t c) const;

    Ref<NSData> data_;
    std::unique_ptr<Face> face_;
    unsigned unitsPerEm_ = 1000;
    int ascent_ = 0;
    int descent_ = 0;
    int lineGap_ = 0;
    int xHeight_ = 0;
    int capHeight_ = 0;
    std::string postScriptName_;
    std::string familyName_;
    std::unordered_map<uint64_t, std::unique_ptr<CGGlyphBitmap>> bitmaps_;
    mutable std::mutex tablesLock_;
    mutable std::unordered_map<uint32_t, Ref<NSData>> tables_;
};
using CGFontRef = CGFont*;

// +1, or nullptr.
CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef provider);
// The font the catalogue resolves the name to (+1), or nullptr.
CGFontRef CGFontCreateWithFontName(const std::string& name);
CGFontRef CGFontRetain(CGFontRef font);
void CGFontRelease(CGFontRef font);

int CGFontGetUnitsPerEm(CGFontRef font);
int CGFontGetAscent(CGFontRef font);
int CGFontGetDescent(CGFontRef font);
int CGFontGetLeading(CGFontRef font);
int CGFontGetXHeight(CGFontRef font);
int CGFontGetCapHeight(CGFontRef font);
bool CGFontGetGlyphAdvances(CGFontRef font, const CGGlyph* glyphs, size_t count, int* advances);
// +1 or nullptr.
NSData* CGFontCopyTableForTag(CGFontRef font, uint32_t tag);

constexpr uint32_t CGFontTableTag(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}
