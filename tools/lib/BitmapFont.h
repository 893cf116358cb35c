#pragma once
// Bitmap fonts: glyphs of a TrueType face packed into one page image, described
// by a ".fnt" text file in the AngelCode text layout.
#include <cstdint>
#include <string>
#include <vector>

#include "FontFace.h"
#include "RgbaImage.h"

namespace birdtools {

// The engine indexes glyphs by code in a table of this many entries.
constexpr uint32_t kBitmapFontMaxCode = 2048;
constexpr int kBitmapFontMaxPage = 2048;

struct BitmapFontPadding {
    int top = 0, right = 0, bottom = 0, left = 0;
};

struct BitmapFontOptions {
    std::string fontPath;
    int size = 0;                  // pixels
    std::vector<uint32_t> codes;   // in any order; duplicates are ignored
    BitmapFontPadding padding;     // blank pixels kept around each glyph inside its rectangle
    int spacing = 1;               // blank pixels between rectangles on the page
    GlyphStyle style;
    int maxPage = kBitmapFontMaxPage;
};

struct BitmapFontChar {
    uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // rectangle on the page, pixels from its top-left
    int xOffset = 0;   // from the pen to the rectangle's left edge
    int yOffset = 0;   // from the line's top to the rectangle's top edge
    int xAdvance = 0;
};

struct BitmapFontKerning {
    uint32_t first = 0, second = 0;
    int amount = 0;
};

struct BitmapFont {
    std::string face;
    int size = 0;
    bool bold = false, italic = false;
    BitmapFontPadding padding;
    int spacing = 0;
    int lineHeight = 0;
    int base = 0;  // from the line's top to the baseline
    RgbaImage page;
    std::vector<BitmapFontChar> chars;        // by code
    std::vector<BitmapFontKerning> kernings;  // non-zero pairs, by first then second code
};

// Printable ASCII, 32 to 126.
std::vector<uint32_t> printableAscii();

// Code points from text such as "32-126,0xC0-0xFF,8364": decimal or 0x-hex numbers
// and inclusive ranges, separated by commas. Appends to `out`.
bool parseCodePoints(const std::string& text, std::vector<uint32_t>& out, std::string* error);

// Renders and packs the glyphs. Codes the face lacks are left out (listed in
// `missing` when given); a code of kBitmapFontMaxCode or more is an error.
bool generateBitmapFont(const BitmapFontOptions& options, BitmapFont& out, std::string* error,
                        std::vector<uint32_t>* missing = nullptr);

// The ".fnt" text naming `pageFile` as its one page.
std::string formatFnt(const BitmapFont& font, const std::string& pageFile);

// Writes BASE.fnt and BASE.png; the page line names the PNG without its folder.
bool writeBitmapFont(const BitmapFont& font, const std::string& base, std::string* error);

}  // namespace birdtools
