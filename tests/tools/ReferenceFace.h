/*
 * Loads one font at one pixel size and answers metric questions in whole pixels, as an independent
 * measure for test expectations. The constructor does not report failure, so ok() has to be
 * checked before any other query, as those dereference the face. Glyph queries load the character
 * into the face's single shared glyph slot and read the result at once, so they do not depend on
 * call order.
 */
#pragma once
// FreeType opened directly by the tests, to hold the tools' output against the font itself.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

inline const std::string kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kSansBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class ReferenceFace {
public:
    ReferenceFace(const std::string& path, int pixels) {
        if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0)
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    }
    ~ReferenceFace() {
        // The face goes first because it belongs to the library, and closing the library would
        // release it as well.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    // A copy would hold the same handles and release them a second time.
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    bool ok() const { return face_ != nullptr; }
    // FreeType gives these metrics in 64ths of a pixel; adding 32 before the shift rounds to the
    // nearest pixel, so 1000 (15.625) becomes 16.
    int lineHeight() const { return static_cast<int>((face_->size->metrics.height + 32) >> 6); }
    int advance(unsigned code) const {
        FT_Load_Char(face_, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
    }
    int ascender() const { return static_cast<int>((face_->size->metrics.ascender + 32) >> 6); }
    int bitmapLeft(unsigned code) const {
        FT_Load_Char(face_, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER);
        return face_->glyph->bitmap_left;
    }
    int bitmapTop(unsigned code) const {
        FT_Load_Char(face_, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER);
        return face_->glyph->bitmap_top;
    }
    int kerning(unsigned first, unsigned second) const {
        FT_Vector k{0, 0};
        FT_Get_Kerning(face_, FT_Get_Char_Index(face_, first), FT_Get_Char_Index(face_, second), FT_KERNING_DEFAULT, &k);
        return static_cast<int>((k.x + 32) >> 6);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};
