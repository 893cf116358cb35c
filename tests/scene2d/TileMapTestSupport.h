#pragma once
// Map files for the tile map tests: the committed fixtures (made by
// tests/fixtures/tilemaps/make_tilemaps.py) and small maps written on the fly
// into the test's scratch bundle, with their tile data encoded here.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCTMXTiledMap.h"
#include "Foundation/NSLog.h"
#include "TextureTestSupport.h"

inline std::string tilemapFixture(const std::string& name) { return fixturePath("tilemaps/" + name); }

// Standard Base64 with padding.
inline std::string base64Encode(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// GIDs as 32-bit little-endian bytes.
inline std::vector<uint8_t> gidBytes(const std::vector<uint32_t>& gids) {
    std::vector<uint8_t> out;
    for (uint32_t g : gids)
        for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(g >> s));
    return out;
}

inline std::vector<uint8_t> zlibBytes(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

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
