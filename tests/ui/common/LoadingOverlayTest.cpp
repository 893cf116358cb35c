// The loading overlay on the manual clock: the panel's slides, the dimming,
// a hide that waits for the appear, and repeated shows and hides.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "OFLoadingController.h"
#include "OFLoadingView.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"

namespace {

// A key window of 320 by 480 with the loading view as its subview, for tests that step the clock.
// The view stays null if the controller or its view could not be made, and the helpers below use
// it unchecked, so each test asserts it first.
struct Overlay {
    Overlay() : driver("iphone") {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeVisible();
    window->makeKeyWindow();
        controller = OFLoadingController::loadingControllerWithText("");
        view = controller ? controller->loadingView() : nullptr;
        if (view) {
            view->setFrame(window->bounds());
            window->addSubview(view);
        }
    }
    ~Overlay() { window->setHidden(true); }
    // What shows: the panel's top and the dimming's alpha.
    float panelTop() const {
        // The presentation state is what shows in mid-animation, while the layer's own values
        // already hold the end. Its position is the panel's centre, so half the height is taken
        // off: a centre at 440 and a height of 80 give a top of 400.
        CALayerState s = view->contentContainer()->layer()->presentationState();
        return s.position.y - s.bounds.size.height / 2;
    }
    float dim() const { return view->backgroundView()->layer()->presentationState().opacity; }
    float height() const { return view->bounds().size.height; }
    float panelHeight() const { return view->contentContainer()->bounds().size.height; }

    // Declared first, so it is built before the window and views and destroyed after them.
    UITestDriver driver;
    Ref<UIWindow> window;
    Ref<OFLoadingController> controller;
    Ref<OFLoadingView> view;
};

}  // namespace

TEST(LoadingOverlay, SlidesUpInAQuarterSecondWhileTheDimmingDeepens) {
    NSAutoreleasePool pool;
    Overlay o;
    ASSERT_NE(o.view, nullptr);
    o.controller->showLoadingScreen();
    o.driver.runReady();
    EXPECT_TRUE(o.view->appearingAnimationInProgress());
    o.driver.advance(0.05);
    // After 0.05 s the panel has left the bottom edge but is still more than a point short of its
    // resting place.
    EXPECT_GT(o.panelTop(), o.height() - o.panelHeight() + 1);
    EXPECT_LT(o.panelTop(), o.height());
    o.driver.advance(0.075);
    EXPECT_GT(o.dim(), 0.05f);
    EXPECT_LT(o.dim(), 0.7f);
    // A second show while it comes up changes nothing.
    o.view->playAppearTransition(true);
    // Now 0.275 s in, past the quarter second. Had the second show at 0.125 s started the slide
    // afresh, it would run until 0.375 s and still be in progress here.
    o.driver.advance(0.15);
    EXPECT_FALSE(o.view->appearingAnimationInProgress());
    EXPECT_NEAR(o.panelTop(), o.height() - o.panelHeight(), 0.01);
    EXPECT_NEAR(o.dim(), 0.75f, 0.001);
    // Centred across the width.
    EXPECT_NEAR(o.view->contentContainer()->center().x, o.view->bounds().size.width / 2, 0.01);
}

TEST(LoadingOverlay, AHideDuringTheAppearWaitsAndASecondHideIsIgnored) {
    NSAutoreleasePool pool;
    Overlay o;
    ASSERT_NE(o.view, nullptr);
    o.controller->showLoadingScreen();
    o.driver.advance(0.1);
    o.controller->hide();
    EXPECT_TRUE(o.view->disappearIsQueued());
    o.controller->hide();
    // At 0.2 s the appear is still running, so the queued hide has not begun.
    o.driver.advance(0.1);
    EXPECT_NE(o.view->superview(), nullptr);
    EXPECT_GT(o.dim(), 0.5f) << "still coming up, not going";
    // At 0.3 s the appear is over and the queued hide has started by itself, with no further call.
    o.driver.advance(0.1);
    EXPECT_FALSE(o.view->disappearIsQueued());
    EXPECT_TRUE(o.view->disappearingAnimationInProgress());
    o.driver.advance(0.55);
    EXPECT_EQ(o.view->superview(), nullptr);
    EXPECT_FALSE(o.view->disappearingAnimationInProgress());
}

TEST(LoadingOverlay, ShownWithoutAnimationAHideSlidesOutInHalfASecond) {
    NSAutoreleasePool pool;
    Overlay o;
    ASSERT_NE(o.view, nullptr);
    // Without the animation the dimming is at its full value at once, and as no appear is running,
    // the hide starts directly instead of being queued.
    o.controller->showLoadingScreen(false);
    EXPECT_FALSE(o.view->appearingAnimationInProgress());
    EXPECT_NEAR(o.dim(), 0.75f, 0.001);
    o.controller->hide();
    EXPECT_TRUE(o.view->disappearingAnimationInProgress());
    o.driver.advance(0.25);
    EXPECT_GT(o.panelTop(), o.height() - o.panelHeight() + 1);
    EXPECT_LT(o.dim(), 0.6f);
    EXPECT_NE(o.view->superview(), nullptr);
    // At 0.45 s the view is still attached and at 0.55 s it is gone, which brackets the half
    // second.
    o.driver.advance(0.2);
    EXPECT_NE(o.view->superview(), nullptr);
    o.driver.advance(0.1);
    EXPECT_EQ(o.view->superview(), nullptr);
}

TEST(LoadingOverlay, TheEdgePiecesTileOutFromTheCentre) {
    NSAutoreleasePool pool;
    Overlay o;
    ASSERT_NE(o.view, nullptr);
    CGSize tile = o.view->edgeTileSize();
    // The remainder at the end of the loop divides by this width, so it must not be zero.
    ASSERT_GT(tile.width, 0);
    for (float width : {320.0f, 480.0f}) {
        o.view->setFrame(CGRectMake(0, 0, width, 300));
        o.view->layoutIfNeeded();
        CGRect centre = o.view->centerImage()->frame();
        CGRect left = o.view->leftView()->frame(), right = o.view->rightView()->frame();
        EXPECT_FLOAT_EQ(left.origin.x + left.size.width, centre.origin.x) << width;
        // The pieces may reach past the window's edge but must not stop short of it, as that would
        // leave a gap.
        EXPECT_LE(left.origin.x, 0) << width;
        EXPECT_FLOAT_EQ(right.origin.x, centre.origin.x + centre.size.width) << width;
        EXPECT_GE(right.origin.x + right.size.width, width) << width;
        // A remainder of 0 means whole tiles only: with tiles of 20, a side needing 110 would be
        // 120 wide.
        EXPECT_EQ(static_cast<int>(left.size.width) % static_cast<int>(tile.width), 0) << width;
    }
}
