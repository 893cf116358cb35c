// The screen and navigation bases: the tab bar's slide for screens with
// their own bottom view, the loading overlay through the stack, the one
// orientation, the page context and the title label.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFColors.h"
#include "OFCustomBottomView.h"
#include "OFLoadingController.h"
#include "OFNavigationController.h"
#include "OFResourceViewHelper.h"
#include "OFViewController.h"
#include "UITestDriver.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

// Stand-ins for the tabbed dashboard's container and bar.
class BasesTestTabContainer : public UIView {
    NS_CLASS(BasesTestTabContainer, UIView)
};
class BasesTestTabBar : public UIView {
    NS_CLASS(BasesTestTabBar, UIView)
};
// The class adds no member or override of its own, so its type alone, through OFCustomBottomView,
// sets it apart from the plain OFViewController used as the root.
class BottomViewScreen : public OFViewController, public OFCustomBottomView {
    NS_CLASS(BottomViewScreen, OFViewController)
};
// It leaves `onResourceChanged:` without an override on purpose. The class name is part of the
// exception text checked at the end of the second test, so renaming it means changing that text
// too.
class BareResourceView : public OFResourceViewHelper {
    NS_CLASS(BareResourceView, OFResourceViewHelper)
};

}  // namespace

NS_IMPLEMENT_CLASS(BasesTestTabContainer, UIView)
NS_IMPLEMENT_CLASS(BasesTestTabBar, UIView)
NS_IMPLEMENT_CLASS(BottomViewScreen, OFViewController)
NS_IMPLEMENT_CLASS(BareResourceView, OFResourceViewHelper)

TEST(NavigationBases, TheTabBarSlidesDownOnceForScreensWithTheirOwnBottomAndBackUp) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 1);
    // The names are set through a static call and outlast this test's objects, which is why the
    // test ends by setting the dashboard's names. They must match the class names registered
    // above.
    OFNavigationController::setTabBarClassNames("BasesTestTabContainer", "BasesTestTabBar");
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    window->makeKeyWindow();
    auto* container = NSMakeAutoreleased<BasesTestTabContainer>(
        [](BasesTestTabContainer* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->addSubview(container);
    // The content ends where the bar begins: 431 + 49 = 480, the window's height. The height
    // checks below rest on this split.
    auto* content = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 431)); });
    container->addSubview(content);
    auto* bar = NSMakeAutoreleased<BasesTestTabBar>(
        [](BasesTestTabBar* v) { return v->initWithFrame(CGRectMake(0, 431, 320, 49)); });
    container->addSubview(bar);

    auto* root = NSCreate<OFViewController>();
    auto* nav = NSMakeAutoreleased<OFNavigationController>(
        [&](OFNavigationController* n) { return n->initWithRootViewController(root); });
    content->addSubview(nav->view());
    nav->view()->setFrame(content->bounds());
    // The stack's view is added by hand as a plain subview, so the test sends the two appearance
    // calls itself, in their usual order, before anything is pushed.
    nav->viewWillAppear(false);
    nav->viewDidAppear(false);
    driver.settle(1);
    const float barTop = bar->frame().origin.y;
    // The distance is 78, so with the bar's top at 431 the hidden position is 509. That puts the
    // badges above the bar outside the 480-point window as well.
    const float distance = 49 + 29;  // the bar and its badges' reach

    auto* first = NSCreate<BottomViewScreen>();
    nav->pushViewController(first, true);
    // This stops just 0.02 s after the push has finished its slide. The bar's own slide has to be
    // unfinished at this moment, or the check on what shows would fail.
    driver.advance(UINavigationController::kSlideDuration + 0.02);
    EXPECT_TRUE(nav->isTabBarHidden());
    EXPECT_FLOAT_EQ(bar->frame().origin.y, barTop + distance) << "the model moves at once";
    EXPECT_FLOAT_EQ(content->frame().size.height, 431 + 49);
    // The frame already holds the end value, while the presentation state holds what is drawn now.
    // Its position is the layer's centre, so taking off half of the 49-point height, 24.5, gives
    // the top edge to compare with 509.
    CALayerState shown = bar->layer()->presentationState();
    EXPECT_LT(shown.position.y - 24.5f, barTop + distance - 1) << "what shows is still sliding";
    driver.advance(OFNavigationController::kTabBarSlideDuration);
    shown = bar->layer()->presentationState();
    EXPECT_NEAR(shown.position.y - 24.5f, barTop + distance, 0.01);

    // This pushes a second screen of the same kind while the bar is already down. A slide counted
    // again would put the bar at 587 instead of 509.
    nav->pushViewController(NSCreate<BottomViewScreen>(), false);
    driver.settle(1);
    EXPECT_FLOAT_EQ(bar->frame().origin.y, barTop + distance) << "no second slide";

    // Both pushed screens go in one step and the root has no bottom view of its own. The bar must
    // return by the full distance once, and the content must give back the 49 points it had
    // gained.
    nav->popToRootViewControllerAnimated(false);
    driver.settle(1);
    EXPECT_FALSE(nav->isTabBarHidden());
    EXPECT_FLOAT_EQ(bar->frame().origin.y, barTop);
    EXPECT_FLOAT_EQ(content->frame().size.height, 431);
    OFNavigationController::setTabBarClassNames("OFTabBarContainer", "OFTabBar");
    window->setHidden(true);
}

TEST(NavigationBases, OverlaysOrientationContextAndTheTitleLabel) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 1);
    // Outside a stack a screen shows no overlay and has no page context.
    auto* loose = NSCreate<OFViewController>();
    // The view is asked for before the overlay, so the count of zero subviews below is taken on a
    // view that already exists.
    loose->view();
    loose->showLoadingScreen();
    EXPECT_EQ(loose->view()->subviews().size(), 0u);
    EXPECT_EQ(loose->getPageContextUser(), nullptr);

    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    window->makeKeyWindow();
    auto* root = NSCreate<OFViewController>();
    // The length matters: the title has to be wider than the label may become, so that the width
    // limit and the truncation mode checked further down come into play.
    root->setTitle("A remarkably long leaderboard title that cannot fit in the bar at all");
    auto* nav = NSMakeAutoreleased<OFNavigationController>(
        [&](OFNavigationController* n) { return n->initWithRootViewController(root); });
    window->addSubview(nav->view());
    nav->viewWillAppear(false);
    nav->viewDidAppear(false);
    EXPECT_EQ(root->getPageContextUser(), nullptr) << "a plain stack has no player";

    root->showLoadingScreen();
    OFLoadingController* first = nav->loadingController();
    ASSERT_NE(first, nullptr);
    // With the parent unchanged from the start, a repeated request keeps the controller that is
    // already there, so the pointer must be the same as before.
    root->showLoadingScreen();
    EXPECT_EQ(nav->loadingController(), first) << "one overlay at a time";
    // An overlay put in another parent goes before the next one comes.
    auto* elsewhere = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->addSubview(elsewhere);
    // The first overlay is taken down before the parent changes, so the next request starts
    // without one and has to build it in the new parent.
    nav->hideLoadingIndicator();
    driver.settle(1);
    nav->setLoadingViewParent(elsewhere);
    root->showLoadingScreen();
    UIView* firstOverlay = nav->loadingController()->view();
    EXPECT_EQ(firstOverlay->superview(), elsewhere);
    // Here a repeated request replaces the overlay instead of keeping it: the old view loses its
    // superview and the new one is the single subview left in the parent.
    root->showLoadingScreen();
    EXPECT_EQ(firstOverlay->superview(), nullptr);
    EXPECT_EQ(nav->loadingController()->view()->superview(), elsewhere);
    EXPECT_EQ(elsewhere->subviews().size(), 1u);
    // The disappearance is sent straight to the root without a pop, so the overlay's removal must
    // come from this call and not from a change in the stack.
    root->viewWillDisappear(false);
    EXPECT_EQ(nav->loadingController(), nullptr) << "a screen that goes takes its overlay along";

    // Only the dashboard's orientation.
    const int dashboard = VuzoVedev::getDashboardOrientation();
    // The values 1 to 4 are UIKit's four interface orientations. The screen and the stack are
    // asked separately, and each must accept the dashboard's value and refuse the others.
    for (int orientation = 1; orientation <= 4; ++orientation) {
        EXPECT_EQ(root->shouldAutorotateToInterfaceOrientation(orientation), orientation == dashboard);
        EXPECT_EQ(nav->shouldAutorotateToInterfaceOrientation(orientation), orientation == dashboard);
    }

    nav->addTitleLabelToViewController(root);
    auto* label = dynamic_cast<UILabel*>(root->navigationItem()->titleView());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font()->pointSize(), 18);
    EXPECT_EQ(label->font()->fontName(), UIFont::boldSystemFontOfSize(18)->fontName());
    EXPECT_EQ(label->lineBreakMode(), UILineBreakModeMiddleTruncation);
    // The two bounds work together: the long title must be held to 250 points, yet a label of 200
    // or less would show that it does not use the room it has.
    EXPECT_LE(label->frame().size.width, 250);
    EXPECT_GT(label->frame().size.width, 200);
    EXPECT_LE(label->frame().size.height, 30);
    // The bar and the title take the dashboard's shared palette, not colours of their own.
    EXPECT_EQ(label->textColor(), OFColors::darkGreen());
    EXPECT_EQ(label->shadowColor(), OFColors::brightGreen());
    EXPECT_EQ(nav->navigationBar()->barStyle(), UIBarStyleBlack);
    EXPECT_EQ(nav->navigationBar()->tintColor(), OFColors::navBarColor());

    auto* bare = NSCreate<BareResourceView>();
    try {
        // A null resource is enough, because the call must raise through the hook that was not
        // overridden. If nothing is thrown, FAIL() ends the test.
        bare->changeResource(nullptr);
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "Controller 'BareResourceView' forgot to override 'onResourceChanged:'");
    }
    window->setHidden(true);
}
