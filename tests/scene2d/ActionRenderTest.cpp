// A coloured layer moved by a repeating relative move, drawn frame after frame
// through the director: its position and its pixels follow the formula.
#include <gtest/gtest.h>

#include "CCAction.h"
#include "CCActionInterval.h"
#include "CCLayerColor.h"
#include "DirectorTestSupport.h"

TEST_F(DirectorGLTest, RepeatedMoveLandsWhereTheFormulaSays) {
    if (!useProfile("iphone")) GTEST_SKIP() << "display open with another profile";
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    ASSERT_NE(makeView(), nullptr);
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    CCScene* scene = CCScene::node();
    CCLayerColor* layer = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255), 16, 16);
    layer->setPosition(CGPointMake(0, 100));
    scene->addChild(layer);
    director->runWithScene(scene);
    clock.advance(1.0 / 64);
    director->drawScene();  // the scene enters

    // 64 points a second at 64 frames a second: one point per frame, exactly.
    layer->runAction(CCRepeatForever::actionWithAction(CCMoveBy::actionWithDuration(1.0f, CGPointMake(64, 0))));
    for (int k = 0; k <= 100; ++k) {
        clock.advance(1.0 / 64);
        director->drawScene();  // the first step of a run counts no time
        ASSERT_EQ(layer->position().x, static_cast<float>(k)) << "frame " << k;
        ASSERT_EQ(layer->position().y, 100.0f);
        if (k % 25 != 0) continue;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba = presentedFrame(w, h);
        ASSERT_EQ(w, 480);
        auto at = [&](int x, int y) { return pixelAt(rgba, w, x, h - 1 - y); };
        const RGBA red{255, 0, 0, 255}, black{0, 0, 0, 255};
        EXPECT_EQ(at(k + 8, 108), red) << "frame " << k;
        EXPECT_EQ(at(k + 18, 108), black) << "frame " << k;
        if (k >= 2) {
            EXPECT_EQ(at(k - 2, 108), black) << "frame " << k;
        }
    }
    director->end();
}
