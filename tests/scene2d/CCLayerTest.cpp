/*
 * Exercises the layer classes: input registration, the vertices and colours of plain and gradient
 * layers, and switching between layers in a multiplexer. The touch dispatcher and the
 * accelerometer are shared objects, so the fixture clears the dispatcher before and after each
 * test and detaches the accelerometer's delegate at the end. A small layer subclass counts
 * accelerometer readings and scheduler ticks, which shows whether an event reached it. Most checks
 * read state from the objects, while the blending test draws into a GL context and reads pixels
 * back.
 */
#include <gtest/gtest.h>

#include "CCLayerColor.h"
#include "CCLayerGradient.h"
#include "CCLayerMultiplex.h"
#include "Platforms/CCTouchDispatcher.h"
#include "SceneTestSupport.h"
#include "UIKit/UIEvent.h"

namespace {

class TouchLayer : public CCLayer {
    NS_CLASS(TouchLayer, CCLayer)
    int readings = 0;
    int ticks = 0;
    void ccTouchesBegan(UITouchSet*, UIEvent*) override {}
    void accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration*) override { ++readings; }
    void tick(float) { ++ticks; }
};

}  // namespace

// Methods are registered under their selector names. Only the "began" touch method is listed,
// which is why the handler is later expected to have just that bit enabled, and "tick:" is the
// name the multiplex test schedules.
NS_IMPLEMENT_CLASS(TouchLayer, CCLayer,
    cls.method("ccTouchesBegan:withEvent:", &TouchLayer::ccTouchesBegan);
    cls.method("tick:", &TouchLayer::tick);
)

namespace {

class LayerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Set before a test makes its layers, because a layer created without a size takes the
        // window's.
        ccNodeServices().winSize = [] { return CGSizeMake(480, 320); };
        CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
    }
    void TearDown() override {
        CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        UIAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
        SceneTest::TearDown();
    }
    // Turns a colour into a vector of ints, so one EXPECT_EQ compares all four channels and prints
    // them as numbers on failure.
    static std::vector<int> rgba(ccColor4B c) { return {c.r, c.g, c.b, c.a}; }
};

TEST_F(LayerTest, LayerIsWindowSizedAboutItsCentre) {
    CCLayer* l = CCLayer::node();
    EXPECT_EQ(l->contentSize(), CGSizeMake(480, 320));
    EXPECT_EQ(l->anchorPoint(), CGPointMake(0.5f, 0.5f));
    EXPECT_FALSE(l->isRelativeAnchorPoint());
    EXPECT_FALSE(l->isTouchEnabled());
    EXPECT_EQ(assertionReason([&] { l->ccTouchBegan(nullptr, nullptr); }), "Layer#ccTouchBegan override me");
}

TEST_F(LayerTest, TouchAndAccelerometerConnectOnlyWhileRunning) {
    CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher();
    UIAccelerometer* acc = UIAccelerometer::sharedAccelerometer();
    auto* l = NSCreate<TouchLayer>();
    l->setIsTouchEnabled(true);
    l->setIsAccelerometerEnabled(true);
    // Both flags are set, but the layer has not entered a scene yet, so nothing may be connected.
    EXPECT_TRUE(d->standardHandlers().empty());
    EXPECT_EQ(acc->delegate(), nullptr);

    l->onEnter();
    ASSERT_EQ(d->standardHandlers().size(), 1u);
    EXPECT_EQ(d->standardHandlers()[0]->priority(), 0);
    EXPECT_EQ(d->standardHandlers()[0]->enabledSelectors(), kCCTouchSelectorBeganBit);
    acc->deliver(0, 0, -1, 0);
    EXPECT_EQ(l->readings, 0);  // readings start once the transition finished
    l->onEnterTransitionDidFinish();
    acc->deliver(0, 0, -1, 0);
    EXPECT_EQ(l->readings, 1);

    l->setIsTouchEnabled(false);  // running: at once
    EXPECT_TRUE(d->standardHandlers().empty());
    l->setIsTouchEnabled(true);
    EXPECT_EQ(d->standardHandlers().size(), 1u);
    // Leaving disconnects both inputs although the two flags are still set.
    l->onExit();
    EXPECT_TRUE(d->standardHandlers().empty());
    EXPECT_EQ(acc->delegate(), nullptr);
}

TEST_F(LayerTest, ColorLayerVerticesFollowTheSizeInPixels) {
    ccContentScaleFactor = 2.0f;
    CCLayerColor* l = CCLayerColor::layerWithColor(ccc4(1, 2, 3, 4), 100, 50);
    const ccVertex2F* v = l->squareVertices();
    // The order is lower left, lower right, upper left, upper right. At a scale factor of 2 the
    // 100 × 50 points become 200 × 100 pixels.
    EXPECT_EQ(std::vector<float>({v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, v[3].x, v[3].y}),
              std::vector<float>({0, 0, 200, 0, 0, 100, 200, 100}));
    EXPECT_EQ(rgba(l->squareColors()[3]), (std::vector<int>{1, 2, 3, 4}));
    l->changeWidth(10);
    EXPECT_EQ(l->contentSize(), CGSizeMake(10, 50));
    // The upper right corner follows the new width: 10 points × 2 = 20 pixels.
    EXPECT_EQ(l->squareVertices()[3].x, 20);
    EXPECT_EQ(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255))->contentSize(), CGSizeMake(480, 320));
}

TEST_F(LayerTest, ColorLayerBlendsAndRestoresTheFrameState) {
    GLTestContext gl;
    ASSERT_TRUE(gl.ok());
    glSetUpFrame2D(64, 64);

    struct Case {
        ccColor4B color;
        int red;  // of the pixel over black
    } cases[] = {
        {ccc4(255, 0, 0, 128), 128},  // (770, 771): 255 * 128/255
        {ccc4(255, 0, 0, 255), 255},  // default blend left alone
    };
    for (const Case& c : cases) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        CCLayerColor* l = CCLayerColor::layerWithColor(c.color, 32, 32);
        l->draw();
        GLubyte px[4];
        // The layer covers pixels 0 to 31 each way, so (8, 8) lies inside it and (40, 40) outside.
        glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_NEAR(px[0], c.red, 1);
        glReadPixels(40, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[0], 0);  // outside the layer
        // The layer has to leave the blend function, texturing and the texture coordinate array as
        // the frame set them up, also in the case that needed a different blend function.
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, GL_ONE);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    }
}

TEST_F(LayerTest, GradientCornerColours) {
    const ccColor4B red = ccc4(255, 0, 0, 255), blue = ccc4(0, 0, 255, 255);
    CCLayerGradient* g = CCLayerGradient::layerWithColor(red, blue);
    // The pointer is taken once and read again after each setter, so the checks also rely on the
    // colours being updated in place.
    const ccColor4B* c = g->squareColors();
    // Vertices 0 and 1 below, 2 and 3 above; factors a hair inside 0 and 1, truncated.
    EXPECT_EQ(rgba(c[0]), (std::vector<int>{0, 0, 254, 255}));
    EXPECT_EQ(rgba(c[1]), (std::vector<int>{0, 0, 254, 255}));
    EXPECT_EQ(rgba(c[2]), (std::vector<int>{254, 0, 0, 255}));
    EXPECT_EQ(rgba(c[3]), (std::vector<int>{254, 0, 0, 255}));

    g->setCompressedInterpolation(false);
    // Without compression the corners stop short of the end colours. The factors are about 0.854
    // and 0.146: 255 × 0.854 truncates to 217 and 255 × 0.146 to 37.
    EXPECT_EQ(rgba(c[0]), (std::vector<int>{37, 0, 217, 255}));
    EXPECT_EQ(rgba(c[3]), (std::vector<int>{217, 0, 37, 255}));

    g->setCompressedInterpolation(true);
    g->setOpacity(127);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i].a, 127);

    // A zero vector gives no direction, so all corners show the start colour. The start opacity of
    // 40 is stored but does not reach them; their alpha is 255.
    CCLayerGradient* flat = CCLayerGradient::layerWithColor(ccc4(10, 20, 30, 40), blue, CGPointZero);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rgba(flat->squareColors()[i]), (std::vector<int>{10, 20, 30, 255}));
    EXPECT_EQ(flat->startOpacity(), 40);
}

TEST_F(LayerTest, MultiplexShowsOneLayerAndCleansUpOnSwitch) {
    auto* a = NSCreate<TouchLayer>();
    auto* b = NSCreate<TouchLayer>();
    // The null ends the list and is not counted as a layer.
    CCLayerMultiplex* m = CCLayerMultiplex::layerWithLayers({a, b, nullptr});
    ASSERT_EQ(m->layerCount(), 2u);
    EXPECT_EQ(a->parent(), m);
    a->schedule(sel("tick:"));
    m->switchTo(0);  // the same index: removed (cleaned up) and added again
    EXPECT_EQ(a->parent(), m);
    tick(0.1f);
    EXPECT_EQ(a->ticks, 0);
    m->switchTo(1);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), m);
    EXPECT_EQ(assertionReason([&] { m->switchTo(2); }), "Invalid index in MultiplexLayer switchTo message");
    // Read just before the switch, so the difference of 2 comes from that call alone.
    unsigned before = b->retainCount();
    m->switchToAndReleaseMe(0);
    EXPECT_EQ(b->retainCount(), before - 2);  // out of the children and of the slot
    // Index 1 was valid before, but its slot has been given up. The refused switch leaves layer 0
    // enabled.
    EXPECT_EQ(assertionReason([&] { m->switchTo(1); }), "Invalid index in MultiplexLayer switchTo message");
    EXPECT_EQ(m->enabledLayer(), 0u);
}

}  // namespace
