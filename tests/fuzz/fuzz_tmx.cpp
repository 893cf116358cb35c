// Untrusted TMX map files: read as the map reader reads them (tilesets,
// tileset files beside the map, layers in Base64 with gzip or zlib, object
// groups, properties), then, for small maps, built into a tiled map whose
// cells are read, edited, made into sprites and drawn.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CCTMXTiledMap.h"
#include "CCTextureCache.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "FuzzGL.h"
#include "FuzzScratch.h"
#include "ImageFixtures.h"

namespace {
// A folder with a 16 x 16 sheet of four 8 x 8 tiles and a tileset file, made once.
std::string folder() {
    static std::string dir = [] {
        const std::string d = fuzzScratchDir("fuzztmx");
        std::vector<uint8_t> rgba(16 * 16 * 4, 255);
        fixtures::writeFile(d + "/tiles.png", fixtures::encodeRGBAPNG(16, 16, rgba));
        const std::string tsx =
            "<tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
            "<tile id=\"1\"><properties><property name=\"k\" value=\"v\"/></properties></tile></tileset>";
        fixtures::writeFile(d + "/ext.tsx", std::vector<uint8_t>(tsx.begin(), tsx.end()));
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    const std::string map = folder() + "/map.tmx";
    if (!fixtures::writeFile(map, std::vector<uint8_t>(data, data + size))) std::abort();

    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(map);
    if (!info) return 0;
    uint64_t cells = 0;
    for (NSObject* o : *info->layers()) {
        auto* layer = static_cast<CCTMXLayerInfo*>(o);
        const uint64_t n = uint64_t(layer->layerSize().width) * uint64_t(layer->layerSize().height);
        if (layer->hasTiles() && layer->tiles().size() != n) std::abort();
        cells += n;
    }
    if (cells > kCCTMXMaxCells) std::abort();
    if (cells > 4096 || !fuzz_gl::ensureContext()) return 0;

    if (CCTMXTiledMap* tiled = CCTMXTiledMap::tiledMapWithTMXFile(map)) {
        if (CCArray* children = tiled->children()) {
            for (NSObject* o : *children) {
                auto* layer = static_cast<CCTMXLayer*>(o);
                const int w = int(layer->layerSize().width), h = int(layer->layerSize().height);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const CGPoint p = CGPointMake(float(x), float(y));
                        const uint32_t gid = layer->tileGIDAt(p);
                        if ((x + y) % 3 == 0) layer->tileAt(p);
                        if (layer->tileset() && (x * 7 + y) % 5 == 0)
                            layer->setTileGID((x + y) % 2 ? 0 : layer->tileset()->firstGid() + uint32_t(x % 4), p);
                        else if (gid && (x + y) % 4 == 1)
                            layer->removeTileAt(p);
                    }
                if (layer->atlasIndexArray().size() != layer->textureAtlas()->totalQuads()) std::abort();
            }
        }
        tiled->visit();
    }
    CCTextureCache::purgeSharedTextureCache();
    return 0;
}
