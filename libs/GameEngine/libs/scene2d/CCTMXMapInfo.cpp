/*
 * Reads a TMX map, along with the tileset files it names, into tilesets, layers, object groups and
 * property dictionaries. The work is driven by callbacks: initWithTMXFile prepares empty
 * containers, then parseXMLFile runs an XML parser with this object as its delegate. A start
 * callback appends a record, and later elements find it as the last one in its list, while
 * parentElement_ tells which kind of record a property belongs to. Layer text is gathered between
 * the callbacks and decoded when its element ends. A tileset in a separate file is read by a
 * nested parseXMLFile on the same object, and a refusal at either level makes the whole load fail.
 */
#include "CCTMXMapInfo.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "Support/CCFileUtils.h"
#include "Support/ZipUtils.h"
#include "Support/base64.h"

NS_IMPLEMENT_CLASS(CCTMXMapInfo, NSObject)

namespace {

bool has(NSDictionary* attributes, std::string_view key) { return attributes->stringObjectForKey(key) != nullptr; }
std::string text(NSDictionary* attributes, std::string_view key) { return attributes->stringForKey(key); }
int intAttr(NSDictionary* attributes, std::string_view key) { return NSStr::intValue(attributes->stringForKey(key)); }

// A float made int the way the phone's processor converts: toward zero,
// saturating at the limits (NaN gives 0), instead of undefined behaviour.
int saturatingInt(float v) {
    // Has to come first: NaN fails both comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    // The limit is 2 to the power 31, which a float holds exactly; the largest int, one less, has
    // no float of its own.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

CCTMXMapInfo* CCTMXMapInfo::formatWithTMXFile(const std::string& tmxFile) {
    return NSMakeAutoreleased<CCTMXMapInfo>([&](CCTMXMapInfo* m) { return m->initWithTMXFile(tmxFile); });
}

bool CCTMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    if (!NSObject::init()) return false;
    tilesets_ = NSMutableArray::arrayWithCapacity(4);
    layers_ = NSMutableArray::arrayWithCapacity(4);
    objectGroups_ = NSMutableArray::arrayWithCapacity(4);
    properties_ = NSMutableDictionary::dictionaryWithCapacity(5);
    tileProperties_ = NSMutableDictionary::dictionaryWithCapacity(5);
    filename_ = tmxFile;
    currentString_.reserve(1024);
    storingCharacters_ = false;
    layerAttribs_ = TMXLayerAttribNone;
    parentElement_ = TMXPropertyNone;
    // Stays the map's folder for the whole load, unlike currentFile_, which changes while a
    // tileset file is read.
    mapFolder_ = NSStr::stringByDeletingLastPathComponent(CCFileUtils::fullPathFromRelativePath(tmxFile));
    // Comes last because the callbacks fill the containers and use the folder set above.
    return parseXMLFile(tmxFile);
}

bool CCTMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    const std::string path = CCFileUtils::fullPathFromRelativePath(xmlFilename);
    NSData* data = NSData::dataWithContentsOfFile(path);
    if (!data) {
        NSLog("TMX: cannot read file '%s'", path);
        return false;
    }
    Ref<NSXMLParser> parser = Ref<NSXMLParser>::adopt(NSMake<NSXMLParser>([&](NSXMLParser* p) { return p->initWithData(data); }));
    if (!parser) return false;
    parser->setDelegate(this);
    // Element names then arrive as written in the file, which is how didStartElement compares
    // them.
    parser->setShouldProcessNamespaces(false);
    // Other files are opened only through startTileset, which checks where they lie.
    parser->setShouldResolveExternalEntities(false);

    // This method runs inside itself when a map names a tileset file. The outer path is put back
    // afterwards so that later image names in the map are again taken relative to the map.
    const std::string outerFile = currentFile_;
    currentFile_ = path;
    const bool parsed = parser->parse();
    currentFile_ = outerFile;
    // Tested ahead of the parse result, as the reason for a refusal has been logged already and
    // needs no second message.
    if (refused_) return false;
    if (!parsed) {
        NSLog("Error parsing file: %s.", path);
        return false;
    }
    return true;
}

void CCTMXMapInfo::refuse(NSXMLParser* parser, const std::string& reason) {
    // The first reason is the one logged. When a nested tileset file is refused, startTileset
    // calls this again for the outer parser, and that more general message is suppressed.
    if (!refused_) NSLog("%s", reason);
    refused_ = true;
    // Stops only the parser passed in; with a nested parse, the outer one is stopped by its own
    // call.
    parser->abortParsing();
}

std::string CCTMXMapInfo::pathBesideCurrentFile(const std::string& path) const {
    // With "maps/shared/a.tsx" being read, "img/a.png" becomes "maps/shared/img/a.png".
    return NSStr::stringByAppendingPathComponent(NSStr::stringByDeletingLastPathComponent(currentFile_), path);
}

// --- element start ------------------------------------------------------------------------

void CCTMXMapInfo::didStartElement(NSXMLParser* parser, const std::string& elementName, const std::string&,
                                   const std::string&, NSDictionary* attributes) {
    if (refused_) return;
    if (elementName == "map") {
        const std::string orientation = text(attributes, "orientation");
        // Any other orientation text leaves the value as it was.
        if (orientation == "orthogonal")
            orientation_ = CCTMXOrientationOrtho;
        else if (orientation == "isometric")
            orientation_ = CCTMXOrientationIso;
        else if (orientation == "hexagonal")
            orientation_ = CCTMXOrientationHex;
        // Map and tile size must be known before groups and objects arrive, whose pixel positions
        // are worked out from them.
        mapSize_ = CGSizeMake(static_cast<float>(intAttr(attributes, "width")),
                              static_cast<float>(intAttr(attributes, "height")));
        tileSize_ = CGSizeMake(static_cast<float>(intAttr(attributes, "tilewidth")),
                               static_cast<float>(intAttr(attributes, "tileheight")));
        parentElement_ = TMXPropertyMap;
    } else if (elementName == "tileset") {
        startTileset(parser, attributes);
    } else if (elementName == "tile") {
        // A tile belongs to the tileset read most recently; without one, its properties are
        // dropped.
        auto* tileset = static_cast<CCTMXTilesetInfo*>(tilesets_->lastObject());
        if (!tileset) {
            parentElement_ = TMXPropertyNone;
            return;
        }
        // Unsigned arithmetic: any id gives some GID, never an overflow.
        parentGID_ = tileset->firstGid() + static_cast<uint32_t>(intAttr(attributes, "id"));
        // Keyed by GID instead of the tile's own id, so equal ids in two tilesets stay apart:
        // first GID 10 and id 3 give the key "13". startProperty looks the dictionary up by the
        // same key.
        tileProperties_->setObject(NSMutableDictionary::dictionaryWithCapacity(3), std::to_string(parentGID_));
        parentElement_ = TMXPropertyTile;
    } else if (elementName == "layer") {
        startLayer(parser, attributes);
    } else if (elementName == "objectgroup") {
        CCTMXObjectGroup* group = NSCreate<CCTMXObjectGroup>();
        group->setGroupName(text(attributes, "name"));
        // The group's offset is given in cells and kept in pixels: (2, 1) with 32 x 32 tiles
        // becomes (64, 32).
        group->setPositionOffset(CGPointMake(static_cast<float>(intAttr(attributes, "x")) * tileSize_.width,
                                             static_cast<float>(intAttr(attributes, "y")) * tileSize_.height));
        objectGroups_->addObject(group);
        parentElement_ = TMXPropertyObjectGroup;
    } else if (elementName == "image") {
        // The path is relative to the file being parsed, so an image named in a tileset file is
        // looked for beside that file and not beside the map.
        if (auto* tileset = static_cast<CCTMXTilesetInfo*>(tilesets_->lastObject()))
            tileset->setSourceImage(pathBesideCurrentFile(text(attributes, "source")));
    } else if (elementName == "data") {
        const std::string encoding = text(attributes, "encoding");
        const std::string compression = text(attributes, "compression");
        // Each layer says its own encoding and compression.
        layerAttribs_ = TMXLayerAttribNone;
        // Text is collected from here until the element ends, beginning with an empty buffer so
        // that nothing of an earlier layer is decoded with it.
        if (encoding == "base64") {
            layerAttribs_ |= TMXLayerAttribBase64;
            storingCharacters_ = true;
            currentString_.clear();
        }
        // Only notes the method; unpacking waits until endData has the whole text.
        if (compression == "gzip") {
            layerAttribs_ |= TMXLayerAttribGzip;
        } else if (compression == "zlib") {
            layerAttribs_ |= TMXLayerAttribZlib;
        } else if (has(attributes, "compression")) {
            // Reached when a method is named but is neither of the two above. Data without the
            // attribute passes as unpacked.
            refuse(parser, "TMX: unsupported compression method");
            return;
        }
        // Also catches data that names gzip or zlib but no Base64 encoding.
        if (!(layerAttribs_ & TMXLayerAttribBase64))
            refuse(parser, "TMX tile map: Only base64 and/or gzip/zlib maps are supported");
    } else if (elementName == "object") {
        startObject(attributes);
    } else if (elementName == "property") {
        startProperty(attributes);
    }
}

void CCTMXMapInfo::startTileset(NSXMLParser* parser, NSDictionary* attributes) {
    if (has(attributes, "source")) {
        // Limits the nesting to one level, so a tileset file that names itself cannot recurse.
        if (inExternalTileset_) {
            refuse(parser, "TMX: a tileset file may not name another tileset file");
            return;
        }
        // A tileset file may lie anywhere in the bundle (the map editor names
        // shared tilesets in sibling folders, "../shared/tiles.tsx"); a map
        // from outside the bundle may reach only below its own folder.
        namespace fs = std::filesystem;
        std::error_code ec;
        // Judges by the path relative to the root. For root "/a/b", "/a/b/c.tsx" gives "c.tsx" and
        // passes, while "/a/x.tsx" gives "../x.tsx" and fails. An empty result means that no
        // relative path exists and fails too.
        const auto inside = [](const fs::path& path, const fs::path& root) {
            const fs::path relative = path.lexically_relative(root);
            return !relative.empty() && *relative.begin() != "..";
        };
        // Resolves links and ".." first, so that the comparison is between actual places; an empty
        // folder stands for the current directory.
        const fs::path folder = fs::weakly_canonical(fs::path(mapFolder_.empty() ? "." : mapFolder_), ec);
        std::error_code bundleError;
        const std::string bundlePath = NSBundle::mainBundle()->resourcePath();
        const fs::path bundle = bundlePath.empty() ? fs::path() : fs::weakly_canonical(bundlePath, bundleError);
        // An unknown or unresolvable bundle path counts as a map outside the bundle, which selects
        // the narrower root.
        const bool mapInBundle = !bundle.empty() && !bundleError && (folder == bundle || inside(folder, bundle));
        const fs::path root = mapInBundle ? bundle : folder;
        // Skipped if the folder could not be resolved, because a second successful call would
        // clear the error tested below.
        const fs::path target = ec ? fs::path() : fs::weakly_canonical(folder / text(attributes, "source"), ec);
        // An empty name would resolve to the folder itself, so it is refused separately.
        if (text(attributes, "source").empty() || ec || !inside(target, root)) {
            refuse(parser, NSFormat(mapInBundle ? "TMX: tileset file '%s' lies outside the bundle"
                                                : "TMX: tileset file '%s' lies outside the map's folder",
                                    text(attributes, "source")));
            return;
        }
        // These three fields carry the reference over to the nested parse and must be set before
        // it begins; the tileset element found there reads them.
        inExternalTileset_ = true;
        referenceHasFirstGid_ = has(attributes, "firstgid");
        referenceFirstGid_ = static_cast<uint32_t>(intAttr(attributes, "firstgid"));
        const bool parsed = parseXMLFile(target.string());
        // Cleared even after a failed parse, so that tilesets written directly in the map use
        // their own first GID.
        inExternalTileset_ = false;
        // Stops the outer parse as well; the nested refusal has only stopped the inner one.
        if (!parsed) refuse(parser, NSFormat("TMX: tileset file '%s' cannot be read", text(attributes, "source")));
        return;
    }

    const int tileWidth = intAttr(attributes, "tilewidth"), tileHeight = intAttr(attributes, "tileheight");
    const int spacing = intAttr(attributes, "spacing"), margin = intAttr(attributes, "margin");
    // A tile measures at least 1 in each direction, while spacing and margin may be 0. Excluding
    // negative values here also keeps the unsigned conversions below exact.
    if (tileWidth < 1 || tileWidth > kCCTMXMaxTileMetric || tileHeight < 1 || tileHeight > kCCTMXMaxTileMetric ||
        spacing < 0 || spacing > kCCTMXMaxTileMetric || margin < 0 || margin > kCCTMXMaxTileMetric) {
        refuse(parser, NSFormat("TMX: tileset '%s' has an invalid tile size, spacing or margin", text(attributes, "name")));
        return;
    }
    CCTMXTilesetInfo* tileset = NSCreate<CCTMXTilesetInfo>();
    tileset->setName(text(attributes, "name"));
    // A tileset file carries no first GID of its own: the map's reference
    // to it says which GIDs it serves.
    tileset->setFirstGid(inExternalTileset_ && referenceHasFirstGid_
                             ? referenceFirstGid_
                             : static_cast<uint32_t>(intAttr(attributes, "firstgid")));
    tileset->setSpacing(static_cast<uint32_t>(spacing));
    tileset->setMargin(static_cast<uint32_t>(margin));
    tileset->setTileSize(CGSizeMake(static_cast<float>(tileWidth), static_cast<float>(tileHeight)));
    tilesets_->addObject(tileset);
}

void CCTMXMapInfo::startLayer(NSXMLParser* parser, NSDictionary* attributes) {
    CCTMXLayerInfo* layer = NSCreate<CCTMXLayerInfo>();
    layer->setName(text(attributes, "name"));
    const int width = intAttr(attributes, "width"), height = intAttr(attributes, "height");
    // The order matters: negative sizes are turned away before the conversion to unsigned. The sum
    // runs over all layers, so the limit holds for the map as a whole; two layers of 100 x 100
    // count as 20000 cells. The product of two ints fits in 64 bits.
    if (width < 0 || height < 0 ||
        (declaredCells_ += uint64_t(width) * uint64_t(height)) > kCCTMXMaxCells) {
        refuse(parser, NSFormat("TMX: layer '%s' of %d x %d cells is too large (at most %llu cells in a map)",
                                layer->name(), width, height, static_cast<unsigned long long>(kCCTMXMaxCells)));
        return;
    }
    layer->setLayerSize(CGSizeMake(static_cast<float>(width), static_cast<float>(height)));
    // Any value other than "0" shows the layer.
    layer->setVisible(text(attributes, "visible") != "0");
    if (has(attributes, "opacity")) {
        const float opacity = 255 * NSStr::floatValue(text(attributes, "opacity"));
        // Brought into range before the narrowing, which would otherwise wrap. An opacity of 0.5
        // gives 127.5 and is stored as 127; negative values and NaN give 0.
        layer->setOpacity(static_cast<uint8_t>(opacity >= 255 ? 255 : opacity > 0 ? static_cast<int>(opacity) : 0));
    } else {
        layer->setOpacity(255);
    }
    layer->setOffset(CGPointMake(static_cast<float>(intAttr(attributes, "x")),
                                 static_cast<float>(intAttr(attributes, "y"))));
    // Added before its data has been seen, because endData and startProperty reach the layer as
    // the last in the list.
    layers_->addObject(layer);
    parentElement_ = TMXPropertyLayer;
}

void CCTMXMapInfo::startObject(NSDictionary* attributes) {
    auto* group = static_cast<CCTMXObjectGroup*>(objectGroups_->lastObject());
    // An object outside any group is ignored, and resetting the parent keeps its properties from
    // landing on an earlier record.
    if (!group) {
        parentElement_ = TMXPropertyNone;
        return;
    }
    NSMutableDictionary* object = NSMutableDictionary::dictionaryWithCapacity(5);
    // Attributes that are absent get no key; those present keep their text, whereas x and y are
    // stored as numbers.
    for (const char* key : {"name", "type", "width", "height"})
        if (NSString* value = attributes->stringObjectForKey(key)) object->setObject(value, key);
    const CGPoint offset = group->positionOffset();
    const float x = static_cast<float>(intAttr(attributes, "x")) + offset.x;
    object->setObject(NSNumber::numberWithInt(saturatingInt(x)), "x");
    // Map editors measure y down from the top; here it runs up from the bottom.
    const float y = static_cast<float>(intAttr(attributes, "y")) + offset.y;
    // Taking off the object's height gives its lower edge. On a map of 10 rows of 32 pixels, an
    // object at y = 64 with height 32 gets 320 - 64 - 32 = 224.
    const float fromBottom = mapSize_.height * tileSize_.height - static_cast<float>(saturatingInt(y)) -
                             static_cast<float>(intAttr(attributes, "height"));
    object->setObject(NSNumber::numberWithInt(saturatingInt(fromBottom)), "y");
    group->objects()->addObject(object);
    parentElement_ = TMXPropertyObject;
}

void CCTMXMapInfo::startProperty(NSDictionary* attributes) {
    const std::string name = text(attributes, "name");
    NSString* value = attributes->stringObjectForKey("value");
    NSMutableDictionary* target = nullptr;
    // The parent is the element opened last that can carry properties, and its record is the last
    // in its list.
    switch (parentElement_) {
    case TMXPropertyMap:
        target = properties_.get();
        break;
    case TMXPropertyLayer:
        if (auto* layer = static_cast<CCTMXLayerInfo*>(layers_->lastObject())) target = layer->properties();
        break;
    case TMXPropertyObjectGroup:
        if (auto* group = static_cast<CCTMXObjectGroup*>(objectGroups_->lastObject())) target = group->properties();
        break;
    case TMXPropertyObject:
        if (auto* group = static_cast<CCTMXObjectGroup*>(objectGroups_->lastObject()))
            target = static_cast<NSMutableDictionary*>(group->objects()->lastObject());
        break;
    case TMXPropertyTile:
        // A tile property needs its value.
        if (!value) return;
        target = static_cast<NSMutableDictionary*>(tileProperties_->objectForKey(std::to_string(parentGID_)));
        break;
    default:
        return;
    }
    // Covers a parent whose record or dictionary does not exist; the property is then dropped.
    if (!target) return;
    // Outside tiles, a property without a value removes an earlier one of the same name.
    if (value)
        target->setObject(value, name);
    else
        target->removeObjectForKey(name);
}

// --- element end and text -----------------------------------------------------------------

void CCTMXMapInfo::didEndElement(NSXMLParser*, const std::string& elementName, const std::string&,
                                 const std::string&) {
    if (refused_) return;
    if (elementName == "data" && (layerAttribs_ & TMXLayerAttribBase64)) {
        // Stops collecting first, so that the white space between the following elements is not
        // added.
        storingCharacters_ = false;
        endData();
        currentString_.clear();
    } else if (elementName == "map" || elementName == "layer" || elementName == "objectgroup" ||
               elementName == "object") {
        parentElement_ = TMXPropertyNone;
    }
}

void CCTMXMapInfo::foundCharacters(NSXMLParser*, const std::string& string) {
    // Appends, because the parser may deliver one run of text in several pieces.
    if (storingCharacters_) currentString_ += string;
}

void CCTMXMapInfo::endData() {
    auto* layer = static_cast<CCTMXLayerInfo*>(layers_->lastObject());
    if (!layer) return;
    // Four bytes per cell, so a 10 x 10 layer calls for 400. Each failure below returns without
    // setting tiles, which leaves the layer's hasTiles false while the parse goes on.
    const uint64_t expected = uint64_t(layer->layerSize().width) * uint64_t(layer->layerSize().height) * 4;
    // Keeps the length well within the unsigned count that the decoder takes.
    if (currentString_.size() > std::numeric_limits<unsigned>::max() / 2) {
        NSLog("TMX: layer '%s': its tile data is too long", layer->name());
        return;
    }
    unsigned char* bytes = nullptr;
    unsigned length = static_cast<unsigned>(base64Decode(reinterpret_cast<const unsigned char*>(currentString_.data()),
                                                         static_cast<unsigned>(currentString_.size()), &bytes));
    // A layer of no cells may decode to nothing, which is not an error.
    if (!bytes && expected > 0) {
        NSLog("TMX: layer '%s': its tile data is not Base64", layer->name());
        return;
    }
    if (bytes && (layerAttribs_ & (TMXLayerAttribGzip | TMXLayerAttribZlib))) {
        unsigned char* inflated = nullptr;
        // Never more than the layer's size calls for.
        length = inflateToMemory(bytes, length, &inflated, static_cast<size_t>(expected));
        // The packed bytes are released before the pointer is replaced; from here on it owns the
        // unpacked buffer, or is null.
        std::free(bytes);
        bytes = inflated;
        if (!bytes) {
            NSLog("TMX: layer '%s': its tile data cannot be unpacked to its size", layer->name());
            return;
        }
    }
    // Must match exactly, since the loop below reads four bytes for each cell without further
    // checks.
    if (length != expected) {
        NSLog("TMX: layer '%s' holds %u bytes of tile data, its %d x %d cells call for %llu", layer->name(), length,
              static_cast<int>(layer->layerSize().width), static_cast<int>(layer->layerSize().height),
              static_cast<unsigned long long>(expected));
        std::free(bytes);
        return;
    }
    // 32-bit little-endian GIDs, row by row from the top.
    std::vector<uint32_t> tiles(static_cast<size_t>(expected / 4));
    for (size_t i = 0; i < tiles.size(); ++i) {
        const unsigned char* b = bytes + i * 4;
        // Built by shifts, so the result does not depend on the machine's byte order or on
        // alignment: the bytes 2, 1, 0, 0 give 2 + 256 = 258.
        tiles[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    std::free(bytes);
    // The one place where the layer gets its tiles, after all checks have passed.
    layer->setTiles(std::move(tiles));
}
