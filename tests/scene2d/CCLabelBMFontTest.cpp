// The ".fnt" reader, the shared configurations and the bitmap-font label's
// layout (positions, kerning, lines, undefined and out-of-range characters),
// on a small font written by the tests; and a label of the bundle's font
// drawn through the director and probed at its glyphs.
#include <gtest/gtest.h>

#include <string>

#include "CCBMFontConfiguration.h"
#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "DirectorTestSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringUtilities.h"
#include "GL/GLScreenshot.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "TextureTestSupport.h"
#include "UIKit/UIImage.h"

namespace {

// A 64 × 64 page: 'A' red at (0, 0, 8, 10), 'B' green at (8, 0, 6, 12), code
// 2047 blue at (16, 0, 4, 4). Line height 16. The attributes come in the
// order the reader takes them by position; lines end in CRLF.
const char* kFont =
    "info face=\"Test\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=16 base=13 scaleW=64 scaleH=64 pages=1 packed=0\r\n"
    "page id=0 file=\"page.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=0     y=0     width=8     height=10    xoffset=1     yoffset=2     xadvance=10    page=0  chnl=15\r\n"
    "char id=66   x=8     y=0     width=6     height=12    xoffset=0     yoffset=0     xadvance=7     page=0  chnl=15\r\n"
    "char id=2047 x=16    y=0     width=4     height=4     xoffset=0     yoffset=0     xadvance=5     page=0  chnl=15\r\n"
    "kernings count=3\r\n"
    "kerning first=65    second=66    amount=-2\r\n"
    "kerning first=65535 second=65    amount=4\r\n"
    "kerning first=65    second=66    amount=-3\r\n";

class BMFontTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        writeFont("font.fnt", kFont);
        writePNG("page.png", 64, 64, makePixels(64, 64, [](int x, int y) {
                     if (y < 10 && x < 8) return Color4{255, 0, 0, 255};
                     if (y < 12 && x >= 8 && x < 14) return Color4{0, 255, 0, 255};
                     if (y < 4 && x >= 16 && x < 20) return Color4{0, 0, 255, 255};
                     return Color4{0, 0, 0, 0};
                 }));
    }
    void TearDown() override {
        CCLabelBMFont::purgeCachedData();
        TextureTest::TearDown();
    }
    void writeFont(const std::string& name, const std::string& text) {
        ASSERT_TRUE(fixtures::writeFile(bundle_.file(name), std::vector<uint8_t>(text.begin(), text.end())));
    }
    static CCSprite* glyph(CCLabelBMFont* label, int index) {
        return static_cast<CCSprite*>(label->getChildByTag(index));
    }
};

TEST_F(BMFontTest, ReaderTakesValuesByPosition) {
    CCBMFontConfiguration* config = loadFontConfiguration("font.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->commonHeight(), 16u);
    // padding=1,2,3,4 is top, right, bottom, left.
    EXPECT_EQ(config->padding().top, 1);
    EXPECT_EQ(config->padding().right, 2);
    EXPECT_EQ(config->padding().bottom, 3);
    EXPECT_EQ(config->padding().left, 4);
    EXPECT_EQ(config->atlasName(), "page.png");

    const BMFontDef& a = config->fontDef('A');
    EXPECT_EQ(a.charID, 65u);
    EXPECT_EQ(a.rect, CGRectMake(0, 0, 8, 10));
    EXPECT_EQ(a.xOffset, 1);
    EXPECT_EQ(a.yOffset, 2);
    EXPECT_EQ(a.xAdvance, 10);  // the carriage return did not get in the way
    EXPECT_EQ(config->fontDef(2047).rect, CGRectMake(16, 0, 4, 4));
    EXPECT_EQ(config->fontDef('C').rect, CGRectZero);  // never defined

    EXPECT_EQ(config->kerningCount(), 2u);
    EXPECT_EQ(config->kerningAmount('A', 'B'), -3);  // the later line of the pair
    EXPECT_EQ(config->kerningAmount(0xFFFF, 'A'), 4);
    EXPECT_EQ(config->kerningAmount('B', 'A'), 0);
    EXPECT_NE(config->description().find("| Kernings:2 | Image = page.png>"), std::string::npos);

    // The page path keeps the folder the ".fnt" name was given with.
    std::filesystem::create_directories(bundle_.file("fonts"));
    writeFont("fonts/font.fnt", kFont);
    EXPECT_EQ(loadFontConfiguration("fonts/font.fnt")->atlasName(), "fonts/page.png");
}

TEST_F(BMFontTest, BadFilesRaiseTheReadersAssertions) {
    const std::string common = "common lineHeight=16 base=13 scaleW=64 scaleH=64 pages=1 packed=0\n";
    const std::string page = "page id=0 file=\"page.png\"\n";
    struct Case {
        std::string text, reason;
    };
    const Case cases[] = {
        {common + page + "char id=2048 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         "BitmpaFontAtlas: CharID bigger than supported"},
        {common + page + "char id=-1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         "BitmpaFontAtlas: CharID bigger than supported"},
        {"common lineHeight=16 base=13 scaleW=2049 scaleH=64 pages=1\n", "CCLabelBMFont: page can't be larger than supported"},
        {"common lineHeight=16 base=13 scaleW=64 scaleH=4096 pages=1\n", "CCLabelBMFont: page can't be larger than supported"},
        {"common lineHeight=16 base=13 scaleW=64 scaleH=64 pages=2\n", "CCBitfontAtlas: only supports 1 page"},
        {"common lineHeight=16 base=13 scaleW=64 scaleH=64\n", "CCBitfontAtlas: only supports 1 page"},
        {common + "page id=1 file=\"page.png\"\n", "XXX: BitmapFontAtlas only supports 1 page"},
        {common + "page id=0 file=page.png\n", "BitmapFontAtlas file could not be found"},
        {common + "page id=0\n", "BitmapFontAtlas file could not be found"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "bad" + std::to_string(n++) + ".fnt";
        writeFont(name, c.text);
        EXPECT_EQ(assertionReason([&] { loadFontConfiguration(name); }), c.reason);
    }

    // The largest page and the last code are accepted; a "char" line with no
    // blank after its id is read to its end.
    writeFont("edge.fnt", "common lineHeight=16 base=13 scaleW=2048 scaleH=2048 pages=1\n" + page +
                              "char id=2047 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\nchar id=12");
    CCBMFontConfiguration* edge = loadFontConfiguration("edge.fnt");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->fontDef(2047).xAdvance, 7);
    EXPECT_EQ(edge->fontDef(12).charID, 12u);

    // An unreadable file is logged and gives no configuration; a label on it
    // cannot be made.
    NSLogCapture log;
    EXPECT_EQ(loadFontConfiguration("missing.fnt"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(NSStr::hasPrefix(log.lines()[0], "scene2d: Error parsing FNTfile: ")) << log.lines()[0];
    // Named, missing or damaged as it is.
    EXPECT_TRUE(NSStr::hasSuffix(log.lines()[0], "missing.fnt is missing.")) << log.lines()[0];
    writeFont("latin1.fnt", common + page + "info face=\"Caf\xe9\"\n");
    EXPECT_EQ(loadFontConfiguration("latin1.fnt"), nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(NSStr::hasSuffix(log.lines()[1], "latin1.fnt is damaged: it is not UTF-8 text.")) << log.lines()[1];
    EXPECT_EQ(assertionReason([] { CCLabelBMFont::labelWithString("A", "missing.fnt"); }),
              "Error creating config for BitmapFontAtlas");
    // A font whose page image is missing, or that names none, gives no label.
    writeFont("nopage.fnt", common + "page id=0 file=\"absent.png\"\n");
    EXPECT_EQ(CCLabelBMFont::labelWithString("A", "nopage.fnt"), nullptr);
    writeFont("pageless.fnt", common);
    EXPECT_EQ(CCLabelBMFont::labelWithString("A", "pageless.fnt"), nullptr);
}

TEST_F(BMFontTest, GlyphsArePlacedByOffsetsAdvancesAndKerning) {
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("AB", "font.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_TRUE(label->doesOpacityModifyRGB());
    // 'A' is kerned +4 against 0xFFFF: x = 0 + 1 + 8/2 + 4, y = 16 - 2 - 10/2.
    EXPECT_EQ(glyph(label, 0)->positionInPixels(), ccp(9, 9));
    EXPECT_EQ(glyph(label, 0)->textureRect(), CGRectMake(0, 0, 8, 10));
    // 'B' after 'A' (advance 10 + 4), kerned -3: x = 14 + 0 + 3 - 3, y = 16 - 0 - 6.
    EXPECT_EQ(glyph(label, 1)->positionInPixels(), ccp(14, 10));
    // The width is the pen position after the last glyph: 14 + 7 - 3.
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(18, 16));
    EXPECT_EQ(label->anchorPointInPixels(), ccp(9, 8));
    EXPECT_EQ(label->kerningAmountForFirst('A', 'B'), -3);

    struct Case {
        std::string text;
        std::vector<std::pair<int, CGPoint>> glyphs;  // tag, position in pixels
        CGSize size;
    };
    const Case cases[] = {
        // Two lines: the first one line height up; 'B' still kerned against 'A'.
        {"A\nB", {{0, {9, 25}}, {2, {0, 10}}}, {14, 32}},
        // A final newline adds no line.
        {"AB\n", {{0, {9, 9}}, {1, {14, 10}}}, {18, 16}},
        // A character the font never defined: an empty glyph, no advance.
        // 'B' is kerned against it (by nothing).
        {"ACB", {{0, {9, 9}}, {1, {14, 16}}, {2, {17, 10}}}, {21, 16}},
        // Code 2047 is a glyph like any other.
        {"A\u07FF", {{0, {9, 9}}, {1, {16, 14}}}, {19, 16}},
        // Codes of 2048 and more (and both halves of a surrogate pair) get no
        // glyph and no advance; 'B' is kerned against 'A' as if they were not there.
        {"A\u20AC\U0001F600B", {{0, {9, 9}}, {4, {14, 10}}}, {18, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->setString(c.text);
        EXPECT_EQ(label->string(), c.text);
        int visible = 0;
        for (NSObject* o : *label->children()) visible += static_cast<CCSprite*>(o)->visible();
        EXPECT_EQ(visible, static_cast<int>(c.glyphs.size()));
        for (const auto& [tag, position] : c.glyphs) {
            ASSERT_NE(glyph(label, tag), nullptr) << tag;
            EXPECT_TRUE(glyph(label, tag)->visible()) << tag;
            EXPECT_EQ(glyph(label, tag)->positionInPixels(), position) << tag;
        }
        EXPECT_EQ(label->contentSizeInPixels(), c.size);
    }
    EXPECT_EQ(label->getChildByTag(1)->visible(), false);  // the euro sign's index
}

TEST_F(BMFontTest, SpritesAreReusedAndHiddenAndFollowTheLabel) {
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("AB", "font.fnt");
    ASSERT_NE(label, nullptr);
    CCSprite* first = glyph(label, 0);
    label->setString("B");
    EXPECT_EQ(glyph(label, 0), first);  // reused for index 0
    EXPECT_EQ(first->textureRect(), CGRectMake(8, 0, 6, 12));
    EXPECT_FALSE(glyph(label, 1)->visible());
    EXPECT_EQ(label->children()->count(), 2u);
    // An empty string hides everything and keeps the last size.
    label->setString("");
    EXPECT_FALSE(glyph(label, 0)->visible());
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(7, 16));

    // Colour and opacity reach every glyph, and glyphs made later too.
    label->setString("AB");
    label->setColor(ccc3(255, 0, 0));
    label->setOpacity(128);
    EXPECT_EQ(glyph(label, 1)->opacity(), 128);
    EXPECT_EQ(glyph(label, 1)->color(), ccc3(255, 0, 0));
    label->setString("ABA");
    EXPECT_EQ(glyph(label, 2)->opacity(), 128);
    EXPECT_EQ(glyph(label, 2)->color(), ccc3(255, 0, 0));
    EXPECT_EQ(label->color(), ccc3(255, 0, 0));

    // The same anchor point again does not lay the glyphs out again; another does.
    glyph(label, 0)->setPositionInPixels(ccp(0, 0));
    label->setAnchorPoint(ccp(0.5f, 0.5f));
    EXPECT_EQ(glyph(label, 0)->positionInPixels(), ccp(0, 0));
    label->setAnchorPoint(ccp(0, 0));
    EXPECT_EQ(glyph(label, 0)->positionInPixels(), ccp(9, 9));
}

TEST_F(BMFontTest, ConfigurationsAreSharedUntilPurged) {
    CCLabelBMFont* one = CCLabelBMFont::labelWithString("A", "font.fnt");
    CCLabelBMFont* two = CCLabelBMFont::bitmapFontAtlasWithString("B", "font.fnt");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->configuration(), two->configuration());

    // Read again after a purge (the file now says otherwise); the old labels keep theirs.
    writeFont("font.fnt", std::string(kFont) + "kerning first=65 second=66 amount=-5\r\n");
    CCLabelBMFont::purgeCachedData();
    CCLabelBMFont* three = CCLabelBMFont::labelWithString("A", "font.fnt");
    ASSERT_NE(three, nullptr);
    EXPECT_NE(three->configuration(), one->configuration());
    EXPECT_EQ(three->kerningAmountForFirst('A', 'B'), -5);
    EXPECT_EQ(one->kerningAmountForFirst('A', 'B'), -3);
}

TEST_F(BMFontTest, DrawnGlyphsShowTheirPageRectangles) {
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("AB", "font.fnt");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(10, 20));
    label->visit();
    // 'A' is centred at (10 + 9, 20 + 9), 8 × 10; 'B' at (10 + 14, 20 + 10),
    // 6 × 12, drawn over the right of 'A'.
    EXPECT_EQ(probe(16, 25), (Color4{255, 0, 0, 255}));
    EXPECT_EQ(probe(20, 33), (Color4{255, 0, 0, 255}));
    EXPECT_EQ(probe(24, 30), (Color4{0, 255, 0, 255}));
    EXPECT_EQ(probe(26, 35), (Color4{0, 255, 0, 255}));
    EXPECT_EQ(probe(10, 29), (Color4{0, 0, 0, 255}));  // left of 'A' (x offset 1 + kerning 4)
    EXPECT_EQ(probe(16, 36), (Color4{0, 0, 0, 255}));  // above 'A'
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The bundle's font through the director: a frame with the label, probed
// against the page image; the director's purges reach the configurations.
TEST_F(DirectorGLTest, BundleBitmapFontDrawsItsGlyphs) {
    if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    ASSERT_NE(makeView(), nullptr);
    director->setProjection(kCCProjection2D);
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);

    CCLabelBMFont* label = CCLabelBMFont::labelWithString("Hi!", "fonts/bird-font-small.fnt");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(100, 200));
    CCScene* scene = CCScene::node();
    scene->addChild(label);
    director->runWithScene(scene);
    clock.advance(1.0 / 60);
    director->drawScene();

    int w = 0, h = 0;
    std::vector<uint8_t> frame = presentedFrame(w, h);
    ASSERT_EQ(w, 480);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(std::string(keep) + ".bmfont.png");

    UIImage* page = UIImage::imageWithContentsOfFile(
        CCFileUtils::fullPathFromRelativePath(label->configuration()->atlasName()));
    ASSERT_NE(page, nullptr);
    const CGImage* image = page->CGImage();
    int lit = 0;
    for (int i = 0; i < 3; ++i) {
        auto* sprite = static_cast<CCSprite*>(label->getChildByTag(i));
        const CGRect r = sprite->textureRect();
        // The glyph's lower-left pixel in the window's landscape frame.
        const int left = 100 + static_cast<int>(sprite->position().x - r.size.width / 2);
        const int bottom = 200 + static_cast<int>(sprite->position().y - r.size.height / 2);
        for (int y = 0; y < static_cast<int>(r.size.height); ++y) {
            for (int x = 0; x < static_cast<int>(r.size.width); ++x) {
                const size_t tx = static_cast<size_t>(r.origin.x) + x;
                const size_t ty = static_cast<size_t>(r.origin.y + r.size.height) - 1 - y;
                const uint8_t* t = &image->pixels()[(ty * image->width() + tx) * 4];
                const int expected = t[0] * t[3] / 255;
                // The view is RGB565: 5 bits of red.
                EXPECT_NEAR(pixelAt(frame, w, left + x, h - 1 - (bottom + y)).r, expected, 8)
                    << "glyph " << i << " at " << x << "," << y;
                lit += expected > 200;
            }
        }
    }
    EXPECT_GT(lit, 20);

    // purgeCachedData empties the configurations: the next label reads the file again.
    CCBMFontConfiguration* before = label->configuration();
    EXPECT_EQ(loadFontConfiguration("fonts/bird-font-small.fnt"), before);
    director->purgeCachedData();
    EXPECT_NE(loadFontConfiguration("fonts/bird-font-small.fnt"), before);
    director->end();
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("fonts/bird-font-small.png"), nullptr);
}

}  // namespace
