// The tile map atlas: quads from a TGA layout, cell reads and edits, the
// content scale, what it draws, and layout files it refuses.
#include <gtest/gtest.h>

#include "CCTileMapAtlas.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "Support/CGPointExtension.h"
#include "TileMapTestSupport.h"

namespace {

// An uncompressed TGA, rows bottom first; `rgb` holds r, g, b per pixel in
// reading order (x + y × width) and is stored as b, g, r.
std::vector<uint8_t> tileMapTga(int width, int height, const std::vector<uint8_t>& rgb, int depth = 24) {
    // The 18-byte header. Type 2 is uncompressed true colour, and a descriptor of 0 puts the first
    // stored row at the bottom. Width and height are little-endian pairs: 600 is 0x258, stored as
    // 0x58, 0x02.
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8),
                                uint8_t(height), uint8_t(height >> 8), uint8_t(depth), 0};
    // Only whole triples are written, and their number is not checked against width × height. An
    // empty `rgb` gives the bare header, which the refusal cases below use to build damaged files.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
        if (depth == 32) out.push_back(255);
    }
    return out;
}

}  // namespace

TEST_F(TileMapTest, AtlasMakesAQuadPerFilledCellColumnByColumn) {
    // Red is the tile number and 0 marks an empty cell, so this layout holds tile 1 at (0, 0) and
    // tile 3 at (1, 1). Green and blue choose no tile, but must come back unchanged from tileAt.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("two.tga"), tileMapTga(2, 2, {1, 7, 8, 0, 0, 0, 0, 0, 0, 3, 9, 9})));
    CCTileMapAtlas* atlas = CCTileMapAtlas::tileMapAtlasWithTileFile("tiles.png", "two.tga", 8, 8);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->itemsToRender(), 2);
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u);
    NSMutableDictionary* index = atlas->posToAtlasIndex();
    ASSERT_EQ(index->count(), 2u);
    EXPECT_EQ(index->numberForKey("0,0")->intValue(), 0);
    EXPECT_EQ(index->numberForKey("1,1")->intValue(), 1);
    EXPECT_EQ(atlas->tileAt(ccg(0, 0)), (ccColor3B{1, 7, 8}));
    EXPECT_EQ(atlas->contentSize(), CGSizeMake(16, 16));

    // Cell (1, 1), tile 3: column 1, row 1 of a two-per-row sheet.
    const ccV3F_C4B_T2F_Quad& q = atlas->textureAtlas()->quads()[1];
    // Corners are the cell position times the tile size: 1 × 8 = 8 up to 8 + 8 = 16.
    EXPECT_EQ(q.bl.vertices.x, 8.0f);
    EXPECT_EQ(q.bl.vertices.y, 8.0f);
    EXPECT_EQ(q.tr.vertices.x, 16.0f);
    EXPECT_EQ(q.tr.vertices.y, 16.0f);
    // v grows downwards in the sheet while vertex y grows upwards, so the top left corner has the
    // smaller v and the larger y.
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f);

    // An empty cell stays empty; a filled one rewrites its own quad.
    atlas->setTile(ccColor3B{2, 0, 0}, ccg(1, 0));
    EXPECT_EQ(atlas->tileAt(ccg(1, 0)).r, 0);
    atlas->setTile(ccColor3B{2, 5, 6}, ccg(1, 1));
    EXPECT_EQ(atlas->tileAt(ccg(1, 1)), (ccColor3B{2, 5, 6}));
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u);
    EXPECT_FLOAT_EQ(atlas->textureAtlas()->quads()[1].tl.texCoords.u, 0.0f);  // tile 2: column 0, row 1
    EXPECT_FLOAT_EQ(atlas->textureAtlas()->quads()[1].tl.texCoords.v, 0.5f);

    // Valid positions in this 2 × 2 map are 0 and 1 on each axis. The column is tested one past
    // the end and below zero, the row one past the end.
    EXPECT_EQ(assertionReason([&] { atlas->tileAt(ccg(2, 0)); }), "Invalid position.x");
    EXPECT_EQ(assertionReason([&] { atlas->tileAt(ccg(-1, 0)); }), "Invalid position.x");
    EXPECT_EQ(assertionReason([&] { atlas->tileAt(ccg(0, 2)); }), "Invalid position.y");
    // The new red value is checked even though the cell is filled: 0 means empty, so setTile
    // cannot be used to clear a cell.
    EXPECT_EQ(assertionReason([&] { atlas->setTile(ccColor3B{0, 1, 1}, ccg(0, 0)); }), "R component must be non 0");

    // Released: still drawn, no cell to read or set.
    atlas->releaseMap();
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 2u);
    EXPECT_EQ(assertionReason([&] { atlas->tileAt(ccg(0, 0)); }), "tgaInfo must not be nil");
    EXPECT_EQ(assertionReason([&] { atlas->setTile(ccColor3B{1, 1, 1}, ccg(0, 0)); }), "tgaInfo must not be nil");
}

TEST_F(TileMapTest, AtlasTileNumbersReadRowByRowAndScaleWithTheContent) {
    // A sheet of four tiles per row: tile 6 is column 2, row 1.
    writePNG("wide.png", 32, 16, makePixels(32, 16, [](int, int) { return Color4{255, 255, 255, 255}; }));
    // At 32 bits each pixel has a fourth byte, which the reader must step over to find the same
    // red value.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("six.tga"), tileMapTga(1, 1, {6, 0, 0}, 32)));
    CCTileMapAtlas* atlas = CCTileMapAtlas::tileMapAtlasWithTileFile("wide.png", "six.tga", 8, 8);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->itemsPerRow(), 4u);
    const ccV3F_C4B_T2F_Quad& q = atlas->textureAtlas()->quads()[0];
    // 6 % 4 = 2 and 6 / 4 = 1, so the tile starts at pixel (16, 8) of the 32 × 16 sheet: u =
    // 16/32, v = 8/16.
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.5f);

    // 16-point tiles at scale 2: 32-pixel quads, twice the content size in pixels.
    ccContentScaleFactor = 2;
    writePNG("big.png", 64, 64, makePixels(64, 64, [](int, int) { return Color4{255, 255, 255, 255}; }));
    // Sizes are passed in points. The scale is already 2 when the atlas is made, so each 16-point
    // side becomes 32 pixels.
    CCTileMapAtlas* scaled = CCTileMapAtlas::tileMapAtlasWithTileFile("big.png", "six.tga", 16, 16);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->itemWidth(), 32u);
    EXPECT_EQ(scaled->textureAtlas()->quads()[0].tr.vertices.x, 32.0f);
    EXPECT_EQ(scaled->contentSizeInPixels(), CGSizeMake(32, 32));
    EXPECT_EQ(scaled->contentSize(), CGSizeMake(16, 16));
}

TEST_F(TileMapTest, AtlasDrawsTheFixtureLayout) {
    CCTileMapAtlas* atlas = CCTileMapAtlas::tileMapAtlasWithTileFile("tiles.png", tilemapFixture("layout.tga"), 8, 8);
    ASSERT_NE(atlas, nullptr);
    // Of the 12 cells, the three with x == y are empty, and so are (2, 1) and (0, 2), where x + 2y
    // is 4 and 4 % 4 = 0. That leaves 7.
    EXPECT_EQ(atlas->itemsToRender(), 7);
    atlas->visit();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            // Repeats the pattern stored in the fixture layout. Cell (3, 2), for example, gives (3
            // + 4) % 4 = tile 3.
            const int tile = x == y ? 0 : (x + 2 * y) % 4;
            const Color4 want = tile == 0 ? Color4{0, 0, 0, 255} : kTileColours[tile];
            // Samples the middle of each 8-pixel cell, away from the edges shared with neighbours.
            // Empty cells must show the black background.
            expectColorNear(probe(x * 8 + 4, y * 8 + 4), want);
            // The fixture keeps each cell's own x and y in green and blue, so a flipped or
            // transposed read fails even where the tile numbers agree.
            EXPECT_EQ(atlas->tileAt(ccg(x, y)), (ccColor3B{uint8_t(tile), uint8_t(x), uint8_t(y)}));
        }
    // Cell (1, 0) already holds tile 1, so it has a quad to rewrite. The screen is cleared before
    // the second draw so that the probe at (12, 4), the middle of that cell, cannot pick up old
    // pixels.
    atlas->setTile(ccColor3B{3, 0, 0}, ccg(1, 0));
    clear();
    atlas->visit();
    expectColorNear(probe(12, 4), kTileColours[3]);
}

TEST_F(TileMapTest, AtlasRefusesLayoutsItCannotRead) {
    std::vector<uint8_t> truncated = tileMapTga(4, 4, std::vector<uint8_t>(48, 1));
    // The header promises 4 × 4 × 3 = 48 bytes of pixels, but only 20 are kept after it.
    truncated.resize(18 + 20);
    std::vector<uint8_t> gray = tileMapTga(2, 2, {});
    // Type 3 with depth 8 is a valid grayscale image, and the four bytes added below complete its
    // 2 × 2 pixels. It therefore loads, and is refused for its pixel format.
    gray[2] = 3;
    gray[16] = 8;
    gray.insert(gray.end(), 4, 1);
    std::vector<uint8_t> huge = tileMapTga(1, 1, {1, 1, 1});
    // The file still has a single pixel. The "too large" refusal expected below must come from the
    // declared size, before the short data is reported as a load failure.
    huge[12] = huge[13] = huge[14] = huge[15] = 0x7F;  // 32639 x 32639 cells
    // 360,000 cells, each with red 1 and so filled. The first 18 bytes are then overwritten with a
    // real header.
    std::vector<uint8_t> crowded(18 + 600 * 600 * 3, 1);
    std::copy_n(tileMapTga(600, 600, {}).begin(), 18, crowded.begin());

    // A map file that cannot be loaded raises "TileMapAtlasLoadTGA"; one that
    // loads but cannot serve as a layout is refused (nil) with a log line.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
        bool raises;
    };
    const Case cases[] = {
        {"smaller than its header says", truncated, "TileMapAtas cannot load TGA file", true},
        {"8-bit pixels", gray, "8-bit pixels", false},
        {"huge declared size", huge, "too large", false},
        {"more filled cells than allowed", crowded, "fills more than", false},
        {"no TGA at all", {'h', 'i'}, "TileMapAtas cannot load TGA file", true},
        {"missing", {}, "TileMapAtas cannot load TGA file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file left by the previous case; the "missing" case relies on nothing being
        // written in its place.
        std::filesystem::remove(bundle_.file("bad.tga"));
        if (std::string(c.what) != "missing") {
            ASSERT_TRUE(fixtures::writeFile(bundle_.file("bad.tga"), c.bytes));
        }
        NSLogCapture log;
        std::string raised;
        try {
            EXPECT_EQ(CCTileMapAtlas::tileMapAtlasWithTileFile("tiles.png", "bad.tga", 8, 8), nullptr);
        } catch (const NSException& e) {
            raised = e.name() + ": " + e.reason();
        }
        // `raised` stays empty when nothing is thrown, so this one comparison covers both
        // outcomes. The message is compared letter for letter, including its spelling
        // "TileMapAtas".
        EXPECT_EQ(raised, c.raises ? "TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file" : "");
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "nothing logged" : log.lines()[0]);
    }
    NSLogCapture log;
    // A sheet that cannot be found gives nil even when the layout is good, and no exception may
    // escape here.
    EXPECT_EQ(CCTileMapAtlas::tileMapAtlasWithTileFile("nosheet.png", tilemapFixture("layout.tga"), 8, 8), nullptr);
    EXPECT_EQ(assertionReason([] { CCTileMapAtlas::tileMapAtlasWithTileFile("tiles.png", "", 8, 8); }),
              "file must be non-nil");
}
