// The ribbon's points and segments, the motion streak that feeds it and the
// parallax node, with what they draw read back from the headless pbuffer.
#include <gtest/gtest.h>

#include "CCMotionStreak.h"
#include "CCParallaxNode.h"
#include "CCRibbon.h"
#include "CCSprite.h"
#include "Support/CGPointExtension.h"
#include "TextureTestSupport.h"

namespace {

class RibbonTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        writePNG("white.png", 8, 8, makePixels(8, 8, [](int, int) { return Color4{255, 255, 255, 255}; }));
    }
    static CCRibbonSegment* segment(CCRibbon* r, unsigned i) {
        return static_cast<CCRibbonSegment*>(r->segments()->objectAtIndex(i));
    }
    static CGPoint vertex(CCRibbonSegment* s, unsigned point, unsigned side) {
        return ccp(s->verts[point * 6 + side * 3], s->verts[point * 6 + side * 3 + 1]);
    }
    // A flat-coloured square sprite of its own texture.
    static CCSprite* square(Color4 c, int size) {
        const std::vector<uint8_t> rgba = makePixels(size, size, [c](int, int) { return c; });
        auto* texture = NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(rgba.data(), kCCTexturePixelFormat_RGBA8888, unsigned(size), unsigned(size),
                                   CGSizeMake(size, size));
        });
        CCSprite* s = CCSprite::spriteWithTexture(texture);
        s->setAnchorPoint(CGPointZero);
        return s;
    }
};

const Color4 kRedPixel{255, 0, 0, 255}, kBluePixel{0, 0, 255, 255}, kBlackPixel{0, 0, 0, 255};

TEST_F(RibbonTest, PointsWidenAcrossTheDirectionOfTravel) {
    CCRibbon* r = CCRibbon::ribbonWithWidth(4, "white.png", 64, ccc4(255, 0, 0, 255), 1);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->texture(), nullptr);
    EXPECT_EQ(r->contentSizeInPixels(), CGSizeMake(8, 8));
    ASSERT_EQ(r->segments()->count(), 1u);

    r->addPointAt(ccp(10, 10), 4);  // only recorded
    EXPECT_EQ(segment(r, 0)->end, 0u);

    r->addPointAt(ccp(10, 30), 8);  // both points written, each with its own width
    CCRibbonSegment* s = segment(r, 0);
    ASSERT_EQ(s->end, 2u);
    EXPECT_NEAR(vertex(s, 0, 0).x, 8, 1e-4);
    EXPECT_NEAR(vertex(s, 0, 1).x, 12, 1e-4);
    EXPECT_NEAR(vertex(s, 0, 0).y, 10, 1e-4);
    EXPECT_NEAR(vertex(s, 1, 0).x, 6, 1e-4);
    EXPECT_NEAR(vertex(s, 1, 1).x, 14, 1e-4);
    EXPECT_NEAR(vertex(s, 1, 1).y, 30, 1e-4);
    // u across the band, v along it: 20 pixels of a 64-pixel repeat.
    EXPECT_EQ(s->coords[4], 0.0f);
    EXPECT_EQ(s->coords[6], 1.0f);
    EXPECT_FLOAT_EQ(s->coords[5], 20.0f / 64);

    r->addPointAt(ccp(10, 62), 8);  // 32 pixels: half a repeat further
    EXPECT_FLOAT_EQ(r->textureV(), 20.0f / 64 + 0.5f);

    // The side of a line: left of upward is negative, right positive.
    EXPECT_EQ(CCRibbon::sideOfLine(ccp(-1, 5), ccp(0, 0), ccp(0, 10)), -10);
    EXPECT_EQ(CCRibbon::sideOfLine(ccp(1, 5), ccp(0, 0), ccp(0, 10)), 10);
}

TEST_F(RibbonTest, FullSegmentHandsItsLastPointOnAndFadedSegmentsAreReused) {
    CCRibbon* r = CCRibbon::ribbonWithWidth(4, "white.png", 64, ccc4(255, 255, 255, 255), 1);
    for (int i = 0; i < 50; ++i) r->addPointAt(ccp(float(i), 0), 4);
    ASSERT_EQ(r->segments()->count(), 1u);
    EXPECT_EQ(segment(r, 0)->end, 50u);

    r->addPointAt(ccp(50, 0), 4);  // the 51st point
    ASSERT_EQ(r->segments()->count(), 2u);
    CCRibbonSegment* first = segment(r, 0);
    CCRibbonSegment* second = segment(r, 1);
    EXPECT_EQ(second->end, 2u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(second->verts[k], first->verts[49 * 6 + k]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(second->coords[k], first->coords[49 * 4 + k]);
    EXPECT_EQ(second->creationTime[0], first->creationTime[49]);

    // Every point of the first segment fades; drawing drops them from the front
    // and, once all 50 are gone, marks it finished.
    r->update(5);
    r->draw();
    EXPECT_EQ(first->begin, 50u);
    EXPECT_FALSE(first->finished);
    r->draw();
    EXPECT_TRUE(first->finished);

    // The next point puts it aside; the next full segment takes it back.
    r->addPointAt(ccp(51, 0), 4);
    ASSERT_EQ(r->segments()->count(), 1u);
    ASSERT_EQ(r->deletedSegments()->count(), 1u);
    EXPECT_EQ(r->deletedSegments()->objectAtIndex(0), first);
    while (segment(r, 0)->end < 50) r->addPointAt(ccp(float(r->segments()->count()) + 60, 0), 4);
    r->addPointAt(ccp(200, 0), 4);
    ASSERT_EQ(r->segments()->count(), 2u);
    EXPECT_EQ(segment(r, 1), first);
    EXPECT_EQ(first->begin, 0u);
    EXPECT_EQ(first->end, 2u);
    EXPECT_FALSE(first->finished);
    EXPECT_EQ(r->deletedSegments()->count(), 0u);
}

TEST_F(RibbonTest, PointsFadeWithTheirAgeAndLeaveAfterTheFadeTime) {
    CCRibbonSegment* s = NSCreate<CCRibbonSegment>();
    s->end = 3;
    s->creationTime[0] = 0;
    s->creationTime[1] = 1;
    s->creationTime[2] = 1.5f;
    s->draw(2, 1, ccc4(10, 20, 30, 255));  // ages 2, 1 and 0.5 of a 1-second fade
    EXPECT_EQ(s->begin, 1u);               // only the point past the fade time leaves
    EXPECT_EQ(s->colors[8 + 3], 0);        // exactly the fade time: alpha 0, kept
    EXPECT_EQ(s->colors[16 + 3], 127);
    EXPECT_EQ(s->colors[16 + 7], 127);
    EXPECT_EQ(s->colors[16 + 0], 10);
    EXPECT_EQ(s->colors[16 + 2], 30);
    EXPECT_EQ(s->description().find("end = 3, begin = 1") != std::string::npos, true);

    // A fade time of 0 fades every point at once, without undefined arithmetic.
    CCRibbonSegment* z = NSCreate<CCRibbonSegment>();
    z->end = 2;
    z->draw(1, 0, ccc4(1, 2, 3, 4));
    EXPECT_EQ(z->begin, 2u);
    glEnableClientState(GL_COLOR_ARRAY);
}

TEST_F(RibbonTest, BandIsDrawnInThePlainColourWhileTheClockStands) {
    CCRibbon* r = CCRibbon::ribbonWithWidth(8, "white.png", 64, ccc4(255, 0, 0, 255), 1);
    r->addPointAt(ccp(32, 8), 8);
    r->addPointAt(ccp(32, 32), 8);
    r->addPointAt(ccp(32, 56), 8);
    r->visit();
    expectColorNear(probe(32, 20), kRedPixel);
    expectColorNear(probe(32, 50), kRedPixel);
    expectColorNear(probe(33, 40), kRedPixel);
    EXPECT_EQ(probe(40, 32), kBlackPixel);  // beyond the band's half width
    EXPECT_EQ(probe(24, 32), kBlackPixel);
    EXPECT_EQ(probe(32, 60), kBlackPixel);  // past the last point
}

TEST_F(RibbonTest, StreakAddsPointsOnlyAfterMovingFarEnough) {
    CCNode* root = CCNode::node();
    CCMotionStreak* streak = CCMotionStreak::streakWithFade(1, 10, "white.png", 4, 32, ccc4(255, 255, 255, 255));
    ASSERT_NE(streak, nullptr);
    root->addChild(streak);
    root->onEnter();
    CCRibbon* r = streak->ribbon();
    ASSERT_EQ(streak->children()->objectAtIndex(0), r);

    streak->setPosition(ccp(30, 30));
    tick(0.1f);  // the first point is only recorded
    tick(0.1f);  // standing still adds nothing
    EXPECT_EQ(segment(r, 0)->end, 0u);
    EXPECT_EQ(r->position(), ccp(-30, -30));  // the ribbon draws in world space

    streak->setPosition(ccp(40, 30));  // exactly minSeg: nothing
    tick(0.1f);
    EXPECT_EQ(segment(r, 0)->end, 0u);
    streak->setPosition(ccp(40.5f, 30));
    tick(0.1f);
    EXPECT_EQ(segment(r, 0)->end, 2u);

    // The parent moves, the streak does not: its world position still moved.
    root->setPosition(ccp(0, 20));
    tick(0.1f);
    EXPECT_EQ(segment(r, 0)->end, 3u);
    EXPECT_NEAR(r->currentTime(), 0.4f, 1e-5);  // a timer's first call passes 0 s

    // Off stage the streak's step is paused.
    root->onExit();
    streak->setPosition(ccp(0, 0));
    tick(0.1f);
    EXPECT_EQ(segment(r, 0)->end, 3u);
    root->cleanup();
}

TEST_F(RibbonTest, StreakBehindAMovingNodeFadesTowardItsOldEnd) {
    CCNode* root = CCNode::node();
    CCMotionStreak* streak = CCMotionStreak::streakWithFade(1, 2, "white.png", 6, 32, ccc4(255, 255, 255, 255));
    root->addChild(streak);
    root->onEnter();
    // Across the pbuffer in 0.9 s: the old end has nearly faded.
    for (int i = 0; i <= 18; ++i) {
        streak->setPosition(ccp(4 + 3.0f * i, 32));
        tick(0.05f);
    }
    root->visit();
    const int newEnd = probe(56, 32).r, middle = probe(32, 32).r, oldEnd = probe(9, 32).r;
    EXPECT_GT(newEnd, 200);
    EXPECT_GT(newEnd, middle + 40);
    EXPECT_GT(middle, oldEnd + 40);
    EXPECT_EQ(probe(32, 40), kBlackPixel);  // outside the band
    root->onExit();
    root->cleanup();
}

TEST_F(RibbonTest, ParallaxChildrenFollowTheNodeAtTheirRatios) {
    CCParallaxNode* p = CCParallaxNode::node();
    CCSprite* near = square(kRedPixel, 8);
    CCSprite* far = square(kBluePixel, 8);
    CCSprite* fixed = square(Color4{0, 255, 0, 255}, 4);
    p->addChild(near, 1, ccp(1, 1), ccp(0, 0));
    p->addChild(far, 0, ccp(0.5f, 0.5f), ccp(0, 20));
    p->addChild(fixed, 2, ccp(0, 0), ccp(56, 56));
    EXPECT_EQ(p->parallaxArray()->count, 3u);
    EXPECT_EQ(far->position(), ccp(0, 20));  // placed at p × ratio + offset when added

    CCNode* root = CCNode::node();
    root->addChild(p);
    p->setPosition(ccp(40, 0));
    root->visit();
    // Absolute places: node × ratio + offset.
    EXPECT_EQ(far->position(), ccp(20 - 40, 20));
    expectColorNear(probe(44, 4), kRedPixel);    // ratio 1: moved the full 40
    expectColorNear(probe(24, 24), kBluePixel);  // ratio 0.5: moved 20
    expectColorNear(probe(58, 58), Color4{0, 255, 0, 255});  // ratio 0: stays
    EXPECT_EQ(probe(4, 24), kBlackPixel);

    // An ancestor's move counts as the node's own.
    root->setPosition(ccp(-20, 0));
    clear();
    root->visit();
    expectColorNear(probe(24, 4), kRedPixel);
    expectColorNear(probe(14, 24), kBluePixel);
    expectColorNear(probe(58, 58), Color4{0, 255, 0, 255});

    // Removing a child drops its entry; the plain addChild is refused.
    p->removeChild(far, true);
    EXPECT_EQ(p->parallaxArray()->count, 2u);
    EXPECT_EQ(static_cast<CGPointObject*>(p->parallaxArray()->elements[0])->child(), near);
    EXPECT_EQ(static_cast<CGPointObject*>(p->parallaxArray()->elements[1])->child(), fixed);
    EXPECT_EQ(assertionReason([&] { p->addChild(CCNode::node(), 0, 5); }),
              "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
    EXPECT_EQ(assertionReason([&] { p->addChild(nullptr, 0, ccp(1, 1), ccp(0, 0)); }), "Argument must be non-nil");
    EXPECT_EQ(p->children()->count(), 2u);
    p->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(p->parallaxArray()->count, 0u);
}

TEST_F(RibbonTest, ParallaxNodeFirstDrawnAtItsStartMarkKeepsTheAddedPlaces) {
    CCParallaxNode* p = CCParallaxNode::node();
    CCNode* child = CCNode::node();
    p->setPosition(ccp(-100, -100));
    for (int i = 0; i < 6; ++i) p->addChild(i == 0 ? child : CCNode::node(), 0, ccp(0.5f, 0.5f), ccp(3, 4));
    EXPECT_GE(p->parallaxArray()->capacity, 6u);  // grew past its first 5
    EXPECT_EQ(child->position(), ccp(-47, -46));
    p->visit();
    EXPECT_EQ(child->position(), ccp(-47, -46));  // still as placed when added
    p->setPosition(ccp(-100, 0));
    p->visit();
    EXPECT_EQ(child->position(), ccp(-100 * 0.5f + 100 + 3, 4));
}

}  // namespace
