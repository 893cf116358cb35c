#pragma once
// Sprite sheets: named images packed into one power-of-two page, described by a
// sprite-frame property list (format 2: frame, offset, rotated, sourceSize).
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace birdtools {

struct SheetFrame {
    std::string name;   // e.g. "tree.png"
    RgbaImage image;
    int x = 0, y = 0;   // placed on the page, pixels from its top-left
};

struct SheetOptions {
    int spacing = 2;     // blank pixels between frames, so filtering never reads a neighbour
    int maxPage = 2048;  // largest page side
};

// Places every frame on the smallest page (by area, then the squarer one) that holds
// them all; frames are never turned. The result depends only on the frames.
bool packSheet(std::vector<SheetFrame>& frames, const SheetOptions& options, RgbaImage& page, std::string* error);

// The property list of the packed frames; the page is named `textureFileName`.
std::string formatSheetPlist(const std::vector<SheetFrame>& frames, int pageWidth, int pageHeight,
                             const std::string& textureFileName);

// The part of `image` inside the rectangle, which must lie within it.
bool cropImage(const RgbaImage& image, int x, int y, int w, int h, RgbaImage& out, std::string* error);

}  // namespace birdtools
