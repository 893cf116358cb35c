#pragma once
// The scene effects through the real director on a headless landscape
// iPhone view (480 x 320): coloured scenes, frames advanced by a manual clock
// and read back from what the window presents.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CCLayerColor.h"
#include "DirectorTestSupport.h"
#include "Foundation/NSClock.h"
#include "GL/GLScreenshot.h"
#include "Platforms/CCTouchDispatcher.h"
#include "UIKit/UIScreen.h"

class EffectsGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        if (!useProfile("iphone")) GTEST_SKIP() << "the display is open with another device profile";
        clock_ = std::make_unique<NSManualClock>();
        director_ = CCDirector::sharedDirector();
        ASSERT_NE(makeEffectsView(), nullptr);
        director_->setDeviceOrientation(kCCOrientationLandscapeLeft);
        ASSERT_EQ(director_->winSize(), CGSizeMake(480, 320));
    }
    void TearDown() override {
        clock_.reset();
        DirectorGLTest::TearDown();
    }

    // The view the director draws into: here the renderer's framebuffer,
    // copied into the window at present.
    virtual EAGLView* makeEffectsView() { return makeView(); }

    // A scene filled with one opaque colour.
    static CCScene* colorScene(ccColor3B c) {
        CCScene* scene = CCScene::node();
        scene->addChild(CCLayerColor::layerWithColor(ccc4(c.r, c.g, c.b, 255)));
        return scene;
    }

    // One frame dt seconds after the last; keeps what the window shows.
    void frame(double dt) {
        clock_->advance(dt);
        director_->drawScene();
        frame_ = presentedFrame(w_, h_);
    }
    // The last frame's pixel at landscape GL point (x, y), y up.
    RGBA at(int x, int y) const { return pixelAt(frame_, w_, x, h_ - 1 - y); }
    RGBA centre() const { return at(240, 160); }

    static bool touchesOn() { return CCTouchDispatcher::sharedDispatcher()->dispatchEvents(); }

    std::unique_ptr<NSManualClock> clock_;
    CCDirectorIOS* director_ = nullptr;
    std::vector<uint8_t> frame_;
    int w_ = 0, h_ = 0;
};

// An RGBA8 view without depth buffer: the director draws straight into the
// landscape window, with a quarter turn in its projection.
class EffectsDirectGLTest : public EffectsGLTest {
protected:
    EAGLView* makeEffectsView() override {
        EAGLView* view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8);
        if (!view) return nullptr;
        view->layoutIfNeeded();
        CCDirector::sharedDirector()->setOpenGLView(view);
        EXPECT_TRUE(view->drawsIntoWindow());
        return view;
    }
};

inline const RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
