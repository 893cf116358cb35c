/*
 * Loads fonts from bytes with FreeType and serves their metrics, advances, raw tables and rendered
 * glyph masks. A data provider holds the bytes, and initWithData opens a face over them and fills
 * in the metrics once. glyphBitmap then sizes and shifts that face as needed and keeps each result
 * in a per-font cache, while copyTable has a cache and lock of its own. One library object serves
 * every face, and its lock is taken to open and close them.
 */
#include "Text/CGFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <cmath>
#include <mutex>

#include "Foundation/NSData.h"
#include "Text/CGFontCatalog.h"

NS_IMPLEMENT_CLASS(CGDataProvider, NSObject)
NS_IMPLEMENT_CLASS(CGFont, NSObject)

namespace {

// One FreeType library for the process; making and freeing faces goes
// through its lock, as FreeType asks.
std::mutex& libraryLock() {
    static std::mutex lock;
    return lock;
}

FT_Library library() {
    // Initialised once, on first use. A failure is remembered as null, and initWithData then
    // refuses every font.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return FT_Library(nullptr);
        return l;
    }();
    return lib;
}

constexpr size_t kMaxCachedBitmaps = 4096;

}  // namespace

struct CGFont::Face {
    FT_Face face = nullptr;
    // What the face was last sized and transformed to, so that a run of
    // glyphs at one size does not set it again for each.
    FT_F26Dot6 width = 0, height = 0;
    // Real shifts are 0, 16, 32 or 48, so -1 matches none and the first glyph always sets the
    // transform.
    FT_Pos delta = -1;
};

bool CGDataProvider::initWithData(NSData* data) {
    if (!data) return false;
    data_ = data;
    return true;
}

CGDataProviderRef CGDataProviderCreateWithFilename(const std::string& path) {
    NSData* data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    return CGDataProviderCreateWithCFData(data);
}

CGDataProviderRef CGDataProviderCreateWithCFData(NSData* data) {
    return NSMake<CGDataProvider>([&](CGDataProvider* p) { return p->initWithData(data); });
}

void CGDataProviderRelease(CGDataProviderRef provider) { NSRelease(provider); }

CGFont::~CGFont() {
    // This body runs before the members are destroyed, so the bytes in data_ still exist while
    // FreeType closes the face.
    if (face_ && face_->face) {
        std::lock_guard<std::mutex> guard(libraryLock());
        FT_Done_Face(face_->face);
    }
}

bool CGFont::initWithData(NSData* data) {
    if (!data || data->length() == 0 || !library()) return false;
    // FreeType reads a memory face in place and does not copy it, so the bytes must be held as
    // long as the face is open.
    data_ = data;
    face_ = std::make_unique<Face>();
    {
        std::lock_guard<std::mutex> guard(libraryLock());
        if (FT_New_Memory_Face(library(), static_cast<const FT_Byte*>(data_->bytes()),
                               static_cast<FT_Long>(data_->length()), 0, &face_->face) != 0) {
            // Left null so that the destructor does not close a face that was never opened.
            face_->face = nullptr;
            return false;
        }
    }
    FT_Face f = face_->face;
    // A zero em size would later be a divisor when advances are scaled to a point size.
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return false;
    // Must come before the heights are measured below, since those look up x and H by Unicode code
    // point.
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    unitsPerEm_ = f->units_per_EM;
    // FreeType takes these from 'hhea', or from 'OS/2' where 'hhea' has none.
    ascent_ = f->ascender;
    descent_ = f->descender;
    // The gap is what the line height adds beyond ascent and descent: height 2500 with ascender
    // 1900 and descender -500 gives 100. A smaller height gives 0, not a negative gap.
    lineGap_ = std::max(0, f->height - (f->ascender - f->descender));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // The two height fields exist from version 2 of the table on, and FreeType marks a missing
    // table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF && os2->version >= 2) {
        xHeight_ = os2->sxHeight;
        capHeight_ = os2->sCapHeight;
    }
    // Older tables have no heights: measure the glyphs that define them.
    if (xHeight_ <= 0) xHeight_ = glyphBoundsTop(U'x');
    if (capHeight_ <= 0) capHeight_ = glyphBoundsTop(U'H');
    // The name can be null, which must not be assigned to a std::string.
    if (const char* ps = FT_Get_Postscript_Name(f)) postScriptName_ = ps;
    if (f->family_name) familyName_ = f->family_name;
    return true;
}

// Loads the outline unscaled, so the top comes out in design units like the other metrics. An
// unmapped character or a failed load gives 0.
int CGFont::glyphBoundsTop(char32_t c) const {
    const CGGlyph g = glyphForCharacter(c);
    if (g == 0) return 0;
    if (FT_Load_Glyph(face_->face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
    FT_BBox box;
    FT_Outline_Get_CBox(&face_->face->glyph->outline, &box);
    // Zeroing the remembered size makes the next glyphBitmap call set it afresh.
    face_->width = face_->height = 0;  // loading unscaled left the size alone, but be safe
    return static_cast<int>(box.yMax);
}

size_t CGFont::numberOfGlyphs() const { return face_ && face_->face ? face_->face->num_glyphs : 0; }

CGGlyph CGFont::glyphForCharacter(char32_t c) const {
    if (!face_ || !face_->face) return 0;
    const FT_UInt g = FT_Get_Char_Index(face_->face, c);
    // Glyph numbers are 16 bits here. An index of 0x10005 would be cut to 5, a different glyph, so
    // it is answered as missing.
    return g > 0xFFFF ? 0 : static_cast<CGGlyph>(g);
}

// All or nothing: one bad glyph zeroes the entire array, so callers do not get a mix of real and
// missing advances. An empty run succeeds.
bool CGFont::glyphAdvances(const CGGlyph* glyphs, size_t count, int* advances) const {
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        FT_Fixed adv = 0;
        if (!face_ || !face_->face || glyphs[i] >= face_->face->num_glyphs ||
            FT_Get_Advance(face_->face, glyphs[i], FT_LOAD_NO_SCALE, &adv) != 0) {
            ok = false;
            adv = 0;
        }
        advances[i] = static_cast<int>(adv);
    }
    if (!ok) std::fill(advances, advances + count, 0);
    return ok;
}

NSData* CGFont::copyTable(uint32_t tag) const {
    if (!face_ || !face_->face) return nullptr;
    std::lock_guard<std::mutex> guard(tablesLock_);
    // The extra retain is the caller's reference; the cache keeps its own.
    if (auto it = tables_.find(tag); it != tables_.end()) return NSRetain(it->second.get());
    FT_ULong length = 0;
    // The first call, with no buffer, just asks for the length; the second fills a buffer of that
    // size.
    if (FT_Load_Sfnt_Table(face_->face, tag, 0, nullptr, &length) != 0) return nullptr;
    std::vector<uint8_t> bytes(length);
    if (length && FT_Load_Sfnt_Table(face_->face, tag, 0, bytes.data(), &length) != 0) return nullptr;
    NSData* table = NSMake<NSData>([&](NSData* d) { return d->initWithBytes(bytes.data(), bytes.size()); });
    if (table) tables_.emplace(tag, table);
    return table;
}

// The cache owns the bitmap, so use the pointer before the next call, which may empty the cache.
// No lock is taken while the face and the cache change, so calls on one font must not overlap.
const CGGlyphBitmap* CGFont::glyphBitmap(CGGlyph glyph, float pixelSize, float widthScale, int subpixel) {
    // The negated comparisons also refuse NaN. The 4096 limit bounds both sizes at 262144 in 26.6
    // units, which fits the 22 bits each gets in the key.
    if (!face_ || !face_->face || !(pixelSize > 0) || !(widthScale > 0) || pixelSize > 4096 ||
        pixelSize * widthScale > 4096)
        return nullptr;
    // 26.6 fixed point, 64 units to the pixel: 12.5 pixels becomes 800.
    const auto height = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));
    const auto width = static_cast<FT_F26Dot6>(std::lround(pixelSize * widthScale * 64));
    subpixel &= 3;
    // From the top: glyph in bits 48 to 63, height in 24 to 45, width in 2 to 23, subpixel in 0 to
    // 1. The fields do not overlap, so different requests get different keys.
    const uint64_t key = (uint64_t(glyph) << 48) | (uint64_t(height & 0x3FFFFF) << 24) |
                         (uint64_t(width & 0x3FFFFF) << 2) | uint64_t(subpixel);
    if (auto it = bitmaps_.find(key); it != bitmaps_.end()) return it->second.get();
    if (bitmaps_.size() >= kMaxCachedBitmaps) bitmaps_.clear();

    FT_Face f = face_->face;
    if (face_->width != width || face_->height != height) {
        // At 72 dpi a point is a pixel, so pixel sizes can be passed directly. The remembered size
        // is updated after success, so a failure is tried again.
        if (FT_Set_Char_Size(f, width, height, 72, 72) != 0) return nullptr;
        face_->width = width;
        face_->height = height;
    }
    // A quarter pixel is 16 units of 1/64, so subpixel 3 shifts by 48. FreeType applies the shift
    // while loading, so it must be set before FT_Load_Glyph.
    const FT_Pos delta = subpixel * 16;
    if (face_->delta != delta) {
        FT_Vector v{delta, 0};
        FT_Set_Transform(f, nullptr, &v);
        face_->delta = delta;
    }
    auto bitmap = std::make_unique<CGGlyphBitmap>();
    // If loading or rendering fails, the bitmap stays empty and is cached anyway: the glyph is not
    // tried again on each draw, and drawGlyph skips empty coverage.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
        f->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& b = f->glyph->bitmap;
        bitmap->left = f->glyph->bitmap_left;
        bitmap->top = f->glyph->bitmap_top;
        bitmap->width = static_cast<int>(b.width);
        bitmap->rows = static_cast<int>(b.rows);
        bitmap->coverage.resize(size_t(b.width) * b.rows);
        for (unsigned r = 0; r < b.rows; ++r) {
            // FreeType's rows may be padded to a pitch wider than the glyph. Copying row by row
            // packs them at exactly `width` bytes, the spacing drawGlyph relies on.
            const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
            std::copy(src, src + b.width, bitmap->coverage.begin() + static_cast<ptrdiff_t>(r * b.width));
        }
    }
    return bitmaps_.emplace(key, std::move(bitmap)).first->second.get();
}

CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef provider) {
    if (!provider) return nullptr;
    return NSMake<CGFont>([&](CGFont* f) { return f->initWithData(provider->data()); });
}

CGFontRef CGFontCreateWithFontName(const std::string& name) {
    // The catalogue lookup is retained here, so the caller's CGFontRelease gives back its own
    // reference.
    return CGFontRetain(CGFontCatalog::fontNamed(name));
}

CGFontRef CGFontRetain(CGFontRef font) { return NSRetain(font); }
void CGFontRelease(CGFontRef font) { NSRelease(font); }

int CGFontGetUnitsPerEm(CGFontRef font) { return font ? static_cast<int>(font->unitsPerEm()) : 0; }
int CGFontGetAscent(CGFontRef font) { return font ? font->ascent() : 0; }
int CGFontGetDescent(CGFontRef font) { return font ? font->descent() : 0; }
int CGFontGetLeading(CGFontRef font) { return font ? font->leading() : 0; }
int CGFontGetXHeight(CGFontRef font) { return font ? font->xHeight() : 0; }
int CGFontGetCapHeight(CGFontRef font) { return font ? font->capHeight() : 0; }

bool CGFontGetGlyphAdvances(CGFontRef font, const CGGlyph* glyphs, size_t count, int* advances) {
    if (!font) {
        // The array is filled even without a font, so callers that ignore the result still read
        // defined values.
        std::fill(advances, advances + count, 0);
        return false;
    }
    return font->glyphAdvances(glyphs, count, advances);
}

NSData* CGFontCopyTableForTag(CGFontRef font, uint32_t tag) { return font ? font->copyTable(tag) : nullptr; }
