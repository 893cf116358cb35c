#pragma once
// The node that shows a TMX map: one CCTMXLayer child per visible tile layer
// (z order and tag count the visible layers from 0), and the map's object
// groups and properties. Its content size covers every layer.
//
// A map that cannot be read, has no tileset, or has a visible layer whose
// tiles could not be read or whose tileset image is missing gives nil, with
// the reason logged.
#include <string>

#include "CCNode.h"
#include "CCTMXLayer.h"
#include "CCTMXMapInfo.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/Ref.h"

class CCTMXTiledMap : public CCNode {
    NS_CLASS(CCTMXTiledMap, CCNode)

    // Autoreleased, or nullptr. Asserts "TMXTiledMap: tmx file should not bi
    // nil" for "".
    static CCTMXTiledMap* tiledMapWithTMXFile(const std::string& tmxFile);
    bool initWithTMXFile(const std::string& tmxFile);

    // The first layer child of that name, nullptr when none.
    CCTMXLayer* layerNamed(const std::string& layerName) const;
    // The first object group of that name, nullptr when none.
    CCTMXObjectGroup* objectGroupNamed(const std::string& groupName) const;
    CCTMXObjectGroup* groupNamed(const std::string& groupName) const { return objectGroupNamed(groupName); }
    // The map property's value, nullptr when absent.
    NSObject* propertyNamed(const std::string& propertyName) const;
    // The tile's property dictionary, nullptr when it has none.
    NSDictionary* propertiesForGID(int gid) const;

    // Cells across and down.
    CGSize mapSize() const { return mapSize_; }
    // Pixels.
    CGSize tileSize() const { return tileSize_; }
    CCTMXOrientation mapOrientation() const { return mapOrientation_; }
    NSMutableArray* objectGroups() const { return objectGroups_.get(); }
    NSMutableDictionary* properties() const { return properties_.get(); }

    // The tileset whose first GID some GID of the layer reaches, the last
    // such in file order; nullptr for a layer without tiles.
    static CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

private:
    CCTMXLayer* parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    CGSize mapSize_;
    CGSize tileSize_;
    CCTMXOrientation mapOrientation_ = CCTMXOrientationOrtho;
    Ref<NSMutableArray> objectGroups_;
    Ref<NSMutableDictionary> properties_;
    Ref<NSMutableDictionary> tileProperties_;
};
