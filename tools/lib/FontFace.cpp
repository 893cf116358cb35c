/*
 * Loads a font through FreeType and turns characters into small RGBA images with a position and an
 * advance. After open succeeds, setPixelSize must run before metrics, kerning or render, since
 * those read the size kept inside the face. render loads an outline, rasterises the fill and, if
 * asked, a grown copy for the border, then blends the two coverages on one pen-relative grid.
 * FreeType lengths come as 26.6 fixed point and are rounded to whole pixels before they are handed
 * out.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>

namespace birdtools {

// A null handle means that opening did not get that far; the destructor relies on this to release
// only what exists.
struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

void setFontFaceError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

int roundPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

// A coverage bitmap placed relative to the pen: `left` right of it, `top` above the baseline.
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> alpha;
    uint8_t at(int x, int y) const {  // x, y in the same frame: x right of the pen, y above the baseline
        int cx = x - left, cy = top - y;
        // Zero outside the bitmap lets render sample both layers over their union, and makes a
        // layer that was never filled read as empty.
        if (cx < 0 || cy < 0 || cx >= width || cy >= rows) return 0;
        return alpha[static_cast<size_t>(cy) * width + cx];
    }
};

// Takes the handle by reference because FT_Glyph_To_Bitmap swaps in a new bitmap glyph and, with
// its last argument 1, destroys the old one. The caller still owns whatever the handle holds
// afterwards.
bool toCoverage(FT_Glyph& glyph, Coverage& out) {
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return false;
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.alpha.assign(static_cast<size_t>(out.width) * out.rows, 0);
    for (int y = 0; y < out.rows; ++y) {
        // The pitch is the byte distance between rows and can exceed the width or be negative, so
        // rows are copied singly into a tightly packed buffer.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.alpha.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

}  // namespace

// The face belongs to the library, so it has to be released first.
FontFace::~FontFace() {
    if (!impl_) return;
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

// Each early return destroys `font`, whose destructor frees what was acquired so far, so no step
// needs its own clean-up.
std::unique_ptr<FontFace> FontFace::open(const std::string& path, std::string* error) {
    std::unique_ptr<FontFace> font(new FontFace);
    font->impl_ = new Impl;
    if (FT_Init_FreeType(&font->impl_->library) != 0) {
        setFontFaceError(error, "FreeType could not start");
        return nullptr;
    }
    if (FT_New_Face(font->impl_->library, path.c_str(), 0, &font->impl_->face) != 0) {
        setFontFaceError(error, "cannot open font " + path);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(font->impl_->face)) {
        setFontFaceError(error, path + " is not a scalable font");
        return nullptr;
    }
    // render, kerning and hasCharacter look characters up by Unicode code, which works only with
    // this map selected.
    if (FT_Select_Charmap(font->impl_->face, FT_ENCODING_UNICODE) != 0) {
        setFontFaceError(error, path + " has no Unicode character map");
        return nullptr;
    }
    return font;
}

bool FontFace::setPixelSize(int pixels, std::string* error, double widthScale) {
    // 20 pixels at a scale of 0.75 ask for a width of 15.
    const long width = widthScale == 1.0 ? 0 : std::lround(pixels * widthScale);  // 0: as high
    // The negated test also rejects NaN. A scaled width that rounds to 0 is refused because
    // FreeType would read it as "same as the height". The FreeType call comes last, so
    // out-of-range values never reach it.
    if (pixels <= 0 || pixels > 1024 || !(widthScale > 0 && widthScale <= 4) ||
        (widthScale != 1.0 && width < 1) ||
        FT_Set_Pixel_Sizes(impl_->face, static_cast<FT_UInt>(width), static_cast<FT_UInt>(pixels)) != 0) {
        setFontFaceError(error, "unusable pixel size " + std::to_string(pixels));
        return false;
    }
    return true;
}

int FontFace::lineHeight() const { return roundPixels(impl_->face->size->metrics.height); }
int FontFace::ascender() const { return roundPixels(impl_->face->size->metrics.ascender); }
int FontFace::descender() const { return roundPixels(impl_->face->size->metrics.descender); }

std::string FontFace::familyName() const {
    return impl_->face->family_name ? impl_->face->family_name : std::string();
}
bool FontFace::isBold() const { return (impl_->face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool FontFace::isItalic() const { return (impl_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }

// Index 0 is the missing-glyph entry; render refuses a character by the same test.
bool FontFace::hasCharacter(uint32_t code) const { return FT_Get_Char_Index(impl_->face, code) != 0; }

int FontFace::kerning(uint32_t first, uint32_t second) const {
    FT_Face face = impl_->face;
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_DEFAULT,
                       &delta) != 0)
        return 0;
    return roundPixels(delta.x);
}

// `out` is untouched if the character is missing or does not load; a later failure leaves it reset
// with only the advance set. A blank glyph counts as success.
bool FontFace::render(uint32_t code, const GlyphStyle& style, Glyph& out, std::string* error) const {
    FT_Face face = impl_->face;
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) {
        setFontFaceError(error, "the font has no glyph for U+" + std::to_string(code));
        return false;
    }
    // Embedded bitmaps are skipped because the stroker needs an outline to work on.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        setFontFaceError(error, "cannot load the glyph of U+" + std::to_string(code));
        return false;
    }
    out = Glyph{};
    out.advance = roundPixels(face->glyph->advance.x);

    // The face's glyph slot is overwritten by the next load, so the work is done on a separate
    // copy that must be freed here.
    FT_Glyph fillGlyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &fillGlyph) != 0) {
        setFontFaceError(error, "out of memory");
        return false;
    }
    FT_Glyph borderGlyph = nullptr;
    bool ok = true;
    Coverage fill, border;
    if (style.outline > 0) {
        // The outer border of a stroked outline, filled, is the glyph grown by the stroke radius.
        FT_Stroker stroker = nullptr;
        // The border is made from a second copy, since stroking replaces the glyph it is given and
        // the fill is still needed.
        ok = FT_Glyph_Copy(fillGlyph, &borderGlyph) == 0 && FT_Stroker_New(impl_->library, &stroker) == 0;
        if (ok) {
            // The radius is in 1/64 pixels: an outline of 1.5 becomes 96.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(style.outline * 64)), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            ok = FT_Glyph_StrokeBorder(&borderGlyph, stroker, 0, 1) == 0 && toCoverage(borderGlyph, border);
        }
        if (stroker) FT_Stroker_Done(stroker);
    }
    ok = ok && toCoverage(fillGlyph, fill);
    // Runs on success and failure alike; `ok` carries the result past the clean-up, and the
    // coverages hold their own pixels by now.
    FT_Done_Glyph(fillGlyph);
    if (borderGlyph) FT_Done_Glyph(borderGlyph);
    if (!ok) {
        setFontFaceError(error, "cannot render the glyph of U+" + std::to_string(code));
        return false;
    }

    // The union of both bitmaps; blank layers (a stroked space) do not count.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const Coverage* layer : {&fill, &border}) {
        if (layer->width == 0 || layer->rows == 0) continue;
        // The first non-blank layer sets the box, so the pen's origin is not drawn into the union
        // by the zero starting values.
        if (!any) {
            left = layer->left, top = layer->top;
            right = layer->left + layer->width, bottom = layer->top - layer->rows;
            any = true;
        } else {
            left = std::min(left, layer->left);
            top = std::max(top, layer->top);
            right = std::max(right, layer->left + layer->width);
            bottom = std::min(bottom, layer->top - layer->rows);
        }
    }
    if (!any) return true;

    Rgb background = style.outline > 0 ? style.outlineColour : Rgb{255, 255, 255};
    out.image = RgbaImage(right - left, top - bottom, background, 0);
    out.left = left;
    out.top = top;
    for (int y = 0; y < out.image.height; ++y) {
        for (int x = 0; x < out.image.width; ++x) {
            int gx = left + x, gy = top - y;
            int f = fill.at(gx, gy);
            int b = border.at(gx, gy);
            uint8_t* p = out.image.at(x, y);
            // White fill over the outline ("over" with straight alpha, in 1/255 steps).
            int a255 = f * 255 + b * (255 - f);  // alpha × 255
            // Skipping empty pixels keeps the background colour at alpha 0 and avoids a division
            // by zero in `mix`.
            if (a255 == 0) continue;
            int outlineWeight = b * (255 - f);  // outline share × 255
            // With f = 128, b = 255 and a black outline, a255 is 65025 and the channel is (255 *
            // 128 * 255 + 32512) / 65025 = 128, at alpha 255.
            auto mix = [&](int outlineChannel) {
                return static_cast<uint8_t>((255 * f * 255 + outlineChannel * outlineWeight + a255 / 2) / a255);
            };
            p[0] = mix(style.outlineColour.r);
            p[1] = mix(style.outlineColour.g);
            p[2] = mix(style.outlineColour.b);
            p[3] = static_cast<uint8_t>((a255 + 127) / 255);
        }
    }
    return true;
}

}  // namespace birdtools
