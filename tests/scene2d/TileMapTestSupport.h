#pragma once
// Map files for the tile map tests: the committed fixtures (made by
// tests/fixtures/tilemaps/make_tilemaps.py) and small maps written on the fly
// into the test's scratch bundle, with their tile data encoded here.
#include <cstdint>
#include <string>
#include <vector>

#include "CCTMXTiledMap.h"
#include "Foundation/NSLog.h"
#include "TMXFixtures.h"
#include "TextureTestSupport.h"

inline std::string tilemapFixture(const std::string& name) { return fixturePath("tilemaps/" + name); }

using fixtures::base64Encode;
using fixtures::gidBytes;
using fixtures::zlibBytes;

// A map file's text around the given inner elements.
inline std::string tmxMap(const std::string& inner, const std::string& mapAttributes =
                                                        R"(orientation="orthogonal" width="4" height="4" tilewidth="8" tileheight="8")") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" " + mapAttributes + ">\n" + inner +
           "</map>\n";
}

// A tileset of 8 × 8 tiles over the named image.
inline std::string tmxTileset(int firstGid, const std::string& image = "tiles.png") {
    return " <tileset firstgid=\"" + std::to_string(firstGid) +
           "\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\">\n  <image source=\"" + image + "\"/>\n </tileset>\n";
}

// A layer whose GIDs are Base64-encoded, zlib-compressed when asked.
inline std::string tmxLayer(const std::string& name, int width, int height, const std::vector<uint32_t>& gids,
                            bool zlib = false, const std::string& extra = "") {
    const std::vector<uint8_t> raw = gidBytes(gids);
    return " <layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"" + extra + ">\n  <data encoding=\"base64\"" +
           (zlib ? " compression=\"zlib\"" : "") + ">\n   " + base64Encode(zlib ? zlibBytes(raw) : raw) +
           "\n  </data>\n </layer>\n";
}

class TileMapTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // The fixture sheet's colours: GID 1 red, 2 green, 3 blue, 4 yellow.
        writePNG("tiles.png", 16, 16, makePixels(16, 16, [](int x, int y) { return kTileColours[(y / 8) * 2 + x / 8]; }));
    }
    void writeText(const std::string& name, const std::string& text) {
        ASSERT_TRUE(fixtures::writeFile(bundle_.file(name), std::vector<uint8_t>(text.begin(), text.end())));
    }

    static constexpr Color4 kTileColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
};
