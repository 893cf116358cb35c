#pragma once
// One TrueType face at one pixel size, through FreeType: metrics, kerning and
// glyph images (white fill, optionally over an outline of another colour).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace birdtools {

struct GlyphStyle {
    double outline = 0;  // outline width in pixels around the fill; 0 for none
    Rgb outlineColour{0, 0, 0};
};

// A rendered glyph. Its image's top-left pixel lies `left` pixels right of the
// pen and `top` pixels above the baseline. Blank glyphs (space) have an empty image.
struct Glyph {
    RgbaImage image;
    int left = 0;
    int top = 0;
    int advance = 0;  // pixels, rounded
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    static std::unique_ptr<FontFace> open(const std::string& path, std::string* error);

    // `widthScale` below 1 narrows the glyphs (their advances too) at the same height.
    bool setPixelSize(int pixels, std::string* error, double widthScale = 1.0);

    // Whole pixels at the current size.
    int lineHeight() const;
    int ascender() const;
    int descender() const;  // negative below the baseline

    std::string familyName() const;
    bool isBold() const;
    bool isItalic() const;
    bool hasCharacter(uint32_t code) const;

    bool render(uint32_t code, const GlyphStyle& style, Glyph& out, std::string* error) const;
    // Grid-fitted kerning of the pair in pixels (0 when the face has none).
    int kerning(uint32_t first, uint32_t second) const;

private:
    FontFace() = default;
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace birdtools
