/*
 * Draws a run of consecutive characters into a grid of equal cells, as large as the cells allow
 * unless a size is given. generateCharMap() checks the options, then has renderAll() draw the
 * whole run at a size and measure it, and fits() judge the result. Characters outside the fit set
 * are then shrunk or shifted where needed, and the glyphs are copied to their cells. The Layout
 * carries glyphs and extents between these steps, and the open face keeps the pixel size last set,
 * so a size must be set before rendering at it.
 */
#include "CharMap.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace birdtools {

namespace {

void setCharMapError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Holds one glyph per cell, in cell order, including those outside the fit set, which do not count
// towards the extents.
struct Layout {
    std::vector<Glyph> glyphs;
    int top = 0, bottom = 0;  // union of the glyphs, pixels above (below, negative) the baseline
    int widest = 0;
};

bool inFitSet(const CharMapOptions& options, uint32_t code) {
    return options.fit.empty() || options.fit.find(static_cast<char32_t>(code)) != std::u32string::npos;
}

// Renders every character at `size`; only those of the fit set make up the
// layout's extents.
bool renderAll(FontFace& face, const CharMapOptions& options, int size, Layout& layout, std::string* error) {
    if (!face.setPixelSize(size, error, options.widthScale)) return false;
    layout = Layout{};
    bool any = false;
    for (int i = 0; i < options.count; ++i) {
        Glyph glyph;
        const uint32_t code = options.first + static_cast<uint32_t>(i);
        if (!face.render(code, options.style, glyph, error)) return false;
        if (glyph.image.width > 0 && inFitSet(options, code)) {
            // The bottom is relative to the baseline: a top of 12 and a height of 15 give -3,
            // three pixels below it.
            int bottom = glyph.top - glyph.image.height;
            // The first measured glyph sets top and bottom outright. Merging it with the initial 0
            // would stretch the extents to the baseline for glyphs that lie wholly above or below
            // it.
            layout.top = any ? std::max(layout.top, glyph.top) : glyph.top;
            layout.bottom = any ? std::min(layout.bottom, bottom) : bottom;
            layout.widest = std::max(layout.widest, glyph.image.width);
            any = true;
        }
        layout.glyphs.push_back(std::move(glyph));
    }
    return true;
}

bool fits(const Layout& layout, int innerWidth, int innerHeight) {
    return layout.widest <= innerWidth && layout.top - layout.bottom <= innerHeight;
}

}  // namespace

bool generateCharMap(const CharMapOptions& options, RgbaImage& out, std::string* error, int* usedSize) {
    if (options.cellWidth <= 0 || options.cellHeight <= 0 || options.count <= 0 || options.columns < 0 ||
        options.margin < 0) {
        setCharMapError(error, "cell size, count, columns and margin must be positive");
        return false;
    }
    // The last code counts the first: 48 with a count of 10 ends at 57.
    if (options.first + static_cast<uint32_t>(options.count) - 1 > 255) {
        setCharMapError(error, "label atlases index cells by byte: the last character must be at most 255");
        return false;
    }
    int innerWidth = options.cellWidth - 2 * options.margin;
    int innerHeight = options.cellHeight - 2 * options.margin;
    if (innerWidth <= 0 || innerHeight <= 0) {
        setCharMapError(error, "the margin leaves no room in the cell");
        return false;
    }
    // Columns beyond the count would stay empty, so they are cut. Rows round up: 10 characters in
    // 4 columns take (10 + 3) / 4 = 3 rows.
    int columns = options.columns > 0 ? std::min(options.columns, options.count) : options.count;
    int rows = (options.count + columns - 1) / columns;
    if (static_cast<long long>(columns) * options.cellWidth > 4096 ||
        static_cast<long long>(rows) * options.cellHeight > 4096) {
        setCharMapError(error, "the character map would be larger than 4096 pixels");
        return false;
    }

    std::unique_ptr<FontFace> face = FontFace::open(options.fontPath, error);
    if (!face) return false;
    for (int i = 0; i < options.count; ++i)
        if (!face->hasCharacter(options.first + static_cast<uint32_t>(i))) {
            setCharMapError(error, "the font has no glyph for code " + std::to_string(options.first + i));
            return false;
        }

    Layout layout;
    int size = options.size;
    if (size > 0) {
        if (!renderAll(*face, options, size, layout, error)) return false;
        if (!fits(layout, innerWidth, innerHeight)) {
            setCharMapError(error, "at " + std::to_string(size) + " pixels the characters do not fit their cells");
            return false;
        }
    } else {
        // Glyph extents grow with the size (up to a pixel of hinting), so search downwards.
        for (size = options.cellHeight * 2; size > 0; --size) {
            if (!renderAll(*face, options, size, layout, error)) return false;
            if (fits(layout, innerWidth, innerHeight)) break;
        }
        if (size == 0) {
            setCharMapError(error, "the characters fit the cells at no size");
            return false;
        }
    }

    // One baseline for all cells, with the union of the sizing glyphs centred up and down.
    int baseline = options.margin + (innerHeight - (layout.top - layout.bottom)) / 2 + layout.top;
    if (!options.fit.empty()) {
        // A character outside the fit set that overflows is drawn at the largest
        // smaller size at which it fits, moved up or down only if it must.
        for (int i = 0; i < options.count; ++i) {
            const uint32_t code = options.first + static_cast<uint32_t>(i);
            Glyph& glyph = layout.glyphs[static_cast<size_t>(i)];
            if (inFitSet(options, code)) continue;
            // Tests the size alone; the position is corrected after the loop.
            auto fitsCell = [&](const Glyph& g) {
                return g.image.width <= innerWidth && g.image.height <= innerHeight;
            };
            // Rendering replaces the glyph in the layout. The other glyphs are already drawn, so
            // changing the face's size here does not affect them.
            for (int smaller = size - 1; !fitsCell(glyph) && smaller > 0; --smaller) {
                if (!face->setPixelSize(smaller, error, options.widthScale) || !face->render(code, options.style, glyph, error))
                    return false;
            }
            if (!fitsCell(glyph)) {
                setCharMapError(error, "the character of code " + std::to_string(code) + " fits its cell at no size");
                return false;
            }
            const int lastRow = options.cellHeight - options.margin;  // the cell's inner bottom
            // The row just past the glyph. With the baseline at 24, a top of 4, a height of 14 and
            // the inner bottom at 31, this is 34, so the top rises by 3 to 7. The glyph is no
            // taller than the inner cell, so neither shift pushes it over the opposite edge.
            const int bottomRow = baseline - glyph.top + glyph.image.height;
            if (baseline - glyph.top < options.margin) glyph.top = baseline - options.margin;
            else if (bottomRow > lastRow) glyph.top += bottomRow - lastRow;
        }
    }

    Rgb background = options.style.outline > 0 ? options.style.outlineColour : Rgb{255, 255, 255};
    RgbaImage image(columns * options.cellWidth, rows * options.cellHeight, background, 0);
    for (int i = 0; i < options.count; ++i) {
        const Glyph& glyph = layout.glyphs[static_cast<size_t>(i)];
        if (glyph.image.width == 0) continue;
        int cellX = (i % columns) * options.cellWidth;
        int cellY = (i / columns) * options.cellHeight;
        // An odd spare pixel goes to the right: a glyph 15 wide in a cell of 32 has 8 on the left
        // and 9 on the right.
        int x = cellX + (options.cellWidth - glyph.image.width) / 2;
        // Rows count downwards but top counts up from the baseline, hence the subtraction: with
        // the baseline at 24, a top of 20 starts at row 4 of the cell.
        int y = cellY + baseline - glyph.top;
        for (int row = 0; row < glyph.image.height; ++row) {
            const uint8_t* src = glyph.image.at(0, row);
            std::copy(src, src + static_cast<ptrdiff_t>(glyph.image.width) * 4, image.at(x, y + row));
        }
    }
    out = std::move(image);
    // Reports the common size, even if characters outside the fit set were drawn smaller.
    if (usedSize) *usedSize = size;
    return true;
}

}  // namespace birdtools
