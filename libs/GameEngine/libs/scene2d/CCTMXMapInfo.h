#pragma once
// Reads one TMX map file (XML from a map editor) into plain records: the
// map's orientation, size and tile size, its tilesets (also ones kept in
// files of their own, which must lie in the map's folder or below it), its
// tile layers (GIDs Base64-encoded, optionally gzip- or zlib-compressed),
// object groups and properties.
//
// Map files come from users: a file that is not well-formed XML, an encoding
// or compression other than Base64 with gzip or zlib, a tileset with
// impossible sizes, a missing or outside tileset file, and layers larger
// than kCCTMXMaxCells in all make the reader fail with a logged reason. A
// layer whose data cannot be decoded, or decodes to another length than its
// size calls for, is kept without tiles (logged); the map node refuses to
// show such a layer.
#include <cstdint>
#include <string>

#include "CCTMXLayerInfo.h"
#include "CCTMXObjectGroup.h"
#include "CCTMXTilesetInfo.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSXMLParser.h"

using CCTMXOrientation = int;
constexpr CCTMXOrientation CCTMXOrientationOrtho = 0;
constexpr CCTMXOrientation CCTMXOrientationHex = 1;
constexpr CCTMXOrientation CCTMXOrientationIso = 2;

// Flags of the tile data's encoding.
enum : int32_t {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

// Which element receives "property" elements.
enum : int32_t {
    TMXPropertyNone = 0,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

// The most cells all layers of one map may declare together (4 bytes of GID
// and at most one quad each).
constexpr uint64_t kCCTMXMaxCells = uint64_t(1) << 20;
// Tile sizes, spacing and margin above this are refused.
constexpr int kCCTMXMaxTileMetric = 4096;

class CCTMXMapInfo : public NSObject, public NSXMLParserDelegate {
    NS_CLASS(CCTMXMapInfo, NSObject)

    // Autoreleased; nullptr when the file cannot be read as a map (logged).
    static CCTMXMapInfo* formatWithTMXFile(const std::string& tmxFile);
    bool initWithTMXFile(const std::string& tmxFile);

    // Parses the file (resolved through the bundle) into this map info; false
    // when it cannot be read or is refused.
    bool parseXMLFile(const std::string& xmlFilename);

    // --- NSXMLParserDelegate ---
    void didStartElement(NSXMLParser* parser, const std::string& elementName, const std::string& namespaceURI,
                         const std::string& qualifiedName, NSDictionary* attributes) override;
    void didEndElement(NSXMLParser* parser, const std::string& elementName, const std::string& namespaceURI,
                       const std::string& qualifiedName) override;
    void foundCharacters(NSXMLParser* parser, const std::string& string) override;
    void parseErrorOccurred(NSXMLParser*, NSError*) override {}

    const std::string& filename() const { return filename_; }
    CCTMXOrientation orientation() const { return orientation_; }
    void setOrientation(CCTMXOrientation o) { orientation_ = o; }
    // Tiles across and down.
    CGSize mapSize() const { return mapSize_; }
    void setMapSize(CGSize size) { mapSize_ = size; }
    // Pixels.
    CGSize tileSize() const { return tileSize_; }
    void setTileSize(CGSize size) { tileSize_ = size; }
    NSMutableArray* layers() const { return layers_.get(); }
    NSMutableArray* tilesets() const { return tilesets_.get(); }
    NSMutableArray* objectGroups() const { return objectGroups_.get(); }
    NSMutableDictionary* properties() const { return properties_.get(); }
    // GID (in decimal) to a dictionary of that tile's properties.
    NSMutableDictionary* tileProperties() const { return tileProperties_.get(); }
    int32_t layerAttribs() const { return layerAttribs_; }

private:
    // Stops the parse with a logged reason.
    void refuse(NSXMLParser* parser, const std::string& reason);
    void startTileset(NSXMLParser* parser, NSDictionary* attributes);
    void startLayer(NSXMLParser* parser, NSDictionary* attributes);
    void startObject(NSDictionary* attributes);
    void startProperty(NSDictionary* attributes);
    void endData();
    // Where a path in the file being read points (its folder plus `path`).
    std::string pathBesideCurrentFile(const std::string& path) const;

    std::string currentString_;
    bool storingCharacters_ = false;
    int32_t layerAttribs_ = TMXLayerAttribNone;
    int32_t parentElement_ = TMXPropertyNone;
    uint32_t parentGID_ = 0;
    std::string filename_;
    CCTMXOrientation orientation_ = CCTMXOrientationOrtho;
    CGSize mapSize_;
    CGSize tileSize_;
    Ref<NSMutableArray> layers_;
    Ref<NSMutableArray> tilesets_;
    Ref<NSMutableArray> objectGroups_;
    Ref<NSMutableDictionary> properties_;
    Ref<NSMutableDictionary> tileProperties_;

    // The file being read (the map, or a tileset file it names) and, while
    // one is read, the first GID its reference gave.
    std::string currentFile_;
    std::string mapFolder_;
    bool inExternalTileset_ = false;
    bool referenceHasFirstGid_ = false;
    uint32_t referenceFirstGid_ = 0;
    uint64_t declaredCells_ = 0;
    bool refused_ = false;
};
