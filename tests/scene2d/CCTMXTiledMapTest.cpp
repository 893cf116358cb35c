// The tiled map node and its layers: children per visible layer, cell
// positions by orientation, automatic vertex z, cell edits with the sorted
// index array, lazy tile sprites, and what a drawn map shows per cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CCTMXTiledMap.h"
#include "Foundation/NSString.h"
#include "Support/CGPointExtension.h"
#include "TileMapTestSupport.h"

namespace {

// Cell (x, y) of the fixture ground layers holds (x + y) % 4 + 1; the
// orthogonal ones leave (3, 0) empty.
uint32_t groundGID(int x, int y) { return (x + y) % 4 + 1; }

bool sortedAscending(const std::vector<unsigned>& v) { return std::is_sorted(v.begin(), v.end()); }

}  // namespace

TEST_F(TileMapTest, MapMakesOneLayerPerVisibleLayer) {
    CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(tilemapFixture("ortho.tmx"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapSize(), CGSizeMake(4, 4));
    EXPECT_EQ(map->tileSize(), CGSizeMake(8, 8));
    EXPECT_EQ(map->mapOrientation(), CCTMXOrientationOrtho);
    EXPECT_EQ(map->contentSize(), CGSizeMake(32, 32));
    ASSERT_EQ(map->children()->count(), 2u);
    CCTMXLayer* ground = map->layerNamed("ground");
    CCTMXLayer* top = map->layerNamed("top");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(map->layerNamed("hidden"), nullptr);
    // The invisible second layer is not counted: the third gets z and tag 1.
    EXPECT_EQ(ground->zOrder(), 0);
    EXPECT_EQ(top->zOrder(), 1);
    EXPECT_EQ(top->tag(), 1);
    EXPECT_EQ(map->objectGroupNamed("spawns"), map->groupNamed("spawns"));
    EXPECT_NE(map->objectGroupNamed("spawns"), nullptr);
    EXPECT_EQ(map->objectGroupNamed("none"), nullptr);
    EXPECT_EQ(static_cast<NSString*>(map->propertyNamed("author"))->string(), "birdgame");
    EXPECT_EQ(map->propertyNamed("none"), nullptr);
    ASSERT_NE(map->propertiesForGID(3), nullptr);
    EXPECT_EQ(map->propertiesForGID(3)->stringForKey("kind"), "water");
    EXPECT_EQ(map->propertiesForGID(1), nullptr);

    // One quad per non-empty cell, in cell order; no sprites yet.
    EXPECT_EQ(ground->textureAtlas()->totalQuads(), 15u);
    EXPECT_EQ(ground->atlasIndexArray().size(), 15u);
    EXPECT_TRUE(sortedAscending(ground->atlasIndexArray()));
    EXPECT_EQ(ground->children() ? ground->children()->count() : 0u, 0u);
    EXPECT_EQ(ground->tileGIDAt(ccp(3, 0)), 0u);
    EXPECT_EQ(ground->tileGIDAt(ccp(2, 3)), groundGID(2, 3));
    EXPECT_EQ(ground->minGID(), 1u);
    EXPECT_EQ(ground->maxGID(), 4u);
    EXPECT_EQ(ground->tileset()->imageSize(), CGSizeMake(16, 16));

    // The "top" layer asks for automatic vertex z with an alpha test at 0.5.
    EXPECT_TRUE(top->useAutomaticVertexZ());
    EXPECT_FALSE(ground->useAutomaticVertexZ());
    EXPECT_FLOAT_EQ(top->alphaFuncValue(), 0.5f);
    ASSERT_EQ(top->textureAtlas()->totalQuads(), 1u);
    EXPECT_EQ(top->textureAtlas()->quads()[0].bl.vertices.z, -3.0f);  // cell (1, 1) of 4 rows
    EXPECT_EQ(top->textureAtlas()->quads()[0].bl.colors.a, 127);
    EXPECT_EQ(assertionReason([&] { ground->addChild(CCSprite::node(), 0, 0); }),
              "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
}

TEST_F(TileMapTest, CellPositionsAndVertexZByOrientation) {
    // Layers without tiles: positions and vertex z need no tileset.
    const std::vector<uint32_t> empty(100, 0);
    auto layerOf = [&](const std::string& file, const std::string& mapAttributes, const std::string& layerExtra) {
        writeText(file, tmxMap(tmxTileset(1) + " <layer name=\"l\" width=\"10\" height=\"10\">" + layerExtra +
                                   "<data encoding=\"base64\">" + base64Encode(gidBytes(empty)) + "</data></layer>\n",
                               mapAttributes));
        CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(bundle_.file(file));
        return map ? map->layerNamed("l") : nullptr;
    };
    const std::string automatic = "<properties><property name=\"cc_vertexz\" value=\"automatic\"/></properties>";

    CCTMXLayer* ortho = layerOf("o.tmx", R"(orientation="orthogonal" width="10" height="10" tilewidth="32" tileheight="32")",
                                automatic);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->tileset(), nullptr);
    EXPECT_EQ(ortho->texture(), nullptr);
    EXPECT_EQ(ortho->positionAt(ccp(0, 0)), ccp(0, 288));
    EXPECT_EQ(ortho->positionAt(ccp(2, 9)), ccp(64, 0));
    EXPECT_EQ(ortho->vertexZForPos(ccp(3, 4)), -6);
    EXPECT_EQ(ortho->calculateLayerOffset(ccp(1, 2)), ccp(32, -64));

    CCTMXLayer* iso = layerOf("i.tmx", R"(orientation="isometric" width="10" height="10" tilewidth="64" tileheight="32")",
                              automatic);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->positionAt(ccp(0, 0)), ccp(288, 288));
    EXPECT_EQ(iso->positionAt(ccp(9, 9)), ccp(288, 0));
    EXPECT_EQ(iso->vertexZForPos(ccp(3, 4)), -13);
    EXPECT_EQ(iso->calculateLayerOffset(ccp(1, 2)), ccp(-32, -48));

    NSLogCapture log;
    CCTMXLayer* hex = layerOf("h.tmx", R"(orientation="hexagonal" width="10" height="10" tilewidth="32" tileheight="32")",
                              automatic);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->positionAt(ccp(0, 0)), ccp(0, 288));
    EXPECT_EQ(hex->positionAt(ccp(1, 0)), ccp(24, 272));  // odd columns half a tile lower
    // Automatic vertex z is not offered on hexagonal maps: logged, left off.
    EXPECT_FALSE(hex->useAutomaticVertexZ());
    EXPECT_TRUE(log.contains("automatic vertex z is not supported on hexagonal maps"));

    CCTMXLayer* fixed = layerOf("f.tmx", R"(orientation="orthogonal" width="10" height="10" tilewidth="8" tileheight="8")",
                                "<properties><property name=\"cc_vertexz\" value=\"-7\"/></properties>");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->vertexZForPos(ccp(3, 4)), -7);
}

TEST_F(TileMapTest, EditingCellsKeepsTheIndexArraySorted) {
    CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(tilemapFixture("ortho-zlib.tmx"));
    ASSERT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("ground");
    CCTextureAtlas* atlas = layer->textureAtlas();
    const unsigned quads = atlas->totalQuads();

    // The same GID changes nothing.
    const ccV3F_C4B_T2F_Quad before = atlas->quads()[5];
    layer->setTileGID(groundGID(1, 1), ccp(1, 1));
    EXPECT_EQ(atlas->totalQuads(), quads);
    EXPECT_EQ(std::memcmp(&atlas->quads()[5], &before, sizeof before), 0);

    // Another GID rewrites the cell's quad in place (texture coordinates of tile 4).
    const unsigned index = layer->atlasIndexForExistantZ(1 + 1 * 4);
    layer->setTileGID(4, ccp(1, 1));
    EXPECT_EQ(layer->tileGIDAt(ccp(1, 1)), 4u);
    EXPECT_EQ(atlas->totalQuads(), quads);
    EXPECT_FLOAT_EQ(atlas->quads()[index].tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(atlas->quads()[index].tl.texCoords.v, 0.5f);
    EXPECT_EQ(atlas->quads()[index].bl.vertices.x, 8.0f);
    EXPECT_EQ(atlas->quads()[index].bl.vertices.y, 16.0f);

    // Filling the empty cell inserts a quad where its index belongs.
    layer->setTileGID(2, ccp(3, 0));
    EXPECT_EQ(atlas->totalQuads(), quads + 1);
    EXPECT_EQ(layer->atlasIndexArray().size(), 16u);
    EXPECT_TRUE(sortedAscending(layer->atlasIndexArray()));
    EXPECT_EQ(layer->atlasIndexForExistantZ(3), 3u);
    EXPECT_EQ(atlas->quads()[3].bl.vertices.x, 24.0f);
    EXPECT_EQ(atlas->quads()[3].bl.vertices.y, 24.0f);

    // 0 removes the cell's quad.
    layer->setTileGID(0, ccp(0, 0));
    EXPECT_EQ(layer->tileGIDAt(ccp(0, 0)), 0u);
    EXPECT_EQ(atlas->totalQuads(), quads);
    EXPECT_EQ(layer->atlasIndexArray().front(), 1u);
    EXPECT_TRUE(sortedAscending(layer->atlasIndexArray()));
    layer->removeTileAt(ccp(0, 0));  // already empty: nothing
    EXPECT_EQ(atlas->totalQuads(), quads);

    EXPECT_EQ(assertionReason([&] { layer->setTileGID(1, ccp(4, 0)); }), "TMXLayer: invalid position");
    EXPECT_EQ(assertionReason([&] { layer->tileAt(ccp(-1, 0)); }), "TMXLayer: invalid position");
    EXPECT_EQ(assertionReason([&] { layer->tileGIDAt(ccp(0, 4)); }), "TMXLayer: invalid position");
    EXPECT_EQ(assertionReason([&] { layer->atlasIndexForExistantZ(0); }), "TMX atlas index not found. Shall not happen");
}

TEST_F(TileMapTest, TileSpritesAreMadeOnceAndFollowTheirCell) {
    CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(tilemapFixture("ortho.tmx"));
    ASSERT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("ground");
    CCTextureAtlas* atlas = layer->textureAtlas();

    EXPECT_EQ(layer->tileAt(ccp(3, 0)), nullptr);  // empty cell
    CCSprite* a = layer->tileAt(ccp(2, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(layer->tileAt(ccp(2, 1)), a);
    EXPECT_EQ(a->tag(), 2 + 1 * 4);
    EXPECT_EQ(a->atlasIndex(), layer->atlasIndexForExistantZ(6));
    EXPECT_EQ(a->positionInPixels(), ccp(16, 16));
    EXPECT_EQ(layer->children()->count(), 1u);
    CCSprite* b = layer->tileAt(ccp(1, 3));
    EXPECT_EQ(layer->descendants()->objectAtIndex(0), a);  // in atlas order
    EXPECT_EQ(layer->descendants()->objectAtIndex(1), b);

    // A quad inserted before a sprite's cell moves the sprite's atlas index up.
    const unsigned aIndex = a->atlasIndex();
    layer->setTileGID(1, ccp(3, 0));
    EXPECT_EQ(a->atlasIndex(), aIndex + 1);
    EXPECT_EQ(layer->atlasIndexArray()[a->atlasIndex()], 6u);

    // A new GID on a cell with a sprite goes through the sprite.
    layer->setTileGID(2, ccp(2, 1));
    EXPECT_EQ(a->textureRect().origin, ccp(8, 0));
    layer->visit();
    EXPECT_FLOAT_EQ(atlas->quads()[a->atlasIndex()].tl.texCoords.u, 0.5f);

    // Moving the sprite moves its quad.
    a->setPosition(ccp(40, 40));
    layer->visit();
    EXPECT_EQ(atlas->quads()[a->atlasIndex()].bl.vertices.x, 40.0f);

    // Removing the cell removes the sprite; removing the sprite empties the cell.
    const unsigned quads = atlas->totalQuads();
    layer->removeTileAt(ccp(2, 1));
    EXPECT_EQ(layer->children()->count(), 1u);
    EXPECT_EQ(atlas->totalQuads(), quads - 1);
    EXPECT_EQ(layer->tileGIDAt(ccp(2, 1)), 0u);
    const unsigned bIndex = b->atlasIndex();
    layer->removeChild(b, true);
    EXPECT_EQ(layer->tileGIDAt(ccp(1, 3)), 0u);
    EXPECT_EQ(atlas->totalQuads(), quads - 2);
    EXPECT_EQ(layer->atlasIndexArray().size(), quads - 2);
    EXPECT_TRUE(sortedAscending(layer->atlasIndexArray()));
    EXPECT_EQ(bIndex, 12u);  // cell 13's quad, one down after cell 6's left
    EXPECT_EQ(assertionReason([&] { layer->removeChild(CCSprite::node(), true); }), "Tile does not belong to TMXLayer");
    layer->removeChild(nullptr, true);

    // After the map is released the quads stay, the cells are gone.
    layer->releaseMap();
    EXPECT_EQ(atlas->totalQuads(), quads - 2);
    EXPECT_EQ(assertionReason([&] { layer->tileAt(ccp(0, 0)); }), "TMXLayer: the tiles map has been released");
    EXPECT_EQ(assertionReason([&] { layer->setTileGID(1, ccp(0, 0)); }), "TMXLayer: the tiles map has been released");
}

TEST_F(TileMapTest, GIDsBeyondTheLayersTilesetAreLeftEmptyWithALog) {
    // Two tilesets (GIDs 1-4 and 5-8); the layer's one is the second. GID 2
    // belongs to the first, 9 and 4000000000 to none.
    writeText("map.tmx", tmxMap(tmxTileset(1) + tmxTileset(5) +
                                tmxLayer("l", 2, 2, {5, 2, 9, 4000000000u}, true, " opacity=\"1e9\"")));
    NSLogCapture log;
    CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(bundle_.file("map.tmx"));
    ASSERT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("l");
    EXPECT_EQ(layer->tileset()->firstGid(), 5u);
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 1u);
    EXPECT_EQ(layer->tileGIDAt(ccp(1, 0)), 0u);
    EXPECT_EQ(layer->tileGIDAt(ccp(1, 1)), 0u);
    EXPECT_EQ(layer->minGID(), 5u);
    EXPECT_EQ(layer->maxGID(), 5u);
    EXPECT_EQ(layer->textureAtlas()->quads()[0].bl.colors.a, 255);  // opacity clamped
    EXPECT_TRUE(log.contains("layer 'l': 3 tiles left empty"));
    EXPECT_EQ(assertionReason([&] { layer->setTileGID(4, ccp(1, 0)); }), "TMXLayer: invalid gid");
}

// The three fixture orientations drawn into the pbuffer: each cell shows its
// tile's colour where it should, an edited cell its new tile, a removed one
// the background.
TEST_F(TileMapTest, EachOrientationDrawsItsCellsInTheirTilesColours) {
    std::vector<uint8_t> sheet;  // three 64 x 64 frames side by side, for review
    auto keep = [&] {
        const std::vector<uint8_t> f = frame();
        sheet.insert(sheet.end(), f.begin(), f.end());
    };

    {
        CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(tilemapFixture("ortho.tmx"));
        ASSERT_NE(map, nullptr);
        map->visit();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE(testing::Message() << "ortho cell " << x << "," << y);
                const Color4 want = x == 3 && y == 0 ? Color4{0, 0, 0, 255} : kTileColours[groundGID(x, y) - 1];
                expectColorNear(probe(x * 8 + 4, (3 - y) * 8 + 4), want);
            }
        EXPECT_EQ(probe(40, 4), (Color4{0, 0, 0, 255}));  // outside the map
        keep();

        CCTMXLayer* ground = map->layerNamed("ground");
        ground->setTileGID(4, ccp(0, 0));   // quad rewritten through the scratch sprite
        ground->setTileGID(1, ccp(3, 0));   // quad inserted
        ground->removeTileAt(ccp(0, 3));    // quad removed
        clear();
        map->visit();
        expectColorNear(probe(4, 28), kTileColours[3]);
        expectColorNear(probe(28, 28), kTileColours[0]);
        expectColorNear(probe(4, 4), Color4{0, 0, 0, 255});
        expectColorNear(probe(12, 4), kTileColours[groundGID(1, 3) - 1]);  // its neighbour stays
    }
    {
        clear();
        CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(tilemapFixture("iso.tmx"));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->mapOrientation(), CCTMXOrientationIso);
        map->visit();
        CCTMXLayer* ground = map->layerNamed("ground");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE(testing::Message() << "iso cell " << x << "," << y);
                const CGPoint p = ground->positionAt(ccp(x, y));
                expectColorNear(probe(int(p.x) + 8, int(p.y) + 4), kTileColours[groundGID(x, y) - 1]);
            }
        // Between the diamonds of the top row's corner: transparent.
        EXPECT_EQ(probe(1, 1), (Color4{0, 0, 0, 255}));
        keep();
    }
    {
        clear();
        CCTMXTiledMap* map = CCTMXTiledMap::tiledMapWithTMXFile(tilemapFixture("hex.tmx"));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->mapOrientation(), CCTMXOrientationHex);
        map->setPosition(ccp(0, 4));  // the odd columns' lowest cells reach half a tile below the map
        map->visit();
        CCTMXLayer* ground = map->layerNamed("ground");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE(testing::Message() << "hex cell " << x << "," << y);
                const CGPoint p = ground->positionAt(ccp(x, y));
                expectColorNear(probe(int(p.x) + 3, int(p.y) + 8), kTileColours[groundGID(x, y) - 1]);
            }
        keep();
    }

    if (const char* out = getenv("BIRD_KEEP_SCREENSHOT")) {
        // Side by side, upright, three times the size.
        const int w = 64 * 3, h = 64, zoom = 3;
        std::vector<uint8_t> picture(size_t(w * zoom) * h * zoom * 4);
        for (int y = 0; y < h * zoom; ++y)
            for (int x = 0; x < w * zoom; ++x) {
                const int frameIndex = x / zoom / 64, fx = x / zoom % 64, fy = 63 - y / zoom;
                std::copy_n(&sheet[(size_t(frameIndex) * 64 * 64 + size_t(fy) * 64 + fx) * 4], 4,
                            &picture[(size_t(y) * w * zoom + x) * 4]);
            }
        fixtures::writeFile(std::string(out) + ".tilemaps.png", fixtures::encodeRGBAPNG(w * zoom, h * zoom, picture));
    }
}
