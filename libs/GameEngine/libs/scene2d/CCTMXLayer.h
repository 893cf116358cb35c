#pragma once
// One tile layer of a TMX map, drawn as a sprite batch over its tileset's
// image: every non-empty cell is one quad of the batch's atlas, and a sprite
// exists only for a cell someone asked for with tileAt, so a large map costs
// a quad per tile and no node per tile. Cells without a sprite are written
// through one scratch sprite.
//
// A cell (x, y), row 0 at the top, has the index ("z") x + y × width. The
// index array holds the cell index of every quad in ascending order, so a
// cell's quad sits at the position of its index there (its atlas index);
// sprites made for cells carry the cell index as their tag.
//
// Layer property "cc_vertexz": "automatic" gives every tile a vertex z from
// its row (and, isometric, its column) and draws with an alpha test whose
// reference is property "cc_alpha_func"; a number is a fixed vertex z.
#include <cstdint>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTMXMapInfo.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/Ref.h"

class CCTMXLayer : public CCSpriteBatchNode {
    NS_CLASS(CCTMXLayer, CCSpriteBatchNode)

    // Autoreleased, or nullptr. The tileset may be nullptr for a layer
    // without tiles.
    static CCTMXLayer* layerWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo,
                                            CCTMXMapInfo* mapInfo);
    // Takes over the record's GIDs. False when the tileset's image cannot
    // be loaded (logged).
    bool initWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    ~CCTMXLayer() override;

    // Makes a quad for every non-empty cell.
    // Cells whose GID is not a tile of the layer's tileset (another tileset's,
    // or beyond its image) are emptied with one logged line per layer. Called
    // once by the map.
    void setupTiles();
    // Frees the GIDs and the index array; the quads stay drawn but no cell
    // can be read or changed afterwards.
    void releaseMap();

    // The cell's sprite, made on first request (the same sprite afterwards),
    // nullptr for an empty cell. Asserts "TMXLayer: invalid position" and
    // "TMXLayer: the tiles map has been released".
    CCSprite* tileAt(CGPoint pos);
    // 0 for an empty cell; the same assertions.
    uint32_t tileGIDAt(CGPoint pos) const;
    // The same GID changes nothing, 0 removes, an empty cell gets a quad in
    // index order. Also asserts "TMXLayer: invalid gid" for a GID below the
    // tileset's first.
    void setTileGID(uint32_t gid, CGPoint pos);
    void removeTileAt(CGPoint pos);
    // The cell's position in pixels, by orientation.
    CGPoint positionAt(CGPoint pos) const;
    // The layer property's value, nullptr when absent.
    NSObject* propertyNamed(const std::string& name) const;

    // Refused: asserts "addChild: is not supported on CCTMXLayer. Instead use
    // setTileGID:at:/tileAt:".
    using CCSpriteBatchNode::addChild;
    void addChild(CCNode* child, int z, int tag) override;
    // For tile sprites: the cell empties too. Asserts "Tile does not belong
    // to TMXLayer" for a sprite that is not a child.
    void removeChild(CCNode* child, bool cleanup) override;
    void draw() override;

    CCTMXTilesetInfo* tileset() const { return tileset_.get(); }
    void setTileset(CCTMXTilesetInfo* tileset) { tileset_ = tileset; }
    const std::string& layerName() const { return layerName_; }
    void setLayerName(const std::string& name) { layerName_ = name; }
    CGSize layerSize() const { return layerSize_; }
    CGSize mapTileSize() const { return mapTileSize_; }
    const std::vector<uint32_t>& tiles() const { return tiles_; }
    CCTMXOrientation layerOrientation() const { return layerOrientation_; }
    NSMutableDictionary* properties() const { return properties_.get(); }
    uint32_t minGID() const { return minGID_; }
    uint32_t maxGID() const { return maxGID_; }
    bool useAutomaticVertexZ() const { return useAutomaticVertexZ_; }
    int vertexZvalue() const { return vertexZvalue_; }
    float alphaFuncValue() const { return alphaFuncValue_; }
    // Cell indexes of the quads, ascending.
    const std::vector<unsigned>& atlasIndexArray() const { return atlasIndexArray_; }

    // Internal steps, open for tests.
    CGPoint calculateLayerOffset(CGPoint offset) const;
    int vertexZForPos(CGPoint pos) const;
    unsigned atlasIndexForExistantZ(unsigned z) const;
    unsigned atlasIndexForNewZ(unsigned z) const;

private:
    void parseInternalProperties();
    CGPoint positionForOrthoAt(CGPoint pos) const;
    CGPoint positionForIsoAt(CGPoint pos) const;
    CGPoint positionForHexAt(CGPoint pos) const;
    // A tile sprite placed on a cell: the cell's position and vertex z,
    // anchor (0, 0), the layer's opacity.
    void placeTile(CCSprite* tile, CGPoint pos) const;
    // The scratch sprite with the GID's rectangle, placed on the cell.
    CCSprite* reusedTileFor(uint32_t gid, CGPoint pos);
    CCSprite* appendTileForGID(uint32_t gid, CGPoint pos);
    CCSprite* insertTileForGID(uint32_t gid, CGPoint pos);
    CCSprite* updateTileForGID(uint32_t gid, CGPoint pos);
    // The checks shared by the cell operations; answers the cell index.
    unsigned checkedCell(CGPoint pos) const;

    Ref<CCTMXTilesetInfo> tileset_;
    std::string layerName_;
    CGSize layerSize_;
    CGSize mapTileSize_;
    std::vector<uint32_t> tiles_;
    bool released_ = false;
    CCTMXOrientation layerOrientation_ = CCTMXOrientationOrtho;
    Ref<NSMutableDictionary> properties_;
    uint8_t opacity_ = 255;
    uint32_t minGID_ = 0;
    uint32_t maxGID_ = 0;
    int vertexZvalue_ = 0;
    bool useAutomaticVertexZ_ = false;
    float alphaFuncValue_ = 0;
    Ref<CCSprite> reusedTile_;
    std::vector<unsigned> atlasIndexArray_;
};
