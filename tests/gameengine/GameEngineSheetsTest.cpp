// Sprite sheets, animations, particle systems, the score label and the GL
// drawing helpers, on a headless GL context with the engine tests' bundle.
#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

#include "CCAnimation.h"
#include "CCNode.h"
#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "EngineFixtures.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "GLTestContext.h"
#include "GameEngineAnimationProvider.h"
#include "GameEngineBase.h"
#include "GameEngineGL.h"
#include "GameEngineParticleManager.h"
#include "GameEngineScoreLabel.h"
#include "GameEngineSpriteSheet.h"

namespace {

// Gives each test a GL context, a scratch bundle holding the default sheet, and that sheet
// installed as the shared one. The context is declared first, so it is created before the other
// members and destroyed after them, and it still exists while TearDown purges the textures.
class SheetsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        // The files have to be in place before the bundle path is switched and the sheet is
        // loaded, because the sheet is looked up by name in the main bundle.
        ASSERT_TRUE(enginefixtures::writeDefaultSheet(bundle.path()));
        previousBundle = NSBundle::mainBundle()->resourcePath();
        NSBundle::setMainBundlePath(bundle.path());
        sheet = GameEngineSpriteSheet::spriteSheetWithFile("gameEngineSpriteSheetDefault");
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->spriteBatchNode()->texture(), nullptr);
        // The animation provider and the score label are given no sheet as an argument; they work
        // from this shared one.
        GameEngineBase::setSpriteSheet(sheet);
    }
    void TearDown() override {
        // Undoes SetUp from the users down: first the shared sheet, then the frames, then the
        // textures those frames refer to. The bundle path comes last, so the next test starts with
        // empty caches.
        GameEngineBase::setSpriteSheet(nullptr);
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        NSBundle::setMainBundlePath(previousBundle);
    }

    GLTestContext gl{64, 64};
    ScratchDir bundle;
    std::string previousBundle;
    GameEngineSpriteSheet* sheet = nullptr;
};

// Exact comparison is fine here, as the expected rectangles are whole numbers that floats hold
// exactly.
bool sameRect(CGRect a, CGRect b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// What the label shows, left to right.
std::string shown(GameEngineScoreLabel* label) {
    // Cell 0 is the rightmost character, so the loop runs from the last cell down; for "56" cell 1
    // holds '5' and cell 0 holds '6'. Testing k before decrementing it lets the unsigned counter
    // stop at 0 without wrapping. Each cell keeps its character in userData as a plain value, and
    // 0 marks a blank cell, which is skipped.
    std::string s;
    for (unsigned k = label->sprites()->count(); k-- > 0;) {
        auto* sprite = static_cast<CCSprite*>(label->sprites()->objectAtIndex(k));
        if (char c = static_cast<char>(reinterpret_cast<uintptr_t>(sprite->userData()))) s += c;
    }
    return s;
}

CCSprite* cell(GameEngineScoreLabel* label, unsigned k) {
    return static_cast<CCSprite*>(label->sprites()->objectAtIndex(k));
}

// A sheet whose image is missing or damaged is named and said to be so.
TEST_F(SheetsTest, AMissingOrDamagedSheetImageIsNamedAsSuch) {
    // The order of the rows matters: the first needs other.png to be absent, and the second
    // creates it.
    struct Case {
        const char* bytes;  // nullptr: no file
        const char* message;
    } cases[] = {{nullptr, "GameEngineSpriteSheet: the sheet's image other.png is missing"},
                 {"not a picture", "GameEngineSpriteSheet: the sheet's image other.png is damaged: it does not load"}};
    for (const Case& c : cases) {
        if (c.bytes) std::ofstream(bundle.file("other.png"), std::ios::binary) << c.bytes;
        NSLogCapture log;
        GameEngineSpriteSheet::spriteSheetWithFile("other");
        EXPECT_TRUE(log.contains(c.message)) << c.message;
        // Keeps the second row from meeting anything the texture cache holds from the first.
        CCTextureCache::purgeSharedTextureCache();
    }
}

TEST_F(SheetsTest, SpritesFromFramesAndRectangles) {
    CCSpriteBatchNode* batch = sheet->spriteBatchNode();
    CCSprite* s = sheet->spriteWithFrame("plain.png", CGPointMake(10, 20), 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), batch);
    EXPECT_EQ(s->zOrder(), 3);
    EXPECT_EQ(s->position().x, 10);
    EXPECT_TRUE(sameRect(sheet->getRectForFrame("plain.png"), CGRectMake(48, 0, 8, 8)));
    EXPECT_TRUE(sameRect(sheet->getRectForFrame("nothing.png"), CGRectZero));

    {
        // The capture lives in its own block, so it counts just the one line this failed lookup
        // writes.
        NSLogCapture log;
        EXPECT_EQ(sheet->spriteWithFrame("nothing.png", CGPointMake(0, 0)), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Still one child: the refused frame has added nothing to the batch.
    EXPECT_EQ(batch->children()->count(), 1u);

    CCSprite* r = sheet->spriteWithRect(CGRectMake(0, 8, 4, 6), CGPointMake(1, 2));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parent(), batch);
    EXPECT_TRUE(sameRect(r->textureRect(), CGRectMake(0, 8, 4, 6)));
    // Giving a sprite another frame changes its texture rectangle, here from the hand-made one to
    // that of a2.png. A name the sheet lacks leaves the rectangle as it was.
    sheet->setFrame("a2.png", r);
    EXPECT_TRUE(sameRect(r->textureRect(), CGRectMake(4, 0, 4, 4)));
    sheet->setFrame("nothing.png", r);  // logged, unchanged
    EXPECT_TRUE(sameRect(r->textureRect(), CGRectMake(4, 0, 4, 4)));

    sheet->removeSprite(r);
    EXPECT_EQ(r->parent(), nullptr);
    sheet->removeSprite(r);  // no longer there: nothing happens
    CCNode* layer = CCNode::node();
    sheet->addToLayer(layer, 5);
    EXPECT_EQ(batch->parent(), layer);
}

TEST_F(SheetsTest, NumberedFrameAnimations) {
    auto* provider = NSCreate<GameEngineAnimationProvider>();
    struct Case {
        const char* name;
        std::vector<std::string> frames;
    };
    // Numbers are tried from 0 upwards; the first missing one is passed over and the second ends
    // the search. For "b" that takes 0 and 1, passes over 2, takes 3 and stops at 4. With no
    // frames at all, as for "d", the result is an empty animation and not null.
    const Case cases[] = {
        {"a", {"a1.png", "a2.png", "a3.png", "a4.png"}},  // from 1: the missing 0 is passed over
        {"b", {"b0.png", "b1.png", "b3.png"}},            // one gap passed over
        {"c", {"c0.png"}},                                 // the second missing number ends it
        {"d", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCAnimation* animation = provider->getAnimation(c.name);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->delay(), 0.05f);
        ASSERT_EQ(animation->frames()->count(), c.frames.size());
        for (unsigned i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(animation->frames()->objectAtIndex(i),
                      CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(c.frames[i]));
    }
    // Cached: later calls do not read the sheet's list again.
    provider->setDictFrames(NSDictionary::dictionary());
    // The frame list has just been replaced by an empty one, so four frames can come only from the
    // cache. The delay is not tied to the cached entry: "a" was first asked for at 0.05 and now
    // comes back with 0.1.
    EXPECT_EQ(provider->getAnimationWithDelay("a", 0.1f)->frames()->count(), 4u);
    EXPECT_EQ(provider->getAnimationWithDelay("a", 0.1f)->delay(), 0.1f);
}

TEST_F(SheetsTest, SingleFramesAndSprites) {
    auto* provider = NSCreate<GameEngineAnimationProvider>();
    // This call takes the name without its extension, while getSprite below takes the full frame
    // name. A missing frame gives the zero rectangle here and null there.
    EXPECT_TRUE(sameRect(provider->loadSingleFrame("plain"), CGRectMake(48, 0, 8, 8)));
    EXPECT_TRUE(sameRect(provider->loadSingleFrame("nothing"), CGRectZero));
    EXPECT_NE(provider->getSprite("a1.png"), nullptr);
    NSLogCapture log;
    EXPECT_EQ(provider->getSprite("nothing.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SheetsTest, FinishedParticleSystemsLeaveInOneTick) {
    auto* manager = NSCreate<GameEngineParticleManager>();
    CCNode* layer = CCNode::node();
    std::vector<CCParticleSystemQuad*> systems;
    for (int i = 0; i < 4; ++i) {
        auto* p = NSMakeAutoreleased<CCParticleSystemQuad>([](CCParticleSystemQuad* q) { return q->initWithTotalParticles(8); });
        ASSERT_NE(p, nullptr);
        // Each system is held in two places, as a child of the layer and in the manager's list,
        // and finishing has to remove it from both.
        layer->addChild(p);
        manager->addParticleEffect(p);
        systems.push_back(p);
    }
    // These two have emitted nothing, so once stopped they are finished at once. Both must go in
    // the same tick, which fails if removing one entry makes the manager pass over another. The
    // survivors keep their order, so systems[1] moves to index 0.
    systems[0]->stopSystem();
    systems[2]->stopSystem();
    manager->tick(1.0f / 60);
    EXPECT_EQ(manager->particleEffects()->count(), 2u);
    EXPECT_EQ(systems[0]->parent(), nullptr);
    EXPECT_EQ(systems[2]->parent(), nullptr);
    EXPECT_EQ(systems[1]->parent(), layer);
    EXPECT_EQ(manager->particleEffects()->objectAtIndex(0), systems[1]);

    // A burst that stopped emitting stays until its last particle is gone.
    systems[1]->resetSystem();
    // At 1000 particles a second, one step of 1/60 second asks for about 16, more than the 8 the
    // system can hold, so some are certain to exist. A life of 5 seconds keeps them alive through
    // the next tick.
    systems[1]->setEmissionRate(1000);
    systems[1]->setLife(5);
    systems[1]->update(1.0f / 60);
    ASSERT_GT(systems[1]->particleCount(), 0u);
    systems[1]->stopSystem();
    manager->tick(1.0f / 60);
    EXPECT_EQ(systems[1]->parent(), layer);

    // Removal here does not wait for anything to finish: systems[1] still has live particles and
    // systems[3] was never stopped, yet both leave the layer.
    manager->removeAll();
    EXPECT_EQ(manager->particleEffects()->count(), 0u);
    EXPECT_EQ(layer->children()->count(), 0u);
}

TEST_F(SheetsTest, ScoreLabelDigitsDecimalsAndBlanks) {
    struct Case {
        int decimals;
        float score;
        const char* expected;
    };
    // Scores are held between 0 and 9999999, so 2e7 shows the maximum and -5 shows "0". The
    // decimals argument fixes the digits after the point, padding with zeros, so 12.5 with three
    // becomes "12.500"; a score below one keeps its leading zero.
    const Case cases[] = {
        {0, 105, "105"},   {0, 0, "0"},          {1, 0, "0.0"},       {1, 0.5f, "0.5"},
        {1, 123.4f, "123.4"}, {1, 100.5f, "100.5"}, {2, 0.05f, "0.05"}, {0, 9999999, "9999999"},
        {0, 2e7f, "9999999"}, {0, -5, "0"},      {3, 12.5f, "12.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.decimals) + " " + std::to_string(c.score));
        auto* label = GameEngineScoreLabel::scoreLabelWithBatchNodeSprite("digits.png", 4, 6, '.', c.decimals, 1);
        label->setScore(c.score);
        EXPECT_EQ(shown(label), c.expected);
        EXPECT_EQ(label->textLen(), std::string(c.expected).size());
    }
    auto* label = GameEngineScoreLabel::scoreLabelWithBatchNodeSprite("digits.png", 4, 6, '.', 0, 1);
    // A new label starts with seven cells, enough for the largest whole score, 9999999.
    EXPECT_EQ(label->sprites()->count(), 7u);
    // Characters lie side by side from '.', the first one, in cells 4 wide. '0' is two codes after
    // '.', so its x is 2 * 4 = 8; '7' is nine codes after it, which gives the 36 expected below.
    EXPECT_TRUE(sameRect(label->getRectForChar('0'), CGRectMake(8, 8, 4, 6)));
    label->setInt(7);
    EXPECT_TRUE(sameRect(cell(label, 0)->textureRect(), CGRectMake(36, 8, 4, 6)));
    EXPECT_EQ(cell(label, 0)->parent(), sheet->spriteBatchNode());
}

TEST_F(SheetsTest, ScoreLabelStringsTouchOnlyChangedCells) {
    auto* label = GameEngineScoreLabel::scoreLabelWithBatchNodeSprite("digits.png", 4, 6, '.', 0, 1);
    label->setString("123456789");  // more than seven: cells are added
    EXPECT_EQ(label->sprites()->count(), 9u);
    EXPECT_EQ(shown(label), "123456789");
    label->setString("56");
    EXPECT_EQ(shown(label), "56");
    // Cells are not given back when the text gets shorter. The nine stay, and the seven that are
    // not needed are blanked with a zero-width rectangle.
    for (unsigned k = 2; k < 9; ++k) EXPECT_EQ(cell(label, k)->textureRect().size.width, 0) << k;

    // A cell whose character stays is not touched again.
    const CGRect rogue = CGRectMake(40, 8, 4, 6);
    // Plants a rectangle that does not belong to the '6' in this cell, so any rewrite would show.
    // Setting "56" again leaves it, as the character is the same; "57" changes the character and
    // so replaces the rectangle.
    cell(label, 0)->setTextureRect(rogue);
    label->setString("56");
    EXPECT_TRUE(sameRect(cell(label, 0)->textureRect(), rogue));
    label->setString("57");
    EXPECT_TRUE(sameRect(cell(label, 0)->textureRect(), label->getRectForChar('7')));
}

TEST_F(SheetsTest, ScoreLabelAlignmentColourAndVisibility) {
    auto* label = GameEngineScoreLabel::scoreLabelWithBatchNodeSprite("digits.png", 10, 6, '.', 0, 1);
    label->setString("12");
    // Two characters 10 wide make a text of 20, and a cell's position is its centre, 5 from its
    // left edge. With x at 100, alignment 0 starts the text there (105), 1 centres it, starting at
    // 90 (95), and 2 ends it there, starting at 80 (85).
    const std::pair<int, float> cases[] = {{0, 105}, {1, 95}, {2, 85}};  // where the "1" goes
    for (const auto& [alignment, x] : cases) {
        label->setAlignment(alignment);
        label->setPosition(CGPointMake(100, 40));
        EXPECT_EQ(cell(label, 1)->position().x, x) << alignment;
        EXPECT_EQ(cell(label, 0)->position().x, x + 10) << alignment;
        EXPECT_EQ(cell(label, 1)->position().y, 40);
    }
    label->setColor(ccc3(10, 20, 30));
    // Ten characters need three cells more than the initial seven. Cell 9 is therefore made after
    // setColor and must pick up the stored colour.
    label->setString("1234567890");  // new cells take the colour
    EXPECT_EQ(cell(label, 9)->color().g, 20);
    // hide and show change both the label's own flag and its cells, whereas setVisible further
    // down reaches just the cells.
    label->hide();
    EXPECT_FALSE(label->visible());
    EXPECT_FALSE(cell(label, 3)->visible());
    label->show();
    EXPECT_TRUE(cell(label, 3)->visible());
    label->setVisible(false);
    EXPECT_TRUE(label->visible());  // the flag is left as it is
    EXPECT_FALSE(cell(label, 0)->visible());
}

TEST_F(SheetsTest, GLRectanglesBordersAndBatches) {
    // The frame has the size of the context and the scale factor is set to 1, so the coordinates
    // drawn below are also the pixels read back.
    glSetUpFrame2D(64, 64);
    glClear(GL_COLOR_BUFFER_BIT);
    auto* g = NSCreate<GameEngineGL>();
    g->setScaleFactor(1);
    g->glDrawRectFrom(CGPointMake(4, 4), CGPointMake(12, 30), ccc4(255, 0, 0, 255));
    g->glDrawBorderFrom(CGPointMake(30, 30), CGPointMake(60, 60), ccc4(0, 255, 0, 255), 4);
    // The shapes are drawn without a texture, but texturing and its coordinate array must be on
    // again afterwards, because cocos2d's sprite drawing expects to find them enabled.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean texCoords = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_COORD_ARRAY, &texCoords);
    EXPECT_TRUE(texCoords);

    // A strip of 24-byte vertices in the current colour (colour array off).
    struct Vertex {
        float x, y, z, u, v;
        uint8_t rgba[4];
    };
    // Five floats and four colour bytes make 20 + 4 = 24, the vertex size the batch call steps by.
    // Padding here would shift every vertex after the first.
    static_assert(sizeof(Vertex) == 24);
    const Vertex strip[] = {{40, 4, 0, 0, 0, {}}, {50, 4, 0, 0, 0, {}}, {40, 14, 0, 0, 0, {}}, {50, 14, 0, 0, 0, {}}};
    // With texturing off, the bound texture cannot tint the strip. Its vertices carry zero colour
    // bytes, so the blue read back below can come only from the current colour.
    glDisable(GL_TEXTURE_2D);
    glColor4ub(0, 0, 255, 255);
    g->glDrawBatchVertices(strip, 4, 0);
    GLboolean colors = GL_FALSE;
    glGetBooleanv(GL_COLOR_ARRAY, &colors);
    // The colour array, unused for this strip, has to be enabled again once the call returns.
    EXPECT_TRUE(colors);

    // Reads one pixel, with y counted from the bottom as GL does, and leaves out alpha, which the
    // checks do not compare.
    auto at = [](int x, int y) {
        uint8_t p[4];
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(8, 20), (std::vector<int>{255, 0, 0}));
    // Two pixels beyond the red rectangle's right edge at x = 12, to show that the fill stops
    // there.
    EXPECT_EQ(at(14, 20), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(31, 45), (std::vector<int>{0, 255, 0}));  // left edge
    EXPECT_EQ(at(45, 58), (std::vector<int>{0, 255, 0}));  // top edge
    EXPECT_EQ(at(45, 45), (std::vector<int>{0, 0, 0}));    // inside
    EXPECT_EQ(at(45, 8), (std::vector<int>{0, 0, 255}));
}

}  // namespace
