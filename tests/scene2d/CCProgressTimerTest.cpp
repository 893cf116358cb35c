// The progress timer's geometry per type and percentage, and what a radial
// timer draws on the headless window.
#include "CCActionProgressTimer.h"
#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "EffectsTestSupport.h"

namespace {

CCTexture2D* whiteTexture(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    return NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(rgba.data(), kCCTexturePixelFormat_RGBA8888, unsigned(w), unsigned(h),
                               CGSizeMake(w, h));
    });
}

}  // namespace

TEST_F(EffectsGLTest, ProgressTimerGeometry) {
    CCProgressTimer* p = CCProgressTimer::progressWithTexture(whiteTexture(64, 64));
    EXPECT_EQ(p->type(), kCCProgressTimerTypeRadialCCW);
    EXPECT_EQ(p->contentSize(), CGSizeMake(64, 64));
    EXPECT_TRUE(p->vertexData().empty());  // nothing until the percentage changes

    struct Case {
        CCProgressTimerType type;
        float percentage;
        size_t vertices;
    };
    const Case cases[] = {
        {kCCProgressTimerTypeRadialCW, 0.0001f, 3},  {kCCProgressTimerTypeRadialCW, 25, 4},
        {kCCProgressTimerTypeRadialCW, 100, 7},     {kCCProgressTimerTypeRadialCCW, 1, 3},
        {kCCProgressTimerTypeRadialCCW, 60, 5},     {kCCProgressTimerTypeHorizontalBarLR, 50, 4},
        {kCCProgressTimerTypeVerticalBarTB, 30, 4}, {6, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.percentage);
        p->setPercentage(0);
        p->setType(c.type);
        p->setPercentage(c.percentage);
        EXPECT_EQ(p->vertexData().size(), c.vertices);
    }

    // Clockwise 25 %: middle, twelve o'clock, top-right corner, the right edge's middle.
    p->setType(kCCProgressTimerTypeRadialCW);
    p->setPercentage(0);
    p->setPercentage(25);
    const auto& v = p->vertexData();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].texCoords, (ccTex2F{0.5f, 0.5f}));
    EXPECT_EQ(v[1].texCoords, (ccTex2F{0.5f, 0}));
    EXPECT_EQ(v[2].texCoords, (ccTex2F{1, 0}));
    EXPECT_NEAR(v[3].texCoords.u, 1, 1e-5);
    EXPECT_NEAR(v[3].texCoords.v, 0.5f, 1e-5);
    EXPECT_NEAR(v[3].vertices.x, 64, 1e-4);
    EXPECT_NEAR(v[3].vertices.y, 32, 1e-4);
    EXPECT_EQ(v[2].vertices.y, 64.0f);  // v = 0 is the top of the image

    // 0 %: twelve o'clock twice; the counter-clockwise 1 % sweep stays left of it.
    p->setPercentage(0);
    EXPECT_EQ(p->vertexData()[1].texCoords, p->vertexData()[2].texCoords);
    p->setType(kCCProgressTimerTypeRadialCCW);
    p->setPercentage(1);
    EXPECT_LT(p->vertexData()[2].texCoords.u, 0.5f);

    // Bars: left to right at 50 % puts the moving pair at u = 0.5; a flipped
    // sprite mirrors u.
    p->setType(kCCProgressTimerTypeHorizontalBarLR);
    p->setPercentage(50);
    EXPECT_FLOAT_EQ(p->vertexData()[2].texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(p->vertexData()[3].texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(p->vertexData()[0].texCoords.u, 0);
    p->sprite()->setFlipX(true);
    p->setType(kCCProgressTimerTypeRadialCW);
    p->setPercentage(25);
    EXPECT_EQ(p->vertexData()[2].texCoords, (ccTex2F{0, 0}));
    EXPECT_NEAR(p->vertexData()[3].texCoords.u, 0, 1e-5);

    // The comparison comes before clamping.
    p->setPercentage(150);
    EXPECT_EQ(p->percentage(), 100.0f);
    EXPECT_EQ(p->vertexData().size(), 7u);

    // The progress actions drive it.
    CCProgressFromTo* a = CCProgressFromTo::actionWithDuration(1, 100, 0);
    a->startWithTarget(p);
    a->update(0.75f);
    EXPECT_FLOAT_EQ(p->percentage(), 25);
}

TEST_F(EffectsGLTest, RadialQuarterClockwiseFillsTheTopRightQuadrant) {
    director_->setProjection(kCCProjection2D);
    CCScene* scene = CCScene::node();
    CCProgressTimer* p = CCProgressTimer::progressWithTexture(whiteTexture(64, 64));
    p->setType(kCCProgressTimerTypeRadialCW);
    p->setPercentage(25);
    p->setPosition(CGPointMake(240, 160));
    scene->addChild(p);
    director_->runWithScene(scene);
    frame(1.0 / 60);
    const RGBA black{0, 0, 0, 255};
    for (int dx : {2, 16, 30})
        for (int dy : {2, 16, 30}) {
            SCOPED_TRACE(testing::Message() << dx << "," << dy);
            EXPECT_EQ(at(240 + dx, 160 + dy), kWhite);  // top right
            EXPECT_EQ(at(240 - dx - 1, 160 + dy), black);
            EXPECT_EQ(at(240 + dx, 160 - dy - 1), black);
            EXPECT_EQ(at(240 - dx - 1, 160 - dy - 1), black);
        }
    EXPECT_EQ(at(240 + 34, 160 + 16), black);  // nothing beyond the image
}
