// Fonts loaded from the bundle by name, and the metrics of a font without
// an 'OS/2' table (the fixture tiny.ttf; see its generator).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FLFontTables.h"
#include "FontManager.h"
#include "Foundation/NSBundle.h"
#include "TestPaths.h"
#include "Text/CGFontCatalog.h"
#include "ZFont.h"

namespace {

class FontManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The main bundle's path is shared by the whole process, so it is saved here and put back
        // in TearDown.
        saved_ = NSBundle::mainBundle()->resourcePath();
        NSBundle::setMainBundlePath(bundle_.path());
    }
    void TearDown() override { NSBundle::setMainBundlePath(saved_); }
    ScratchDir bundle_;
    std::string saved_;
};

TEST_F(FontManagerTest, LoadsBundleFontsPreferringTheTrueTypeType) {
    namespace fs = std::filesystem;
    // Different fonts are stored as "Tiny.ttf" and "Tiny", so the PostScript name read below tells
    // which file was chosen.
    fs::copy_file(fixturePath("fonts/tiny.ttf"), bundle_.file("Tiny.ttf"));
    fs::copy_file(CGFontCatalog::systemFontDirectory() + "/DejaVuSans.ttf", bundle_.file("Tiny"));
    fs::copy_file(CGFontCatalog::systemFontDirectory() + "/DejaVuSerif.ttf", bundle_.file("Plain"));
    FontManager* manager = FontManager::sharedManager();
    EXPECT_EQ(manager, FontManager::sharedManager());

    CGFont* tiny = manager->fontWithName("Tiny");
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->postScriptName(), "Tiny-Regular");  // "Tiny.ttf", not "Tiny"
    EXPECT_EQ(manager->fontWithName("Tiny"), tiny);     // loaded once
    ZFont* plain = manager->zFontWithName("Plain", 14);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->postScriptName(), "DejaVuSerif");
    // Loading by path yields the same CGFont as loading by name; only the size differs, 9 against
    // 14.
    EXPECT_EQ(manager->zFontWithURL(bundle_.file("Plain"), 9)->cgFont(), plain->cgFont());
    EXPECT_EQ(manager->zFontWithName("Missing", 14), nullptr);
    // A file that is not a font.
    std::ofstream(bundle_.file("Junk.ttf")) << "not a font";
    // The temporary stream above closes at the end of its statement, so the file is fully written
    // by the time it is loaded.
    EXPECT_FALSE(manager->loadFont("Junk"));
    // A lower bound, because the shared manager may also hold fonts loaded elsewhere in the
    // process; Tiny and Plain are certain.
    EXPECT_GE(manager->copyAllFonts().size(), 2u);
}

TEST(TinyFont, MetricsFallBackToGlyphBoundsWithoutOS2) {
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(fixturePath("fonts/tiny.ttf"));
    Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithDataProvider(provider));
    // The provider can be released at once; the metrics below are read from the font alone.
    CGDataProviderRelease(provider);
    ASSERT_TRUE(font);
    EXPECT_EQ(CGFontGetUnitsPerEm(font), 1000);
    EXPECT_EQ(CGFontGetAscent(font), 800);
    EXPECT_EQ(CGFontGetDescent(font), -200);
    EXPECT_EQ(CGFontGetLeading(font), 90);
    EXPECT_EQ(CGFontGetCapHeight(font), 700);  // the top of 'H'
    EXPECT_EQ(CGFontGetXHeight(font), 500);    // the top of 'x'
    const CGGlyph glyphs[] = {0, 1, 2, 3};
    int advances[4] = {};
    EXPECT_TRUE(CGFontGetGlyphAdvances(font, glyphs, 4, advances));
    EXPECT_EQ(advances[1], 600);
    // The font's glyphs are 0 to 3, so 4 is the first index outside. The call fails and the slot
    // reads 0.
    const CGGlyph beyond = 4;
    EXPECT_FALSE(CGFontGetGlyphAdvances(font, &beyond, 1, advances));
    EXPECT_EQ(advances[0], 0);

    FLCmapCache cache;
    auto entry = FLCmapEntryForFont(cache, font);
    CGGlyph out[4];
    FLGlyphsForCharacters(*entry, u"H x?", 4, out, nullptr);
    // 'H', space and 'x' map to glyphs 1, 2 and 3; '?' has no mapping and gives 0.
    EXPECT_EQ(std::vector<CGGlyph>(out, out + 4), (std::vector<CGGlyph>{1, 2, 3, 0}));
    ZFont* z = ZFont::fontWithCGFont(font, 10);
    EXPECT_EQ(z->familyName(), "Tiny");
    EXPECT_EQ(z->fontName(), "Tiny Regular");
    // 700 units at size 10 with 1000 units per em: 700 * 10 / 1000 = 7.
    EXPECT_EQ(z->capHeight(), 7);
}

}  // namespace
