// The intro flow's container: the one active container, the wrapped stack
// inset by 6 inside the content frame, the frame's bottom padding on each
// screen class with and without the full-screen frame (also as the
// notifications switch it), the wrapped stacks' loading overlay below the
// frame, and approval reaching a plain stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFContentFrameView.h"
#include "OFIntroNavigationController.h"
#include "OFNavigationController.h"
#include "OFViewController.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

namespace {
// A container over a plain stack with one screen, in a window turned to the dashboard's landscape.
struct IntroOnScreen {
    explicit IntroOnScreen(const std::string& profile) : driver(profile) {
        FreshClientHome::start();
        const bool large = profile == "ipad";
        const CGSize screen = large ? CGSizeMake(768, 1024) : CGSizeMake(320, 480);
        window = NSMakeAutoreleased<UIWindow>(
            [&](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, screen.width, screen.height)); });
        window->makeVisible();
        dashboard = NSMakeAutoreleased<UIView>(
            [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, screen.height, screen.width)); });
        dashboard->setCenter(CGPointMake(screen.width / 2, screen.height / 2));
        dashboard->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window->addSubview(dashboard);
        screenController = NSMakeAutoreleased<OFViewController>([](OFViewController* c) { return c->init(); });
        stack = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(screenController); });
        stack->setNavigationBarHidden(true, false);
        intro = NSMakeAutoreleased<OFIntroNavigationController>(
            [&](OFIntroNavigationController* c) { return c->initWithNavigationController(stack); });
        dashboard->addSubview(intro->view());
        intro->viewWillAppear(false);
        intro->viewDidAppear(false);
        driver.settle(2);
    }
    ~IntroOnScreen() {
        if (intro) intro->view()->removeFromSuperview();
        window->setHidden(true);
    }
    float frameHeight() const { return intro->contentFrameView()->frame().size.height; }

    NSAutoreleasePool pool;
    FreshClientHome home;
    UITestDriver driver;
    Ref<UIWindow> window;
    Ref<UIView> dashboard;
    Ref<OFViewController> screenController;
    Ref<OFNavigationController> stack;
    Ref<OFIntroNavigationController> intro;
};
}  // namespace

// One container is active from its initialiser to its end; the stack it
// wraps counts as the intro flow's, and so do that stack's screens.
TEST(IntroNavigationController, IsTheActiveContainerUntilItGoes) {
    {
        IntroOnScreen s("iphone");
        OFIntroNavigationController* seen = s.intro.get();
        EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), seen);
        EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), seen);
        EXPECT_TRUE(s.stack->isActiveIntroFlow());
        EXPECT_TRUE(s.screenController->isCurrentlyInIntroFlow());
        Ref<OFNavigationController> other = NSMakeAutoreleased<OFNavigationController>(
            [](OFNavigationController* n) { return n->initWithRootViewController(nullptr); });
        EXPECT_FALSE(other->isActiveIntroFlow());
        // The wrapped stack sits inset by 6 inside the container, the frame drawn over it.
        const CGRect bounds = s.intro->view()->bounds();
        const CGRect wrapped = s.stack->view()->frame();
        EXPECT_EQ(wrapped.origin.x, 6);
        EXPECT_EQ(wrapped.origin.y, 6);
        EXPECT_EQ(wrapped.size.width, bounds.size.width - 12);
        EXPECT_EQ(wrapped.size.height, bounds.size.height - 12);
        const auto& subviews = s.intro->view()->subviews();
        ASSERT_FALSE(subviews.empty());
        EXPECT_EQ(subviews.back(), static_cast<UIView*>(s.intro->contentFrameView()));
        // A plain stack has no page to reload as approved.
        s.intro->setApproved();
        EXPECT_EQ(s.stack->topViewController(), s.screenController.get());
        // A newer container takes over; once it is gone none is active.
        {
            NSAutoreleasePool inner;
            Ref<OFNavigationController> stack = NSMakeAutoreleased<OFNavigationController>(
                [](OFNavigationController* n) { return n->initWithRootViewController(nullptr); });
            Ref<OFIntroNavigationController> newer = NSMakeAutoreleased<OFIntroNavigationController>(
                [&](OFIntroNavigationController* c) { return c->initWithNavigationController(stack); });
            EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), newer.get());
            EXPECT_TRUE(stack->isActiveIntroFlow());
            EXPECT_FALSE(s.stack->isActiveIntroFlow());
        }
        EXPECT_EQ(OFIntroNavigationController::activeIntroNavigationController(), nullptr);
        EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr);
    }
}

// The content frame's height is the dashboard's less the bottom padding: 0
// with the full-screen frame, else 40 on the landscape phone; the
// notifications switch it. The large screen's frame goes round the whole
// panel either way, as its wrapped stack reaches the panel's bottom.
TEST(IntroNavigationController, TheFramesBottomPaddingFollowsTheFullScreenFrame) {
    struct Case {
        const char* profile;
        bool fullscreen;
        float padding;
    };
    const Case cases[] = {{"iphone", true, 0}, {"iphone", false, 40}, {"ipad", true, 0}, {"ipad", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.fullscreen ? " full screen" : " framed"));
        IntroOnScreen s(c.profile);
        const float dashboardHeight = VuzoVedev::getDashboardBounds().size.height;
        NSNotificationCenter::defaultCenter()->postNotificationName(
            c.fullscreen ? "OFNSNotificationFullscreenFrameOn" : OFNSNotificationFullscreenFrameOff, nullptr);
        s.driver.settle(2);
        EXPECT_EQ(s.intro->fullscreenFrame(), c.fullscreen);
        EXPECT_EQ(s.intro->bottomPadding(), c.padding);
        EXPECT_EQ(s.frameHeight(), dashboardHeight - c.padding);
        EXPECT_EQ(s.intro->contentFrameView()->frame().size.width, VuzoVedev::getDashboardBounds().size.width);
        const CGRect wrapped = s.stack->view()->frame();
        if (std::string(c.profile) == "ipad") {
            // Inset at the sides and the top, down to the panel's bottom edge.
            EXPECT_EQ(wrapped.origin.y, 6);
            EXPECT_EQ(CGRectGetMaxY(wrapped), dashboardHeight);
        }
        if (c.fullscreen) continue;
        ASSERT_TRUE(s.driver.screenshot(""));
        const auto below = s.driver.screenshotPixel(2, static_cast<int>(dashboardHeight) - 8);
        if (std::string(c.profile) == "ipad") {
            // The frame's dark green edge, down to the panel's bottom.
            EXPECT_LT(below.r, 120);
            EXPECT_GT(below.g, below.r);
            continue;
        }
        // Below the frame, beside the wrapped stack, the container's light
        // ground shows, not what lies behind the dashboard.
        EXPECT_GT(below.r, 200);
        EXPECT_GT(below.g, 200);
        EXPECT_GT(below.b, 200);
    }
}

// A screen of the wrapped stack shows its loading overlay in the container,
// just below the content frame and as large as it (10 shorter on the large screen).
TEST(IntroNavigationController, TheWrappedStacksOverlayGoesBelowTheFrame) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        IntroOnScreen s(profile);
        s.intro->setFullscreenFrame(false, false);
        s.screenController->showLoadingScreen();
        s.driver.settle(2);
        UIView* overlay = s.intro->loadingView();
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay, s.stack->loadingController()->view());
        const auto& subviews = s.intro->view()->subviews();
        ASSERT_GE(subviews.size(), 2u);
        EXPECT_EQ(subviews[subviews.size() - 2], overlay);
        const float shorter = std::string(profile) == "ipad" ? 10 : 0;
        EXPECT_EQ(overlay->frame().size.height, s.frameHeight() - shorter);
        s.screenController->hideLoadingScreen();
        s.driver.settle(2);
    }
}
