#pragma once
// A grid map whose layout is a TGA image: each pixel is one cell, and the
// pixel's red component picks the tile from a tile sheet (row by row, 0 =
// empty cell); green and blue are kept with the cell but not drawn. All
// tiles are quads of one atlas, drawn in one call with one colour. Cells can
// change tiles at run time but never go from empty to filled: the quads are
// counted when the map loads.
//
// Map images with 24- or 32-bit pixels are read. A map image that cannot be
// loaded, has another pixel depth or more than kCCTileMapAtlasMaxCells
// cells, or more than kCCTileMapAtlasMaxItems non-empty ones, gives nil with
// the reason logged.
#include <string>

#include "CCAtlasNode.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/Ref.h"
#include "Support/TGAlib.h"
#include "ccTypes.h"

constexpr long kCCTileMapAtlasMaxCells = 1L << 22;
constexpr int kCCTileMapAtlasMaxItems = 1 << 18;

class CCTileMapAtlas : public CCAtlasNode {
    NS_CLASS(CCTileMapAtlas, CCAtlasNode)

    // Tile size in points. Autoreleased, or nullptr.
    static CCTileMapAtlas* tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                    int tileWidth, int tileHeight);
    // Asserts "file must be non-nil" for an empty map file name.
    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
    ~CCTileMapAtlas() override;

    // The cell's value. Asserts "tgaInfo must not be nil", "Invalid
    // position.x" and "Invalid position.y" (outside the map either way).
    ccColor3B tileAt(ccGridSize pos) const;
    // A filled cell takes the tile; an empty one stays empty. The same
    // assertions, "posToAtlasIndex must not be nil", and "R component must be
    // non 0".
    void setTile(ccColor3B tile, ccGridSize pos);
    // Frees the map image and the cell-to-quad table; the quads stay drawn.
    void releaseMap();

    const sImageTGA* tgaInfo() const { return tgaInfo_; }
    // "x,y" of each filled cell to its quad index.
    NSMutableDictionary* posToAtlasIndex() const { return posToAtlasIndex_.get(); }
    int itemsToRender() const { return itemsToRender_; }

    // Writes every filled cell's quad, column by column.
    void updateAtlasValues() override;
    void updateAtlasValueAt(ccGridSize pos, ccColor3B value, unsigned index);

private:
    bool loadTGAfile(const std::string& file);
    void calculateItemsToRender();
    size_t pixelOffset(ccGridSize pos) const;

    sImageTGA* tgaInfo_ = nullptr;
    Ref<NSMutableDictionary> posToAtlasIndex_;
    int itemsToRender_ = 0;
};
