// The map reader over maps laid out as a map editor saves them, the numbers
// of its edge cases, and map files that are broken in the ways users' files
// break.
#include <gtest/gtest.h>

#include "CCTMXMapInfo.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Support/CGPointExtension.h"
#include "TileMapTestSupport.h"

namespace {

// A dynamic_cast of a null pointer gives null, so a missing object and an object of another class
// both come back as "(none)". A failed lookup then shows up as a readable mismatch in the test
// output and nothing dereferences null.
std::string stringOf(NSObject* o) {
    auto* s = dynamic_cast<NSString*>(o);
    return s ? s->string() : "(none)";
}

// The cast is unchecked and relies on layers() holding only CCTMXLayerInfo objects. Where a test
// asserts the count first, it does so to keep the index in range.
CCTMXLayerInfo* layerAt(CCTMXMapInfo* info, unsigned i) {
    return static_cast<CCTMXLayerInfo*>(info->layers()->objectAtIndex(i));
}
CCTMXTilesetInfo* tilesetAt(CCTMXMapInfo* info, unsigned i) {
    return static_cast<CCTMXTilesetInfo*>(info->tilesets()->objectAtIndex(i));
}

// The fixture maps' ground layer: cell (x, y) holds (x + y) % 4 + 1, (3, 0) is empty.
std::vector<uint32_t> groundGIDs(uint32_t firstGid = 1) {
    // The cells go row by row, so cell (x, y) lands at index y * 4 + x, the order in which tiles()
    // is compared. The empty cell stays 0 whatever the first GID is. With firstGid 5, cell (1, 0)
    // gives 1 % 4 + 5 = 6 and cell (3, 1) gives 4 % 4 + 5 = 5.
    std::vector<uint32_t> g;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) g.push_back(x == 3 && y == 0 ? 0 : (x + y) % 4 + firstGid);
    return g;
}

}  // namespace

// Pointers and counts are checked with ASSERT because the lines after them dereference or index
// the result; plain values use EXPECT, so one wrong value does not hide the others.
TEST_F(TileMapTest, ReaderTakesAMapAsTheEditorWritesIt) {
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(tilemapFixture("ortho.tmx"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->orientation(), CCTMXOrientationOrtho);
    EXPECT_EQ(info->mapSize(), CGSizeMake(4, 4));
    EXPECT_EQ(info->tileSize(), CGSizeMake(8, 8));
    EXPECT_EQ(stringOf(info->properties()->objectForKey("author")), "birdgame");

    ASSERT_EQ(info->tilesets()->count(), 1u);
    CCTMXTilesetInfo* tileset = tilesetAt(info, 0);
    EXPECT_EQ(tileset->name(), "tiles");
    EXPECT_EQ(tileset->firstGid(), 1u);
    EXPECT_EQ(tileset->tileSize(), CGSizeMake(8, 8));
    // The image is expected as a full path beside the fixture map, so a caller can open it without
    // knowing where the map came from.
    EXPECT_EQ(tileset->sourceImage(), tilemapFixture("tiles.png"));
    // The tile with id 2 of a tileset starting at GID 1.
    auto* tileProps = dynamic_cast<NSDictionary*>(info->tileProperties()->objectForKey("3"));
    ASSERT_NE(tileProps, nullptr);
    // Tile properties are keyed by the GID written as a decimal string, not by the tile's id
    // inside its tileset.
    EXPECT_EQ(tileProps->stringForKey("kind"), "water");

    ASSERT_EQ(info->layers()->count(), 3u);
    CCTMXLayerInfo* ground = layerAt(info, 0);
    EXPECT_EQ(ground->name(), "ground");
    EXPECT_EQ(ground->layerSize(), CGSizeMake(4, 4));
    EXPECT_TRUE(ground->visible());
    EXPECT_EQ(ground->opacity(), 255);
    EXPECT_EQ(ground->tiles(), groundGIDs());
    // The reader keeps a hidden layer in the list and only marks it. Leaving it out is the map
    // node's job, so indices here count hidden layers too.
    EXPECT_FALSE(layerAt(info, 1)->visible());
    CCTMXLayerInfo* top = layerAt(info, 2);
    // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded up to 128.
    EXPECT_EQ(top->opacity(), 127);  // "0.5"
    // The reader hands a layer's property over as plain text; giving "automatic" a meaning is left
    // to the layer node.
    EXPECT_EQ(stringOf(top->properties()->objectForKey("cc_vertexz")), "automatic");

    ASSERT_EQ(info->objectGroups()->count(), 1u);
    auto* group = static_cast<CCTMXObjectGroup*>(info->objectGroups()->objectAtIndex(0));
    EXPECT_EQ(group->groupName(), "spawns");
    EXPECT_EQ(stringOf(group->propertyNamed("team")), "blue");
    EXPECT_EQ(group->propertyNamed("colour"), nullptr);
    NSMutableDictionary* hero = group->objectNamed("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->stringForKey("type"), "player");
    EXPECT_EQ(hero->numberForKey("x")->intValue(), 8);
    // The file measures y downwards to the object's top edge, while the scene measures upwards to
    // its bottom edge. The map is 4 * 8 = 32 pixels high, so y 16 and height 8 give 32 - 16 - 8 =
    // 8.
    EXPECT_EQ(hero->numberForKey("y")->intValue(), 4 * 8 - 16 - 8);  // up from the map's bottom
    // Only the position is turned into numbers. The size and the custom properties stay strings,
    // in the same dictionary as the position.
    EXPECT_EQ(hero->stringForKey("width"), "8");
    EXPECT_EQ(hero->stringForKey("speed"), "3");
    NSMutableDictionary* exit = group->objectNamed("exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->numberForKey("y")->intValue(), 32);
    // An object without a size has no "width" key at all, so code that reads one must be ready for
    // its absence; 0 is not filled in.
    EXPECT_FALSE(exit->containsKey("width"));
    EXPECT_EQ(group->objectNamed("nobody"), nullptr);
}

// The uncompressed fixture is the reference: the packed maps must unpack to the same GIDs in every
// layer, whichever method packed them.
TEST_F(TileMapTest, Base64GzipAndZlibDataGiveTheSameGIDs) {
    CCTMXMapInfo* plain = CCTMXMapInfo::formatWithTMXFile(tilemapFixture("ortho.tmx"));
    ASSERT_NE(plain, nullptr);
    for (const char* name : {"ortho-gzip.tmx", "ortho-zlib.tmx"}) {
        SCOPED_TRACE(name);
        CCTMXMapInfo* packed = CCTMXMapInfo::formatWithTMXFile(tilemapFixture(name));
        ASSERT_NE(packed, nullptr);
        ASSERT_EQ(packed->layers()->count(), 3u);
        for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(layerAt(packed, i)->tiles(), layerAt(plain, i)->tiles());
        // Equal GIDs alone would also come from a fixture saved without compression. One of the
        // two bits must be set to show that the unpacking path was taken.
        EXPECT_NE(packed->layerAttribs() & (TMXLayerAttribGzip | TMXLayerAttribZlib), 0);
    }
}

TEST_F(TileMapTest, ExternalTilesetServesTheGIDsItsReferenceGives) {
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(tilemapFixture("external.tmx"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->tilesets()->count(), 1u);
    CCTMXTilesetInfo* tileset = tilesetAt(info, 0);
    EXPECT_EQ(tileset->name(), "shared");
    // The first GID belongs to the map's reference, not to the shared file, so different maps can
    // place one tileset at different GIDs.
    EXPECT_EQ(tileset->firstGid(), 5u);
    EXPECT_EQ(tileset->sourceImage(), tilemapFixture("tiles.png"));
    // Layer data keeps the GIDs as the map stores them, here 5 to 8; they are not shifted back to
    // start at 1.
    EXPECT_EQ(layerAt(info, 0)->tiles(), groundGIDs(5));
    // Key 6 is tile id 1 plus the first GID 5: properties read from the external file are keyed
    // with the first GID of the reference.
    auto* props = dynamic_cast<NSDictionary*>(info->tileProperties()->objectForKey("6"));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->stringForKey("kind"), "grass");

    // A tileset file with no first GID, named without one: first GID 0.
    writeText("bare.tsx", "<tileset name=\"bare\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>");
    writeText("bare.tmx", tmxMap(" <tileset source=\"bare.tsx\"/>\n"));
    CCTMXMapInfo* bare = CCTMXMapInfo::formatWithTMXFile(bundle_.file("bare.tmx"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(tilesetAt(bare, 0)->firstGid(), 0u);
}

TEST_F(TileMapTest, ReaderEdgeCaseNumbers) {
    // The sizes differ on purpose of the checks below: map cells are 64 x 32 but tileset tiles 32
    // x 32, and the layer is 2 x 1 in a 10 x 8 map, so mixing up two of them changes a result. The
    // layer's two GIDs fill its two cells exactly.
    writeText("iso.tmx",
              tmxMap(" <tileset firstgid=\"5\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" spacing=\"2\" margin=\"1\">\n"
                     "  <image source=\"sheet.png\"/>\n  <tile id=\"3\"><properties><property name=\"p\" value=\"v\"/>"
                     "</properties></tile>\n </tileset>\n"
                     " <layer name=\"a\" width=\"2\" height=\"1\" opacity=\"0.5\"><data encoding=\"base64\">" +
                         base64Encode(gidBytes({5, 6})) +
                         "</data></layer>\n"
                         " <objectgroup name=\"g\"><object name=\"o\" x=\"3\" y=\"64\" height=\"32\"/></objectgroup>\n",
                     R"(orientation="isometric" width="10" height="8" tilewidth="64" tileheight="32")"));
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(bundle_.file("iso.tmx"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->orientation(), CCTMXOrientationIso);
    EXPECT_EQ(info->mapSize(), CGSizeMake(10, 8));
    EXPECT_EQ(info->tileSize(), CGSizeMake(64, 32));
    EXPECT_EQ(layerAt(info, 0)->opacity(), 127);
    EXPECT_NE(info->tileProperties()->objectForKey("8"), nullptr);  // id 3 + first GID 5
    auto* group = static_cast<CCTMXObjectGroup*>(info->objectGroups()->objectAtIndex(0));
    // The flip uses the map's height in pixels, 8 rows of 32, and gives 256 - 64 - 32 = 160.
    EXPECT_EQ(group->objectNamed("o")->numberForKey("y")->intValue(), 8 * 32 - 64 - 32);

    // 100 pixels wide, 32-pixel tiles, margin 1, spacing 2: two tiles per row.
    CCTMXTilesetInfo* tileset = tilesetAt(info, 0);
    // The tile rectangles depend on the image size, which is set by hand here because this test
    // supplies no sheet.png to measure.
    tileset->setImageSize(CGSizeMake(100, 100));
    // GID 8 is tile id 3. With two tiles per row it sits in column 1, row 1, and a step is 32 + 2
    // = 34 pixels, so both coordinates are 1 + 34 = 35. Two rows of two also make the tile count
    // 4.
    const CGRect r = tileset->rectForGID(5 + 3);
    EXPECT_EQ(r.origin, ccp(35, 35));
    EXPECT_EQ(r.size, CGSizeMake(32, 32));
    EXPECT_EQ(tileset->tileCount(), 4u);
    // An image narrower than one tile counts no tiles and divides by nothing.
    tileset->setImageSize(CGSizeMake(10, 10));
    EXPECT_EQ(tileset->tileCount(), 0u);
    // With no whole tile in a row, the row length is taken as 1. GID 7 is id 2, so it falls in
    // column 0, row 2: x is the margin 1 and y is 1 + 2 * 34 = 69.
    EXPECT_EQ(tileset->rectForGID(7).origin, ccp(1, 69));

    // An unknown orientation keeps the one before.
    writeText("odd.tmx", tmxMap("", R"(orientation="staggered" width="1" height="1" tilewidth="8" tileheight="8")"));
    CCTMXMapInfo* odd = CCTMXMapInfo::formatWithTMXFile(bundle_.file("odd.tmx"));
    ASSERT_NE(odd, nullptr);
    // Nothing was set before in a fresh reader, so the value kept is its starting one, orthogonal.
    EXPECT_EQ(odd->orientation(), CCTMXOrientationOrtho);
}

// Broken map files: the reader (and so the map node) refuses them, or keeps
// the broken layer without tiles and the map node refuses that; each says why.
// The map editor keeps shared tilesets in a sibling folder and names them
// "../shared/tiles.tsx": anywhere in the bundle is fine. A map loaded from
// outside the bundle reaches only below its own folder.
TEST_F(TileMapTest, AnExternalTilesetInASiblingFolderOfTheBundleLoads) {
    std::filesystem::create_directories(bundle_.file("shared"));
    std::filesystem::create_directories(bundle_.file("maps"));
    std::filesystem::copy_file(bundle_.file("tiles.png"), bundle_.file("shared/tiles.png"));
    writeText("shared/tiles.tsx",
              "<tileset name=\"shared\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>");
    // One text serves both locations, so the place the map is loaded from is what decides between
    // success and refusal.
    const std::string map = tmxMap(" <tileset firstgid=\"1\" source=\"../shared/tiles.tsx\"/>\n" +
                                   tmxLayer("ground", 4, 4, groundGIDs()));
    writeText("maps/level.tmx", map);
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(bundle_.file("maps/level.tmx"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->tilesets()->count(), 1u);
    // The image name is resolved against the folder of the tileset file that mentions it. Resolved
    // against the map's folder it would point to maps/tiles.png, which this test does not create.
    EXPECT_EQ(tilesetAt(info, 0)->sourceImage(), bundle_.file("shared/tiles.png"));
    EXPECT_EQ(layerAt(info, 0)->tiles(), groundGIDs());
    EXPECT_NE(CCTMXTiledMap::tiledMapWithTMXFile("maps/level.tmx"), nullptr) << "by its path in the bundle too";

    ScratchDir elsewhere;
    std::filesystem::create_directories(elsewhere.file("shared"));
    std::filesystem::create_directories(elsewhere.file("maps"));
    // The tileset is really there at the path the map names, so the refusal below comes from the
    // path rule and not from a missing file.
    std::filesystem::copy_file(bundle_.file("shared/tiles.tsx"), elsewhere.file("shared/tiles.tsx"));
    // A failed write would also make the load return null, so the file must exist before the null
    // below means anything.
    ASSERT_TRUE(fixtures::writeFile(elsewhere.file("maps/level.tmx"), std::vector<uint8_t>(map.begin(), map.end())));
    NSLogCapture log;
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(elsewhere.file("maps/level.tmx")), nullptr);
    EXPECT_TRUE(log.contains("lies outside the map's folder"));
}

TEST_F(TileMapTest, BrokenMapFilesAreRefusedWithAReason) {
    writeText("outside.tsx", "<tileset name=\"o\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>");
    // The maps under test are written to maps/map.tmx. From there one ".." reaches the bundle's
    // root and two leave it, while "sub/chain.tsx" stays inside.
    std::filesystem::create_directories(bundle_.file("maps/sub"));
    // The chained name is refused for being there at all; other.tsx is not created, and the
    // expected log does not speak of a file that cannot be read.
    writeText("maps/sub/chain.tsx", "<tileset source=\"other.tsx\"/>");
    // An empty image file exists but cannot be decoded, which tells the "cannot be loaded" case
    // apart from the missing image.
    writeText("maps/tiles.png", "");
    // Sixteen GIDs fill a 4 x 4 layer exactly, so the last cases fail for their tileset and not
    // for their data. Taken as raw bytes they also serve as a stream without a gzip header.
    const std::vector<uint32_t> ones(16, 1);
    const std::string tileset = tmxTileset(1);
    // One GID too many: 17 * 4 = 68 bytes where 16 cells call for 64. It is used both plain and
    // packed, since the unpacking must notice the surplus by itself.
    std::vector<uint8_t> longer = gidBytes(std::vector<uint32_t>(17, 1));

    // readerRefuses tells the two stages apart: true when the reader returns null, false when it
    // returns an info that the map node then turns down. logged is a part of the expected message,
    // not the whole of it.
    struct Case {
        const char* what;
        std::string text;
        bool readerRefuses;
        const char* logged;
    };
    // Sizes are judged from the layer's attributes, before the amount of data matters. 100000 x
    // 100000 is 10,000,000,000 cells, more than 32 bits can hold, so the product must not wrap
    // before it is compared. Layers "a" and "b" have 524,288 and 525,312 cells, together
    // 1,049,600, which is 1,024 more than 1024 x 1024; the message names the layer that crosses
    // the limit. A negative width meets the same refusal.
    const Case cases[] = {
        {"not well-formed", "<map orientation=\"orthogonal\"><layer></map>", true, "Error parsing file"},
        {"empty file", "", true, "Error parsing file"},
        {"unknown compression",
         tmxMap(tileset + " <layer name=\"l\" width=\"4\" height=\"4\"><data encoding=\"base64\" compression=\"bzip2\">AAAA</data></layer>\n"),
         true, "TMX: unsupported compression method"},
        {"CSV data",
         tmxMap(tileset + " <layer name=\"l\" width=\"4\" height=\"4\"><data encoding=\"csv\">1,1</data></layer>\n"), true,
         "Only base64 and/or gzip/zlib maps are supported"},
        {"external tileset missing", tmxMap(" <tileset firstgid=\"1\" source=\"gone.tsx\"/>\n"), true,
         "tileset file 'gone.tsx' cannot be read"},
        {"external tileset outside the bundle", tmxMap(" <tileset firstgid=\"1\" source=\"../../outside.tsx\"/>\n"), true,
         "lies outside the bundle"},
        {"external tileset at an absolute path", tmxMap(" <tileset firstgid=\"1\" source=\"/etc/hostname\"/>\n"), true,
         "lies outside the bundle"},
        {"tileset file naming another", tmxMap(" <tileset firstgid=\"1\" source=\"sub/chain.tsx\"/>\n"), true,
         "may not name another tileset file"},
        {"huge layer",
         tmxMap(tileset + " <layer name=\"big\" width=\"100000\" height=\"100000\"><data encoding=\"base64\">AAAA</data></layer>\n"),
         true, "layer 'big' of 100000 x 100000 cells is too large"},
        {"layers too large together", tmxMap(tileset + tmxLayer("a", 1024, 512, {}) + tmxLayer("b", 1024, 513, {})), true,
         "layer 'b' of 1024 x 513 cells is too large"},
        {"negative layer size",
         tmxMap(tileset + " <layer name=\"neg\" width=\"-4\" height=\"4\"><data encoding=\"base64\">AAAA</data></layer>\n"),
         true, "too large"},
        {"tile width 0", tmxMap(" <tileset firstgid=\"1\" name=\"z\" tilewidth=\"0\" tileheight=\"8\"/>\n"), true,
         "tileset 'z' has an invalid tile size"},
        {"data not Base64",
         tmxMap(tileset + " <layer name=\"l\" width=\"4\" height=\"4\"><data encoding=\"base64\">!!!!</data></layer>\n"),
         false, "layer 'l': its tile data is not Base64"},
        {"too few GIDs", tmxMap(tileset + tmxLayer("short", 4, 4, std::vector<uint32_t>(15, 1))), false,
         "layer 'short' holds 60 bytes of tile data, its 4 x 4 cells call for 64"},
        {"too many GIDs",
         tmxMap(tileset + " <layer name=\"long\" width=\"4\" height=\"4\"><data encoding=\"base64\">" + base64Encode(longer) +
                "</data></layer>\n"),
         false, "holds 68 bytes"},
        {"compressed stream unpacking beyond the size",
         tmxMap(tileset + " <layer name=\"z\" width=\"4\" height=\"4\"><data encoding=\"base64\" compression=\"zlib\">" +
                base64Encode(zlibBytes(longer)) + "</data></layer>\n"),
         false, "cannot be unpacked to its size"},
        {"garbage compressed stream",
         tmxMap(tileset + " <layer name=\"g\" width=\"4\" height=\"4\"><data encoding=\"base64\" compression=\"gzip\">" +
                base64Encode(gidBytes(ones)) + "</data></layer>\n"),
         false, "cannot be unpacked"},
        {"layer without data", tmxMap(tileset + " <layer name=\"nodata\" width=\"4\" height=\"4\"/>\n"), false,
         "layer 'nodata' has no readable tile data"},
        {"no tileset", tmxMap(tmxLayer("l", 4, 4, ones)), false, "Map not found"},
        {"tileset image missing", tmxMap(tmxTileset(1, "nothere.png") + tmxLayer("l", 4, 4, ones)), false,
         "tileset image"},
        {"tileset image unreadable", tmxMap(tmxTileset(1, "tiles.png") + tmxLayer("l", 4, 4, ones)), false,
         "cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("maps/map.tmx", c.text);
        // A new capture for each case keeps a message logged by an earlier one from satisfying
        // this one.
        NSLogCapture log;
        CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(bundle_.file("maps/map.tmx"));
        EXPECT_EQ(info == nullptr, c.readerRefuses);
        // The node must refuse in both kinds of case. The log is looked at only after this call,
        // because some reasons, such as a missing tileset image, arise when the node is built and
        // not while the file is read.
        EXPECT_EQ(CCTMXTiledMap::tiledMapWithTMXFile(bundle_.file("maps/map.tmx")), nullptr);
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "nothing logged" : log.lines()[0]);
    }
    // A file that is not there is reported differently from an empty one, which counts as a
    // parsing error in the table above.
    NSLogCapture log;
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(bundle_.file("none.tmx")), nullptr);
    EXPECT_TRUE(log.contains("cannot read file"));
}
