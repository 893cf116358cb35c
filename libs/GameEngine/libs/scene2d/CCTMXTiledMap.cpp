/*
 * Turns a parsed TMX map into a node tree. The map info is read first and its sizes, object groups
 * and property tables are taken over; then each visible layer gets the tileset its GIDs call for
 * and becomes a child. One unusable visible layer makes the whole init fail. The lookups walk the
 * children or the containers taken from the map info, so they need a successful init.
 */
#include "CCTMXTiledMap.h"

#include <algorithm>

#include "Foundation/NSLog.h"

NS_IMPLEMENT_CLASS(CCTMXTiledMap, CCNode)

CCTMXTiledMap* CCTMXTiledMap::tiledMapWithTMXFile(const std::string& tmxFile) {
    return NSMakeAutoreleased<CCTMXTiledMap>([&](CCTMXTiledMap* m) { return m->initWithTMXFile(tmxFile); });
}

bool CCTMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    NSAssert(!tmxFile.empty(), "TMXTiledMap: tmx file should not bi nil");
    if (!CCNode::init()) return false;
    setContentSize(CGSizeZero);

    CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithTMXFile(tmxFile);
    if (!mapInfo) {
        NSLog("TMXTiledMap: cannot read map '%s'", tmxFile);
        return false;
    }
    // The file has been read by now; this stops a map without a single tileset, which no layer
    // could draw from.
    if (mapInfo->tilesets()->count() == 0) {
        NSLog("TMXTiledMap: Map not found. Please check the filename.");
        return false;
    }
    mapSize_ = mapInfo->mapSize();
    tileSize_ = mapInfo->tileSize();
    mapOrientation_ = mapInfo->orientation();
    // These containers are shared with the map info, not copied.
    objectGroups_ = mapInfo->objectGroups();
    properties_ = mapInfo->properties();
    tileProperties_ = mapInfo->tileProperties();

    int idx = 0;
    for (NSObject* o : *mapInfo->layers()) {
        auto* layerInfo = static_cast<CCTMXLayerInfo*>(o);
        // Skipped before the tile check, so a hidden layer with unreadable data does not fail the
        // map. It uses up no index either: visible, hidden, visible gives the children 0 and 1.
        if (!layerInfo->visible()) continue;
        if (!layerInfo->hasTiles()) {
            NSLog("TMXTiledMap: layer '%s' has no readable tile data", layerInfo->name());
            return false;
        }
        CCTMXLayer* child = parseLayer(layerInfo, mapInfo);
        if (!child) return false;
        addChild(child, idx, idx);
        const CGSize childSize = child->contentSize();
        const CGSize current = contentSize();
        // Width and height grow independently: layers of 320x100 and 200x240 give 320x240.
        setContentSize(CGSizeMake(std::max(current.width, childSize.width), std::max(current.height, childSize.height)));
        ++idx;
    }
    return true;
}

CCTMXLayer* CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    CCTMXLayer* layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
    if (!layer) return nullptr;
    layer->setupTiles();
    return layer;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    NSMutableArray* tilesets = mapInfo->tilesets();
    const std::vector<uint32_t>& tiles = layerInfo->tiles();
    // Goes from the last tileset to the first, and one GID that reaches the first GID is enough.
    // With first GIDs 1 and 101, a layer holding 5, 0 and 120 gets the second tileset; one holding
    // only 5 and 0 gets the first. GID 0 marks an empty cell and is passed over, so a layer of
    // zeros gets nullptr.
    for (unsigned i = tilesets->count(); i-- > 0;) {
        auto* tileset = static_cast<CCTMXTilesetInfo*>(tilesets->objectAtIndex(i));
        for (uint32_t gid : tiles)
            if (gid != 0 && gid >= tileset->firstGid()) return tileset;
    }
    return nullptr;
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& layerName) const {
    // There may be no child array yet, and children of other node types can be added, hence the
    // null test and the dynamic_cast.
    if (CCArray* c = children())
        for (NSObject* o : *c)
            if (auto* layer = dynamic_cast<CCTMXLayer*>(o); layer && layer->layerName() == layerName) return layer;
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& groupName) const {
    for (NSObject* o : *objectGroups_)
        if (auto* group = static_cast<CCTMXObjectGroup*>(o); group->groupName() == groupName) return group;
    return nullptr;
}

NSObject* CCTMXTiledMap::propertyNamed(const std::string& propertyName) const {
    return properties_->objectForKey(propertyName);
}

NSDictionary* CCTMXTiledMap::propertiesForGID(int gid) const {
    // The keys are unsigned decimals, so a GID with its top bit set, negative as an int, must be
    // converted first: -2147483647 looks up "2147483649".
    return static_cast<NSDictionary*>(tileProperties_->objectForKey(std::to_string(static_cast<uint32_t>(gid))));
}
