// The colour fade through the real director: what it draws frame by frame,
// the drawing order hook, the life-cycle calls and the touch switch.
#include "CCTransitionScene.h"
#include "EffectsTestSupport.h"

namespace {

// A transition that keeps the base's order choice but can be told to draw
// the incoming scene first.
class IncomingBelow : public CCTransitionScene {
    NS_CLASS(IncomingBelow, CCTransitionScene)
    void sceneOrder() override { inSceneOnTop_ = false; }
};
NS_IMPLEMENT_CLASS(IncomingBelow, CCTransitionScene)

}  // namespace

TEST_F(EffectsGLTest, FadeDrawsTheOldSceneThenWhiteThenTheNewOne) {
    CCScene* red = colorScene(ccRED);
    CCScene* blue = colorScene(ccBLUE);
    director_->runWithScene(red);
    frame(1.0 / 60);
    EXPECT_EQ(centre(), kRed);
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);

    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, blue, ccWHITE);
    EXPECT_EQ(fade->color(), (ccColor4B{255, 255, 255, 0}));  // alpha never from the caller
    EXPECT_FALSE(touchesOn());  // off from construction, before it runs
    director_->replaceScene(fade);

    // Frames of 1/20 s: red turning white (green = blue), one white frame,
    // then white clearing off blue (red = green).
    std::vector<RGBA> seen;
    for (int i = 0; i < 40 && director_->runningScene() != blue; ++i) {
        frame(0.05);
        seen.push_back(centre());
        if (director_->runningScene() != blue) {
            EXPECT_FALSE(touchesOn()) << "frame " << i;
        }
    }
    ASSERT_EQ(director_->runningScene(), blue);
    EXPECT_TRUE(touchesOn());
    ASSERT_GE(seen.size(), 20u);
    EXPECT_EQ(seen.front(), kRed);
    size_t whiteAt = seen.size();
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] == kWhite) {
            whiteAt = i;
            break;
        }
    ASSERT_LT(whiteAt, seen.size()) << "no white frame in the middle";
    EXPECT_NEAR(static_cast<double>(whiteAt), seen.size() / 2.0, 2.0);
    for (size_t i = 0; i < whiteAt; ++i) {
        EXPECT_GE(seen[i].r, 254) << i;
        EXPECT_NEAR(seen[i].g, seen[i].b, 8) << i;  // white over red, in 5-6-5 colour
    }
    for (size_t i = whiteAt + 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].b, 254) << i;
        EXPECT_NEAR(seen[i].r, seen[i].g, 8) << i;
    }
    EXPECT_LT(seen[whiteAt / 2].g, 250);  // really a blend on the way
    frame(0.05);
    EXPECT_EQ(centre(), kBlue);

    // Both scenes reset and visible; the covering layer went with onExit.
    EXPECT_EQ(fade->getChildByTag(kSceneFade), nullptr);
    EXPECT_TRUE(red->visible());
    EXPECT_TRUE(blue->visible());
    EXPECT_FALSE(red->isRunning());
}

TEST_F(EffectsGLTest, FirstSceneThroughAFadeHasNoOutgoingScene) {
    DirRecordingScene* a = DirRecordingScene::sceneNamed("A");
    a->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255)));
    CCTransitionFade* fade = CCTransitionFade::transitionWithDuration(1.0f, a, ccWHITE);
    EXPECT_EQ(fade->outScene(), nullptr);
    director_->runWithScene(fade);
    frame(0.05);
    EXPECT_EQ(centre(), (RGBA{0, 0, 0, 255}));  // only the transparent layer over the cleared frame
    for (int i = 0; i < 40 && director_->runningScene() != a; ++i) frame(0.05);
    ASSERT_EQ(director_->runningScene(), a);
    frame(0.05);
    EXPECT_EQ(centre(), kBlue);
    // Entered once by the transition, told it is on stage once by its onExit.
    EXPECT_EQ(takeDirEvents(), (std::vector<std::string>{"A:onEnter", "A:onEnterTransitionDidFinish"}));
}

TEST_F(EffectsGLTest, SceneOrderChoosesWhichSceneIsOnTop) {
    // Two half-transparent covers: the one drawn last shows through least.
    auto half = [](ccColor3B c) {
        CCScene* s = CCScene::node();
        s->addChild(CCLayerColor::layerWithColor(ccc4(c.r, c.g, c.b, 128)));
        return s;
    };
    director_->runWithScene(half(ccRED));
    frame(0.05);
    CCScene* blue = half(ccBLUE);
    IncomingBelow* t = NSMakeAutoreleased<IncomingBelow>([&](IncomingBelow* x) { return x->initWithDuration(1, blue); });
    EXPECT_FALSE(t->inSceneOnTop());
    director_->replaceScene(t);
    frame(0.05);
    const RGBA below = centre();
    EXPECT_GT(below.r, below.b);  // red drawn last
    t->hideOutShowIn();
    frame(0.05);
    EXPECT_EQ(centre().r, 0);
    EXPECT_GT(centre().b, 0);
    t->finish();
    frame(0.05);
    EXPECT_EQ(director_->runningScene(), blue);
}
