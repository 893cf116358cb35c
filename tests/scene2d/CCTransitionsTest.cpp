// Every transition class run from a red scene to a blue one through the real
// director: it ends with the blue scene running, touches on and both scenes
// reset; a frame at 0.3 s of 1 s shows the layout of the move-in, slide-in
// and grid kinds. With BIRD_KEEP_SCREENSHOT=prefix the frames are written as
// one contact sheet, prefix.transitions.png (7 per row, in table order).
#include <functional>
#include <string>

#include "CCCamera.h"
#include "CCTransition.h"
#include "CCTransitionPageTurn.h"
#include "CCTransitionRadial.h"
#include "EffectsTestSupport.h"
#include "GL/GLScreenshot.h"

namespace {

// Where the blue scene shows at 0.3 s: which of the two probes is blue and
// which red (or black for a gap), or nothing checked.
struct Probe {
    int x, y;
    RGBA expected;
};

struct TransitionCase {
    const char* name;
    std::function<CCTransitionScene*(CCScene*)> make;
    std::vector<Probe> at03;
};

template <class T>
std::function<CCTransitionScene*(CCScene*)> plain() {
    return [](CCScene* s) -> CCTransitionScene* {
        return NSMakeAutoreleased<T>([&](T* t) { return t->initWithDuration(1.0f, s); });
    };
}

template <class T>
std::function<CCTransitionScene*(CCScene*)> oriented(int orientation) {
    return [orientation](CCScene* s) -> CCTransitionScene* {
        return NSMakeAutoreleased<T>([&](T* t) { return t->initWithDuration(1.0f, s, orientation); });
    };
}

const RGBA kTransitionBlack{0, 0, 0, 255};

std::vector<TransitionCase> allTransitions() {
    // Incoming blue from the left: the left side blue, the right still red.
    const std::vector<Probe> fromLeft{{40, 160, kBlue}, {440, 160, kRed}};
    const std::vector<Probe> fromRight{{40, 160, kRed}, {440, 160, kBlue}};
    const std::vector<Probe> fromTop{{240, 300, kBlue}, {240, 20, kRed}};
    const std::vector<Probe> fromBottom{{240, 300, kRed}, {240, 20, kBlue}};
    return {
        {"RotoZoom", plain<CCTransitionRotoZoom>(), {}},
        {"JumpZoom", plain<CCTransitionJumpZoom>(), {}},
        {"MoveInL", plain<CCTransitionMoveInL>(), fromLeft},
        {"MoveInR", plain<CCTransitionMoveInR>(), fromRight},
        {"MoveInT", plain<CCTransitionMoveInT>(), fromTop},
        {"MoveInB", plain<CCTransitionMoveInB>(), fromBottom},
        {"SlideInL", plain<CCTransitionSlideInL>(), fromLeft},
        {"SlideInR", plain<CCTransitionSlideInR>(), fromRight},
        {"SlideInT", plain<CCTransitionSlideInT>(), fromTop},
        {"SlideInB", plain<CCTransitionSlideInB>(), fromBottom},
        {"ShrinkGrow", plain<CCTransitionShrinkGrow>(), {}},
        {"FlipX", oriented<CCTransitionFlipX>(0), {}},
        {"FlipY", oriented<CCTransitionFlipY>(1), {}},
        {"FlipAngular", oriented<CCTransitionFlipAngular>(0), {}},
        {"ZoomFlipX", oriented<CCTransitionZoomFlipX>(1), {}},
        {"ZoomFlipY", oriented<CCTransitionZoomFlipY>(0), {}},
        {"ZoomFlipAngular", oriented<CCTransitionZoomFlipAngular>(1), {}},
        {"CrossFade", plain<CCTransitionCrossFade>(), {}},
        {"TurnOffTiles", plain<CCTransitionTurnOffTiles>(), {}},
        // The three columns: 0 and 2 slide down, 1 up, leaving black gaps.
        {"SplitCols", plain<CCTransitionSplitCols>(),
         {{80, 315, kTransitionBlack}, {80, 5, kRed}, {240, 315, kRed}, {240, 5, kTransitionBlack}}},
        // Rows 0 and 2 slide left, row 1 right.
        {"SplitRows", plain<CCTransitionSplitRows>(),
         {{475, 50, kTransitionBlack}, {5, 50, kRed}, {5, 160, kTransitionBlack}, {475, 160, kRed}}},
        // The tiles go from the corner or edge named, uncovering blue there.
        {"FadeTR", plain<CCTransitionFadeTR>(), {{5, 5, kBlue}, {475, 315, kRed}}},
        {"FadeBL", plain<CCTransitionFadeBL>(), {{5, 5, kRed}, {475, 315, kBlue}}},
        {"FadeUp", plain<CCTransitionFadeUp>(), {{240, 5, kBlue}, {240, 315, kRed}}},
        {"FadeDown", plain<CCTransitionFadeDown>(), {{240, 5, kRed}, {240, 315, kBlue}}},
        // The page lifts from its bottom-right corner.
        {"PageTurn",
         [](CCScene* s) -> CCTransitionScene* { return CCTransitionPageTurn::transitionWithDuration(1.0f, s, false); },
         {{475, 5, kBlue}, {5, 310, kRed}}},
        // The snapshot's sector shrinks towards twelve o'clock from the other
        // side: counter-clockwise uncovers right of twelve first.
        {"RadialCCW", plain<CCTransitionRadialCCW>(), {{240 + 20, 300, kBlue}, {240 - 20, 300, kRed}}},
        {"RadialCW", plain<CCTransitionRadialCW>(), {{240 + 20, 300, kRed}, {240 - 20, 300, kBlue}}},
    };
}

void expectReset(CCScene* s, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_EQ(s->position(), CGPointZero);
    EXPECT_EQ(s->scale(), 1.0f);
    EXPECT_EQ(s->rotation(), 0.0f);
    EXPECT_TRUE(s->visible());
    EXPECT_FALSE(s->camera()->dirty());
}

}  // namespace

TEST_F(EffectsGLTest, EveryTransitionFromRedToBlue) {
    const std::vector<TransitionCase> cases = allTransitions();
    ASSERT_EQ(cases.size(), 28u);
    constexpr int kThumbW = 120, kThumbH = 80, kPerRow = 7;
    std::vector<uint8_t> sheet(size_t(kThumbW) * kPerRow * kThumbH * 4 * 4, 0);
    director_->runWithScene(colorScene(ccRED));
    frame(0.1);
    for (size_t n = 0; n < cases.size(); ++n) {
        const TransitionCase& c = cases[n];
        SCOPED_TRACE(c.name);
        CCScene* red = colorScene(ccRED);
        director_->replaceScene(red);
        frame(0.1);
        ASSERT_EQ(centre(), kRed);
        CCScene* blue = colorScene(ccBLUE);
        CCTransitionScene* t = c.make(blue);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(touchesOn());
        director_->replaceScene(t);
        // The transition enters; the actions' first step counts no time; then
        // three more steps: 0.3 s into the effect.
        for (int i = 0; i < 5; ++i) frame(0.1);
        for (const Probe& p : c.at03) EXPECT_EQ(at(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
        if (std::string(c.name) == "TurnOffTiles") {
            int blues = 0, reds = 0;
            for (int x = 20; x < 480; x += 27)
                for (int y = 13; y < 320; y += 27) {
                    blues += at(x, y) == kBlue;
                    reds += at(x, y) == kRed;
                }
            EXPECT_GT(blues, 10);
            EXPECT_GT(reds, blues);
        }
        // The thumbnail: every fourth pixel of the frame.
        const int row = int(n) / kPerRow, col = int(n) % kPerRow;
        for (int y = 0; y < kThumbH; ++y)
            for (int x = 0; x < kThumbW; ++x) {
                const uint8_t* src = &frame_[(size_t(y * 4) * w_ + size_t(x * 4)) * 4];
                uint8_t* dst = &sheet[((size_t(row * kThumbH + y) * kThumbW * kPerRow) + size_t(col * kThumbW + x)) * 4];
                std::copy_n(src, 4, dst);
            }

        for (int i = 0; i < 20 && director_->runningScene() != blue; ++i) frame(0.1);
        ASSERT_EQ(director_->runningScene(), blue);
        frame(0.1);
        EXPECT_EQ(centre(), kBlue);
        EXPECT_EQ(at(5, 5), kBlue);
        EXPECT_EQ(at(475, 315), kBlue);
        EXPECT_TRUE(touchesOn());
        expectReset(red, "outgoing");
        expectReset(blue, "incoming");
        EXPECT_FALSE(red->isRunning());
        EXPECT_TRUE(blue->grid() == nullptr || !blue->grid()->active());
        EXPECT_TRUE(red->grid() == nullptr || !red->grid()->active());
    }
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT"))
        writeRGBAPNG(std::string(keep) + ".transitions.png", sheet.data(), kThumbW * kPerRow, kThumbH * 4);
}

TEST_F(EffectsGLTest, EveryTransitionFinishesWithoutAnOutgoingScene) {
    for (const TransitionCase& c : allTransitions()) {
        SCOPED_TRACE(c.name);
        CCDirector::purgeSharedDirector();
        director_ = CCDirector::sharedDirector();
        ASSERT_NE(makeView(), nullptr);
        director_->setDeviceOrientation(kCCOrientationLandscapeLeft);
        CCScene* blue = colorScene(ccBLUE);
        CCTransitionScene* t = c.make(blue);
        EXPECT_EQ(t->outScene(), nullptr);
        director_->runWithScene(t);
        for (int i = 0; i < 20 && director_->runningScene() != blue; ++i) director_->drawScene(), clock_->advance(0.1);
        EXPECT_EQ(director_->runningScene(), blue);
        EXPECT_TRUE(touchesOn());
    }
}

TEST_F(EffectsGLTest, TransitionDetails) {
    // The tile grid follows the window's aspect; the page turn's too.
    EXPECT_EQ(ccTransitionTileGridSize(), ccg(18, 12));
    director_->setDeviceOrientation(kCCOrientationPortrait);
    EXPECT_EQ(ccTransitionTileGridSize(), ccg(8, 12));
    director_->setDeviceOrientation(kCCOrientationLandscapeLeft);

    director_->runWithScene(colorScene(ccRED));
    frame(0.1);
    CCScene* blue = colorScene(ccBLUE);
    // Backwards: the incoming page on top, hidden until its sequence shows it.
    CCTransitionPageTurn* back = CCTransitionPageTurn::transitionWithDuration(1, blue, true);
    EXPECT_TRUE(back->inSceneOnTop());
    EXPECT_FALSE(CCTransitionPageTurn::transitionWithDuration(1, colorScene(ccBLUE), false)->inSceneOnTop());
    director_->replaceScene(back);
    frame(0.1);
    EXPECT_EQ(centre(), kRed);
    for (int i = 0; i < 20 && director_->runningScene() != blue; ++i) frame(0.1);
    EXPECT_EQ(director_->runningScene(), blue);

    struct Order {
        const char* name;
        CCTransitionScene* t;
        bool inOnTop;
    };
    const Order orders[] = {
        {"SlideInL", CCTransitionSlideInL::transitionWithDuration(1, colorScene(ccRED)), false},
        {"SlideInR", CCTransitionSlideInR::transitionWithDuration(1, colorScene(ccRED)), true},
        {"SlideInT", CCTransitionSlideInT::transitionWithDuration(1, colorScene(ccRED)), false},
        {"SlideInB", CCTransitionSlideInB::transitionWithDuration(1, colorScene(ccRED)), true},
        {"MoveInL", CCTransitionMoveInL::transitionWithDuration(1, colorScene(ccRED)), true},
        {"FadeDown", CCTransitionFadeDown::transitionWithDuration(1, colorScene(ccRED)), false},
        {"TurnOffTiles", CCTransitionTurnOffTiles::transitionWithDuration(1, colorScene(ccRED)), false},
        {"RadialCW", CCTransitionRadialCW::transitionWithDuration(1, colorScene(ccRED)), false},
        {"CrossFade", CCTransitionCrossFade::transitionWithDuration(1, colorScene(ccRED)), true},
    };
    for (const Order& o : orders) EXPECT_EQ(o.t->inSceneOnTop(), o.inOnTop) << o.name;
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);
}
