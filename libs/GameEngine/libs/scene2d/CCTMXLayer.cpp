/*
 * Draws one tile layer as quads in a sprite batch and lets single cells be read and changed
 * afterwards. Initialisation takes the GIDs out of the layer record, and setupTiles then appends a
 * quad for each usable cell in row order. From there two arrays move in step with the atlas:
 * tiles_ tells what a cell holds, and atlasIndexArray_ tells which cell a quad belongs to.
 * setTileGID chooses between insertion, update and removal, which must leave the quads, both
 * arrays and the atlas indexes of existing tile sprites in agreement. After releaseMap that
 * bookkeeping is gone and only drawing and sprite removal go on.
 */
#include "CCTMXLayer.h"

#include <algorithm>

#include "CCTextureCache.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCTMXLayer, CCSpriteBatchNode)

CCTMXLayer* CCTMXLayer::layerWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo,
                                             CCTMXMapInfo* mapInfo) {
    return NSMakeAutoreleased<CCTMXLayer>(
        [&](CCTMXLayer* l) { return l->initWithTilesetInfo(tileset, layerInfo, mapInfo); });
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    // Stays null for a layer without a tileset; the batch is then set up without an image.
    CCTexture2D* texture = nullptr;
    if (tileset) {
        if (!tileset->sourceImage().empty()) texture = CCTextureCache::sharedTextureCache()->addImage(tileset->sourceImage());
        if (!texture) {
            NSLog("TMX: layer '%s': tileset image '%s' cannot be loaded", layerInfo->name(), tileset->sourceImage());
            return false;
        }
    }
    const CGSize size = layerInfo->layerSize();
    // Starting size of the atlas: room for about a third of the cells, plus one so that an empty
    // layer does not ask for zero. A 10 x 10 layer asks for 36 quads.
    const float capacity = size.width * size.height * 0.35f + 1;
    if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned>(capacity))) return false;

    layerName_ = layerInfo->name();
    layerSize_ = size;
    // Starting limits only; setupTiles widens them with the GIDs it keeps. From the record's
    // defaults of 100000 and 0, a layer using GIDs 5 to 9 ends with 5 and 9.
    minGID_ = layerInfo->minGID();
    maxGID_ = layerInfo->maxGID();
    opacity_ = layerInfo->opacity();
    properties_ = NSMutableDictionary::dictionaryWithDictionary(layerInfo->properties());
    tileset_ = tileset;
    // Tile size and orientation must be set before calculateLayerOffset runs below, since it reads
    // both.
    mapTileSize_ = mapInfo->tileSize();
    layerOrientation_ = mapInfo->orientation();
    setPositionInPixels(calculateLayerOffset(layerInfo->offset()));
    // At most one quad per cell, so the appends in setupTiles need no reallocation.
    atlasIndexArray_.reserve(std::max<size_t>(1, static_cast<size_t>(size.width * size.height)));
    setContentSizeInPixels(CGSizeMake(size.width * mapTileSize_.width, size.height * mapTileSize_.height));
    useAutomaticVertexZ_ = false;
    vertexZvalue_ = 0;
    alphaFuncValue_ = 0;
    // Taken last, after the steps that can fail, so a failed initialisation leaves the GIDs in the
    // record.
    tiles_ = layerInfo->takeTiles();
    return true;
}

CCTMXLayer::~CCTMXLayer() = default;

void CCTMXLayer::releaseMap() {
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::vector<uint32_t>().swap(tiles_);
    std::vector<unsigned>().swap(atlasIndexArray_);
    // Makes checkedCell assert, and removeChild leave the emptied arrays alone.
    released_ = true;
}

// --- set-up -----------------------------------------------------------------------------------

void CCTMXLayer::setupTiles() {
    if (tileset_) {
        // Comes before tileCount is asked below, because which GIDs are tiles depends on the
        // image.
        tileset_->setImageSize(texture()->contentSizeInPixels());
        // Neighbouring tiles of the sheet must not bleed in at the edges.
        texture()->setAliasTexParameters();
    }
    // Must precede the first append: placing a tile reads the vertex z settings found here.
    parseInternalProperties();

    const auto width = static_cast<unsigned>(layerSize_.width), height = static_cast<unsigned>(layerSize_.height);
    // With first GID 10 and 4 tiles, GIDs 10 to 13 are kept, while 14 gives 14 - 10 = 4 and is
    // emptied. A GID below the first is caught before the subtraction, which is unsigned and would
    // wrap. Without a tileset no GID passes.
    const uint32_t tileCount = tileset_ ? tileset_->tileCount() : 0;
    unsigned skipped = 0;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const size_t cell = x + size_t(y) * width;
            const uint32_t gid = tiles_[cell];
            if (gid == 0) continue;
            // Only tiles of the layer's one tileset can be drawn.
            if (!tileset_ || gid < tileset_->firstGid() || gid - tileset_->firstGid() >= tileCount) {
                // A non-zero cell must have an entry in the index array, or atlasIndexForExistantZ
                // would assert for it later; a cell that gets no quad therefore has to read as
                // empty.
                tiles_[cell] = 0;
                ++skipped;
                continue;
            }
            // Going through the rows from the top and each row from the left yields rising cell
            // indexes, which is what lets the append skip the search for a place.
            appendTileForGID(gid, ccp(static_cast<float>(x), static_cast<float>(y)));
            minGID_ = std::min(gid, minGID_);
            maxGID_ = std::max(gid, maxGID_);
        }
    }
    if (skipped)
        NSLog("TMX: layer '%s': %u tiles left empty, their GIDs are not tiles of the layer's tileset", layerName_,
              skipped);
}

void CCTMXLayer::parseInternalProperties() {
    if (NSString* vertexz = properties_->stringObjectForKey("cc_vertexz")) {
        if (vertexz->string() == "automatic") {
            if (layerOrientation_ == CCTMXOrientationHex)
                NSLog("TMX: layer '%s': automatic vertex z is not supported on hexagonal maps", layerName_);
            else
                useAutomaticVertexZ_ = true;
        } else {
            // Any text other than "automatic" is read as a whole number and used for all tiles of
            // the layer.
            vertexZvalue_ = NSStr::intValue(vertexz->string());
        }
    }
    alphaFuncValue_ = NSStr::floatValue(properties_->stringForKey("cc_alpha_func"));
}

// --- geometry ---------------------------------------------------------------------------------

CGPoint CCTMXLayer::calculateLayerOffset(CGPoint pos) const {
    const float w = mapTileSize_.width, h = mapTileSize_.height;
    switch (layerOrientation_) {
    case CCTMXOrientationOrtho:
        // Rows count downwards but pixels upwards, hence the sign. An offset of (2, 3) cells with
        // 32 x 32 tiles gives (64, -96).
        return ccp(pos.x * w, -pos.y * h);
    case CCTMXOrientationIso:
        // A step along x goes half a tile right and half a tile down, a step along y half left and
        // half down. With 64 x 32 tiles, (2, 1) gives (32, -48).
        return ccp(w / 2 * (pos.x - pos.y), h / 2 * (-pos.x - pos.y));
    case CCTMXOrientationHex:
        // Map files may carry one; the layer is shown without it.
        if (pos.x != 0 || pos.y != 0) NSLog("TMX: layer '%s': offset for hexagonal map not implemented yet", layerName_);
        return CGPointZero;
    default:
        return CGPointZero;
    }
}

CGPoint CCTMXLayer::positionAt(CGPoint pos) const {
    switch (layerOrientation_) {
    case CCTMXOrientationOrtho:
        return positionForOrthoAt(pos);
    case CCTMXOrientationIso:
        return positionForIsoAt(pos);
    case CCTMXOrientationHex:
        return positionForHexAt(pos);
    default:
        return CGPointZero;
    }
}

CGPoint CCTMXLayer::positionForOrthoAt(CGPoint pos) const {
    // Gives the tile's lower left corner. In a layer of 10 rows with 32 pixel tiles, row 0 lies at
    // y = 288 and row 9 at y = 0.
    return ccp(pos.x * mapTileSize_.width, (layerSize_.height - pos.y - 1) * mapTileSize_.height);
}

CGPoint CCTMXLayer::positionForIsoAt(CGPoint pos) const {
    // In a 4 x 4 layer with 64 x 32 tiles, cell (0, 0) lies at (96, 96), the top of the diamond,
    // cell (0, 3) at (0, 48), its left corner, and cell (3, 3) at (96, 0), its bottom.
    return ccp(mapTileSize_.width / 2 * (layerSize_.width + pos.x - pos.y - 1),
               mapTileSize_.height / 2 * (layerSize_.height * 2 - pos.x - pos.y - 2));
}

CGPoint CCTMXLayer::positionForHexAt(CGPoint pos) const {
    // Odd columns sit half a tile lower than even ones.
    const float diffY = static_cast<int>(pos.x) % 2 == 1 ? -mapTileSize_.height / 2 : 0;
    // Columns overlap by a quarter of a tile. With 40 x 40 tiles and 5 rows, cell (1, 0) lies at x
    // = 30 and y = 160 - 20 = 140.
    return ccp(pos.x * mapTileSize_.width * 3 / 4, (layerSize_.height - pos.y - 1) * mapTileSize_.height + diffY);
}

int CCTMXLayer::vertexZForPos(CGPoint pos) const {
    if (!useAutomaticVertexZ_) return vertexZvalue_;
    switch (layerOrientation_) {
    case CCTMXOrientationIso: {
        const auto maxVal = static_cast<unsigned>(layerSize_.width + layerSize_.height);
        // Cells lower on the screen get the larger z. In a 10 x 10 layer cell (0, 0) gets -20 and
        // cell (9, 9) gets -2.
        return static_cast<int>(-(static_cast<float>(maxVal) - (pos.x + pos.y)));
    }
    case CCTMXOrientationOrtho:
        // Depends on the row alone: with 10 rows, row 0 gets -10 and row 9 gets -1.
        return static_cast<int>(-(layerSize_.height - pos.y));
    case CCTMXOrientationHex:
        // parseInternalProperties leaves the automatic flag off for hexagonal maps, so arriving
        // here means that rule was broken.
        NSAssert(false, "TMX Hexa zOrder not supported");
        return 0;
    default:
        NSAssert(false, "TMX invalid value");
        return 0;
    }
}

// --- the index array --------------------------------------------------------------------------

unsigned CCTMXLayer::atlasIndexForExistantZ(unsigned z) const {
    // The binary search relies on the ascending order. With entries 0, 2, 5, cell 5 is found at
    // atlas index 2.
    auto it = std::lower_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z);
    NSAssert(it != atlasIndexArray_.end() && *it == z, "TMX atlas index not found. Shall not happen");
    return static_cast<unsigned>(it - atlasIndexArray_.begin());
}

unsigned CCTMXLayer::atlasIndexForNewZ(unsigned z) const {
    // The place that keeps the order: with entries 0, 2, 5, a new cell 3 goes to position 2, ahead
    // of 5.
    return static_cast<unsigned>(std::upper_bound(atlasIndexArray_.begin(), atlasIndexArray_.end(), z) -
                                 atlasIndexArray_.begin());
}

// --- quads through the scratch sprite ---------------------------------------------------------

CCSprite* CCTMXLayer::reusedTileFor(uint32_t gid, CGPoint pos) {
    // One sprite serves every cell written this way, so the returned pointer describes this cell
    // only until the next call.
    const CGRect rect = tileset_->rectForGID(gid);
    if (!reusedTile_)
        reusedTile_ = Ref<CCSprite>::adopt(
            NSMake<CCSprite>([&](CCSprite* s) { return s->initWithBatchNodeRectInPixels(this, rect); }));
    else
        reusedTile_->initWithBatchNodeRectInPixels(this, rect);
    placeTile(reusedTile_.get(), pos);
    return reusedTile_.get();
}

void CCTMXLayer::placeTile(CCSprite* tile, CGPoint pos) const {
    tile->setPositionInPixels(positionAt(pos));
    tile->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    // positionAt answers the tile's lower left corner, so the anchor has to be that corner too.
    tile->setAnchorPoint(CGPointZero);
    tile->setOpacity(opacity_);
}

CCSprite* CCTMXLayer::appendTileForGID(uint32_t gid, CGPoint pos) {
    const auto z = static_cast<unsigned>(pos.x + pos.y * layerSize_.width);
    CCSprite* tile = reusedTileFor(gid, pos);
    // The end of the array is the right place only if this cell comes after all those already
    // held, as it does in setupTiles. tiles_ is not written, since the GID was read from there.
    const auto indexForZ = static_cast<unsigned>(atlasIndexArray_.size());
    addQuadFromSprite(tile, indexForZ);
    atlasIndexArray_.push_back(z);
    return tile;
}

CCSprite* CCTMXLayer::insertTileForGID(uint32_t gid, CGPoint pos) {
    const auto z = static_cast<unsigned>(pos.x + pos.y * layerSize_.width);
    CCSprite* tile = reusedTileFor(gid, pos);
    const unsigned indexForZ = atlasIndexForNewZ(z);
    // Quad and index entry go in at the same position; otherwise every later cell would find its
    // neighbour's quad.
    addQuadFromSprite(tile, indexForZ);
    atlasIndexArray_.insert(atlasIndexArray_.begin() + indexForZ, z);
    // The sprites of later cells moved up one quad.
    if (CCArray* children = this->children()) {
        for (NSObject* o : *children) {
            auto* sprite = static_cast<CCSprite*>(o);
            // Equality counts, because the quad that stood at this position belongs to a later
            // cell. After an insertion at 2, sprites at 2 and 3 go to 3 and 4, while 0 and 1 stay.
            if (sprite->atlasIndex() >= indexForZ) sprite->setAtlasIndex(sprite->atlasIndex() + 1);
        }
    }
    tiles_[z] = gid;
    return tile;
}

CCSprite* CCTMXLayer::updateTileForGID(uint32_t gid, CGPoint pos) {
    const auto z = static_cast<unsigned>(pos.x + pos.y * layerSize_.width);
    CCSprite* tile = reusedTileFor(gid, pos);
    // The cell already owns a quad, so it is overwritten in place and neither the index array nor
    // other sprites change.
    const unsigned indexForZ = atlasIndexForExistantZ(z);
    // The whole quad: the new tile's texture coordinates, then its corners.
    const ccV3F_C4B_T2F_Quad quad = tile->quad();
    textureAtlas()->updateQuad(&quad, indexForZ);
    // The scratch sprite has to point at the cell's quad and be marked dirty before
    // updateTransform, which then writes the corners there.
    tile->setAtlasIndex(indexForZ);
    tile->setDirty(true);
    tile->updateTransform();
    tiles_[z] = gid;
    return tile;
}

// --- cells ------------------------------------------------------------------------------------

unsigned CCTMXLayer::checkedCell(CGPoint pos) const {
    // Column and row are tested separately, since the index alone would hide an error: with 10
    // columns, (12, 0) would give 12, which is a real cell of row 1.
    NSAssert(pos.x < layerSize_.width && pos.y < layerSize_.height && pos.x >= 0 && pos.y >= 0,
             "TMXLayer: invalid position");
    NSAssert(!released_, "TMXLayer: the tiles map has been released");
    return static_cast<unsigned>(pos.x + pos.y * layerSize_.width);
}

CCSprite* CCTMXLayer::tileAt(CGPoint pos) {
    const unsigned z = checkedCell(pos);
    const uint32_t gid = tiles_[z];
    if (gid == 0) return nullptr;
    if (auto* existing = static_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) return existing;

    const CGRect rect = tileset_->rectForGID(gid);
    // A sprite of its own rather than the scratch one, because the caller may hold it while other
    // cells are being written.
    Ref<CCSprite> tile = Ref<CCSprite>::adopt(
        NSMake<CCSprite>([&](CCSprite* s) { return s->initWithBatchNodeRectInPixels(this, rect); }));
    placeTile(tile.get(), pos);
    // The cell's quad has been in the atlas since it was filled, so the sprite is attached to that
    // quad instead of adding a second.
    addSpriteWithoutQuad(tile.get(), atlasIndexForExistantZ(z), static_cast<int>(z));
    return tile.get();
}

uint32_t CCTMXLayer::tileGIDAt(CGPoint pos) const { return tiles_[checkedCell(pos)]; }

void CCTMXLayer::setTileGID(uint32_t gid, CGPoint pos) {
    const unsigned z = checkedCell(pos);
    NSAssert(gid == 0 || (tileset_ && gid >= tileset_->firstGid()), "TMXLayer: invalid gid");
    const uint32_t current = tiles_[z];
    if (current == gid) return;
    if (gid == 0) {
        removeTileAt(pos);
    } else if (current == 0) {
        insertTileForGID(gid, pos);
    } else if (auto* sprite = static_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) {
        // A cell with its own sprite is changed through that sprite; writing the quad from the
        // scratch sprite would leave the existing one with the old rectangle.
        const CGRect rect = tileset_->rectForGID(gid);
        sprite->setTextureRectInPixels(rect, false, rect.size);
        tiles_[z] = gid;
    } else {
        updateTileForGID(gid, pos);
    }
}

void CCTMXLayer::removeTileAt(CGPoint pos) {
    const unsigned z = checkedCell(pos);
    if (tiles_[z] == 0) return;
    // Looked up while the entry still exists; the erase below makes the cell unfindable.
    const unsigned atlasIndex = atlasIndexForExistantZ(z);
    tiles_[z] = 0;
    atlasIndexArray_.erase(atlasIndexArray_.begin() + atlasIndex);
    if (auto* sprite = static_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) {
        // Calls the batch's version, not this class's override: the entry is already erased, so
        // the override would take the next cell's entry at the same position and empty that cell
        // as well.
        CCSpriteBatchNode::removeChild(sprite, true);
        return;
    }
    textureAtlas()->removeQuadAtIndex(atlasIndex);
    // The sprites of later cells moved down one quad.
    if (CCArray* children = this->children()) {
        for (NSObject* o : *children) {
            auto* sprite = static_cast<CCSprite*>(o);
            // For a quad removed at 2, a sprite at 3 goes to 2, while those at 0 and 1 stay.
            if (sprite->atlasIndex() >= atlasIndex) sprite->setAtlasIndex(sprite->atlasIndex() - 1);
        }
    }
}

NSObject* CCTMXLayer::propertyNamed(const std::string& name) const { return properties_->objectForKey(name); }

// --- children and drawing ---------------------------------------------------------------------

void CCTMXLayer::addChild(CCNode*, int, int) {
    NSAssert(false, "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
}

void CCTMXLayer::removeChild(CCNode* node, bool cleanup) {
    if (!node) return;
    NSAssert(children_ && children_->containsObject(node), "Tile does not belong to TMXLayer");
    auto* sprite = static_cast<CCSprite*>(node);
    // Read before the batch lets go of the sprite, as it leads back to the cell.
    const unsigned atlasIndex = sprite->atlasIndex();
    // After releaseMap both arrays are empty, so only the sprite and its quad are removed.
    if (!released_ && atlasIndex < atlasIndexArray_.size()) {
        tiles_[atlasIndexArray_[atlasIndex]] = 0;
        atlasIndexArray_.erase(atlasIndexArray_.begin() + atlasIndex);
    }
    CCSpriteBatchNode::removeChild(sprite, cleanup);
}

void CCTMXLayer::draw() {
    if (useAutomaticVertexZ_) {
        // Drops pixels whose alpha is not above the reference, so that the clear parts of a tile
        // write no depth and do not hide tiles behind them.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, alphaFuncValue_);
    }
    CCSpriteBatchNode::draw();
    // Switched off again so that nodes drawn later are not tested.
    if (useAutomaticVertexZ_) glDisable(GL_ALPHA_TEST);
}
