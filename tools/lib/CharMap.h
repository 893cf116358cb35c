#pragma once
// Character maps for label atlases: consecutive characters drawn into equal cells,
// left to right and then row by row.
#include <cstdint>
#include <string>

#include "FontFace.h"
#include "RgbaImage.h"

namespace birdtools {

struct CharMapOptions {
    std::string fontPath;
    int cellWidth = 0, cellHeight = 0;  // pixels
    uint32_t first = 0;                 // the character of cell 0; label atlases index by byte
    int count = 0;
    int columns = 0;  // cells across; 0 puts all in one row
    int size = 0;     // pixel size; 0 picks the largest at which every character fits its cell
    // When not empty, only these characters choose the size (the ones a label
    // really shows, say the digits); any other that would then overflow its
    // cell is drawn smaller, on the same baseline where it can.
    std::u32string fit;
    double widthScale = 1;  // below 1 draws narrower characters, so that they can stand taller
    int margin = 1;   // blank pixels kept inside each cell's edges
    GlyphStyle style;
};

// Every cell shares one baseline; each character is centred across its cell.
// `usedSize` receives the pixel size drawn at.
bool generateCharMap(const CharMapOptions& options, RgbaImage& out, std::string* error, int* usedSize = nullptr);

}  // namespace birdtools
