/*
 * Builds one textured quad for each map cell whose red byte is not 0, and keeps the image, the
 * quads and a cell-to-quad table in step. Loading reads the image, counts the filled cells, sizes
 * the atlas by that count, then writes quads and table in one walk. A later tile change looks up
 * its quad in the table and rewrites that one alone. The count is fixed at load, so a cell cannot
 * switch between empty and filled.
 */
#include "CCTileMapAtlas.h"

#include <cmath>
#include <cstdio>

#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Support/CCFileUtils.h"

NS_IMPLEMENT_CLASS(CCTileMapAtlas, CCAtlasNode)

namespace {
// The comma keeps cells apart: (1, 23) gives "1,23" and (12, 3) gives "12,3", where bare digits
// would give "123" for both.
std::string keyFor(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
}  // namespace

CCTileMapAtlas* CCTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                         int tileWidth, int tileHeight) {
    return NSMakeAutoreleased<CCTileMapAtlas>(
        [&](CCTileMapAtlas* a) { return a->initWithTileFile(tile, mapFile, tileWidth, tileHeight); });
}

bool CCTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                      int tileHeight) {
    // The map has to come first: the base class is given the number of quads, which only the image
    // can tell.
    if (!loadTGAfile(mapFile)) return false;
    calculateItemsToRender();
    if (itemsToRender_ > kCCTileMapAtlasMaxItems) {
        NSLog("TileMapAtlas: map '%s' fills more than %d cells", mapFile, kCCTileMapAtlasMaxItems);
        return false;
    }
    // Checked before the casts, since -1 would become a huge unsigned tile size.
    if (tileWidth < 0 || tileHeight < 0) return false;
    if (!CCAtlasNode::initWithTileFile(tile, static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight),
                                       static_cast<unsigned>(itemsToRender_)))
        return false;
    // The table must exist before updateAtlasValues, which stores an entry for each quad it
    // writes.
    posToAtlasIndex_ = NSMutableDictionary::dictionaryWithCapacity(static_cast<unsigned>(itemsToRender_));
    updateAtlasValues();
    setContentSizeInPixels(CGSizeMake(static_cast<float>(itemWidth_) * tgaInfo_->width,
                                      static_cast<float>(itemHeight_) * tgaInfo_->height));
    return true;
}

CCTileMapAtlas::~CCTileMapAtlas() { tgaDestroy(tgaInfo_); }

// Failures leave in two ways: a map over the limits returns false, while one that tgaLoad cannot
// read raises an exception. If the header cannot be opened or read, or gives a size of 0 or less,
// the limits are passed over and tgaLoad decides.
bool CCTileMapAtlas::loadTGAfile(const std::string& file) {
    NSAssert(!file.empty(), "file must be non-nil");
    const std::string path = CCFileUtils::fullPathFromRelativePath(file);
    // The header first: a map too large or of a depth the cells cannot be
    // read from is refused before its pixels are read.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        sImageTGA header{};
        const bool read = tgaLoadHeader(f, &header);
        std::fclose(f);
        if (read && header.width > 0 && header.height > 0) {
            if (long(header.width) * long(header.height) > kCCTileMapAtlasMaxCells) {
                NSLog("TileMapAtlas: map '%s' of %d x %d cells is too large", file, header.width, header.height);
                return false;
            }
            if (header.pixelDepth != 24 && header.pixelDepth != 32) {
                NSLog("TileMapAtlas: map '%s' has %d-bit pixels; only 24 and 32 are read", file, header.pixelDepth);
                return false;
            }
        }
    }
    tgaInfo_ = tgaLoad(path.c_str());
    if (!tgaInfo_ || tgaInfo_->status != TGA_OK) {
        NSLog("TileMapAtas cannot load TGA file '%s' (status %d)", file, tgaInfo_ ? tgaInfo_->status : TGA_ERROR_MEMORY);
        tgaDestroy(tgaInfo_);
        tgaInfo_ = nullptr;
        // A map file that is missing or unreadable is the caller's error to catch.
        NSException::raise("TileMapAtlasLoadTGA", "TileMapAtas cannot load TGA file");
    }
    return true;
}

// Rows follow one another without padding. In a 24-bit map 10 cells wide, cell (3, 2) is pixel 23
// and starts at byte 69. Bounds are not checked here, so the caller must pass a cell inside the
// map.
size_t CCTileMapAtlas::pixelOffset(ccGridSize pos) const {
    return (size_t(pos.x) + size_t(pos.y) * size_t(tgaInfo_->width)) * (tgaInfo_->pixelDepth / 8);
}

// updateAtlasValues must use the same test for a filled cell, or the quads would no longer match
// the atlas size.
void CCTileMapAtlas::calculateItemsToRender() {
    NSAssert(tgaInfo_ != nullptr, "tgaInfo must be non-nil");
    itemsToRender_ = 0;
    for (int x = 0; x < tgaInfo_->width; ++x)
        for (int y = 0; y < tgaInfo_->height; ++y)
            if (tgaInfo_->imageData[pixelOffset(ccg(x, y))] != 0) ++itemsToRender_;
}

void CCTileMapAtlas::updateAtlasValues() {
    NSAssert(tgaInfo_ != nullptr, "tgaInfo must be non-nil");
    unsigned total = 0;
    for (int x = 0; x < tgaInfo_->width; ++x) {
        // The bound on total ends the writing once all counted quads are done, so no index passes
        // the capacity asked for at load.
        for (int y = 0; y < tgaInfo_->height && total < static_cast<unsigned>(itemsToRender_); ++y) {
            const unsigned char* p = &tgaInfo_->imageData[pixelOffset(ccg(x, y))];
            if (p[0] == 0) continue;
            updateAtlasValueAt(ccg(x, y), ccColor3B{p[0], p[1], p[2]}, total);
            // Quad numbers follow the walk: if only (0, 4), (1, 0) and (1, 2) are filled, they get
            // 0, 1 and 2.
            posToAtlasIndex_->setObject(NSNumber::numberWithInt(static_cast<int>(total)), keyFor(x, y));
            ++total;
        }
    }
}

// With 4 tiles per row, red 5 gives column 1 and row 1; for 16 x 16 tiles on a 64 x 64 sheet that
// is 0.25 to 0.5 in both directions. The quad is replaced whole, so index must belong to pos.
void CCTileMapAtlas::updateAtlasValueAt(ccGridSize pos, ccColor3B value, unsigned index) {
    // A sheet narrower than one tile still counts one tile per row.
    const unsigned perRow = itemsPerRow_ ? itemsPerRow_ : 1;
    const unsigned column = value.r % perRow, row = value.r / perRow;
    CCTexture2D* texture = textureAtlas_->texture();
    const float textureWide = static_cast<float>(texture->pixelsWide());
    const float textureHigh = static_cast<float>(texture->pixelsHigh());
    const float iw = static_cast<float>(itemWidth_), ih = static_cast<float>(itemHeight_);

    const float left = static_cast<float>(column) * iw / textureWide;
    const float right = left + iw / textureWide;
    const float top = static_cast<float>(row) * ih / textureHigh;
    const float bottom = top + ih / textureHigh;

    ccV3F_C4B_T2F_Quad quad{};
    // Texture rows count down from the top of the sheet while cells count up, so the top corners
    // take the smaller texture coordinate but the larger y.
    quad.tl.texCoords = ccTex2F{left, top};
    quad.tr.texCoords = ccTex2F{right, top};
    quad.bl.texCoords = ccTex2F{left, bottom};
    quad.br.texCoords = ccTex2F{right, bottom};

    // Whole pixels.
    const float x0 = std::trunc(static_cast<float>(pos.x) * iw), x1 = std::trunc(static_cast<float>(pos.x) * iw + iw);
    const float y0 = std::trunc(static_cast<float>(pos.y) * ih), y1 = std::trunc(static_cast<float>(pos.y) * ih + ih);
    quad.bl.vertices = ccVertex3F{x0, y0, 0};
    quad.br.vertices = ccVertex3F{x1, y0, 0};
    quad.tl.vertices = ccVertex3F{x0, y1, 0};
    quad.tr.vertices = ccVertex3F{x1, y1, 0};
    textureAtlas_->updateQuad(&quad, index);
}

ccColor3B CCTileMapAtlas::tileAt(ccGridSize pos) const {
    NSAssert(tgaInfo_ != nullptr, "tgaInfo must not be nil");
    NSAssert(pos.x >= 0 && pos.x < tgaInfo_->width, "Invalid position.x");
    NSAssert(pos.y >= 0 && pos.y < tgaInfo_->height, "Invalid position.y");
    const unsigned char* p = &tgaInfo_->imageData[pixelOffset(pos)];
    return ccColor3B{p[0], p[1], p[2]};
}

void CCTileMapAtlas::setTile(ccColor3B tile, ccGridSize pos) {
    NSAssert(tgaInfo_ != nullptr, "tgaInfo must not be nil");
    NSAssert(posToAtlasIndex_ != nullptr, "posToAtlasIndex must not be nil");
    NSAssert(pos.x >= 0 && pos.x < tgaInfo_->width, "Invalid position.x");
    NSAssert(pos.y >= 0 && pos.y < tgaInfo_->height, "Invalid position.y");
    // Red 0 would mark the cell empty in the image while its quad stayed in the atlas.
    NSAssert(tile.r != 0, "R component must be non 0");
    unsigned char* p = &tgaInfo_->imageData[pixelOffset(pos)];
    // An empty cell was given no quad at load, so there is nothing to change and the call is
    // ignored.
    if (p[0] == 0) return;
    p[0] = tile.r;
    p[1] = tile.g;
    p[2] = tile.b;
    auto* index = static_cast<NSNumber*>(posToAtlasIndex_->objectForKey(keyFor(pos.x, pos.y)));
    if (!index) return;
    updateAtlasValueAt(pos, tile, index->unsignedIntValue());
}

// Clearing the pointers keeps the destructor from destroying the same image twice and makes a
// later tileAt or setTile stop at its assertion.
void CCTileMapAtlas::releaseMap() {
    tgaDestroy(tgaInfo_);
    tgaInfo_ = nullptr;
    posToAtlasIndex_ = nullptr;
}
