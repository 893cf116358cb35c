// The dashboard's tab bar and its controller, driven through the real
// buttons, the loader, the notification centre and the manual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFBadgeView.h"
#include "OFImageLoader.h"
#include "OFNavigationController.h"
#include "OFTabBar.h"
#include "OFTabBarController.h"
#include "OFTabBarControllerDelegate.h"
#include "OFTabBarItem.h"
#include "OFViewController.h"
#include "UITestDriver.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"
#include "WebUICacheHome.h"

namespace {

// A tab's screen: a stack over a plain root.
class OFTabTestStackController : public OFNavigationController {
    // Tabs name their screens by the middle of the class name: "TabTestStack" yields an
    // OFTabTestStackController. Renaming a class here means changing the strings given to
    // addViewController and the expected events too.
    NS_CLASS(OFTabTestStackController, OFNavigationController)
    bool init() override { return initWithRootViewController(NSCreate<OFViewController>()); }
};
class OFTabTestPlainController : public OFViewController {
    NS_CLASS(OFTabTestPlainController, OFViewController)
};
// Shown instead while the player has not approved the service.
class OFTabTestApprovalController : public OFViewController {
    NS_CLASS(OFTabTestApprovalController, OFViewController)
};

// Writes each delegate call as one line of text, so a test can compare which calls came, and in
// what order, with a single EXPECT_EQ. Tests clear the list before the step they want to look at
// alone.
struct TabBarRecorder : OFTabBarControllerDelegate {
    std::vector<std::string> events;
    void tabBarControllerDidSelectViewController(OFTabBarController*, UIViewController* c) override {
        // The screen may be null here, so such a selection is written as "select nil" instead of
        // reading a class name through a null pointer.
        events.push_back(std::string("select ") + (c ? c->getClass()->name() : "nil"));
    }
    void tabBarControllerDidLoadViewController(OFTabBarController*, UIViewController* c, OFTabBarItem* tab) override {
        events.push_back("load " + tab->name() + " " + c->getClass()->name());
    }
    // The tab's title is enough to tell which screen goes; dropping the first tab's screen reads
    // "unload Stack".
    void tabBarControllerWillUnloadViewController(OFTabBarController*, UIViewController*, OFTabBarItem* tab) override {
        events.push_back("unload " + tab->name());
    }
};

// A window holding a tab bar controller of three tabs: a stack, a plain
// screen and a tab whose screen does not exist.
struct TabFixture {
    UITestDriver driver{"iphone", 3};
    // The window and the controller are autoreleased and held here as plain pointers. Each test
    // therefore opens its pool before the fixture, so that the fixture is destroyed first and its
    // destructor still finds both alive.
    UIWindow* window = nullptr;
    OFTabBarController* controller = nullptr;
    TabBarRecorder recorder;

    TabFixture() {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        window->makeVisible();
        window->makeKeyWindow();
        controller = NSMakeAutoreleased<OFTabBarController>(
            [](OFTabBarController* c) { return c->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        // Set before any tab is added, so the recorder would also see a screen loaded too early.
        controller->setDelegate(&recorder);
        window->addSubview(controller->view());
        // The first string picks the screen, the second the approval screen that may stand in for
        // it (none here), the third is the title. showTabNamed looks for the title, while
        // unloadTabBarItemNamed is given the screen's name.
        controller->addViewController("TabTestStack", "", "Stack", "OFTabBarOverlappingSegmentActive.png",
                                      "OFTabBarOverlappingSegment.png", "", "", "");
        controller->addViewController("TabTestPlain", "", "Plain", "OFTabBarOverlappingSegmentActive.png",
                                      "OFTabBarOverlappingSegment.png", "", "", "");
        // No OFTabTestMissingController is defined among these test classes, so this tab can be
        // selected but never gets a screen.
        controller->addViewController("TabTestMissing", "", "Missing", "OFTabBarOverlappingSegmentActive.png",
                                      "OFTabBarOverlappingSegment.png", "", "", "");
        driver.settle(1);
    }
    ~TabFixture() {
        // The recorder dies with the fixture, while the controller may live on until the pool
        // drains; clearing the delegate keeps it from calling into a dead object.
        controller->setDelegate(nullptr);
        controller->view()->removeFromSuperview();
    }
    // Tabs count from 0 in the order they were added: Stack, Plain, Missing, then whatever a test
    // adds as 3. The index is not checked, and the bar keeps ownership of the item.
    OFTabBarItem* item(int i) const { return controller->tabBar()->items()[static_cast<size_t>(i)].get(); }
};

}  // namespace

NS_IMPLEMENT_CLASS(OFTabTestStackController, OFNavigationController)
NS_IMPLEMENT_CLASS(OFTabTestPlainController, OFViewController)
NS_IMPLEMENT_CLASS(OFTabTestApprovalController, OFViewController)

TEST(TabBar, TapsLoadScreensOnceKeepThemHiddenAndASecondTapPopsToTheRoot) {
    NSAutoreleasePool pool;
    TabFixture f;
    OFTabBar* bar = f.controller->tabBar();
    EXPECT_EQ(bar->frame().size.height, 49.0f);
    EXPECT_EQ(bar->frame().origin.y, 320.0f - 49.0f);

    f.driver.tap(f.item(0)->button());
    f.driver.settle(1);
    auto* stack = dynamic_cast<OFTabTestStackController*>(f.item(0)->viewController());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(bar->selectedTab(), f.item(0));
    // The screen sits in the container just below the bar, above it in height.
    EXPECT_EQ(stack->view()->superview(), f.controller->view());
    const auto subs = f.controller->view()->subviews();
    ASSERT_GE(subs.size(), 2u);
    EXPECT_EQ(subs[subs.size() - 2], stack->view());
    EXPECT_EQ(stack->view()->frame().size.height, 320.0f - 49.0f);
    // Nothing was cleared since the fixture was built, so this exact list also shows that adding
    // the three tabs loaded no screen. The load is reported before the selection.
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"load Stack OFTabTestStackController",
                                                           "select OFTabTestStackController"}));

    // A second screen gives the stack a depth of 2, which a freshly made stack would not have; the
    // later size checks rely on that to tell a kept stack from a reloaded one.
    stack->pushViewController(NSCreate<OFViewController>(), false);
    f.driver.settle(1);
    ASSERT_EQ(stack->viewControllers().size(), 2u);

    // Another tab: the stack stays loaded, hidden, and keeps its depth.
    f.recorder.events.clear();
    f.driver.tap(f.item(1)->button());
    f.driver.settle(1);
    auto* plain = dynamic_cast<OFTabTestPlainController*>(f.item(1)->viewController());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->owningTabBarItem(), f.item(1));
    plain->setBadgeValue("4");  // a screen sets its own tab's badge
    EXPECT_EQ(f.item(1)->badgeView()->value(), 4);
    EXPECT_FALSE(f.item(1)->badgeView()->isHidden());
    EXPECT_TRUE(stack->view()->isHidden());
    EXPECT_FALSE(plain->view()->isHidden());
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    // No "unload Stack" comes before these two: leaving a tab hides its screen and does not drop
    // it.
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"load Plain OFTabTestPlainController",
                                                           "select OFTabTestPlainController"}));

    // Back to the stack: no second load, and the pushed screen is still there.
    f.recorder.events.clear();
    f.driver.tap(f.item(0)->button());
    f.driver.settle(1);
    EXPECT_EQ(f.item(0)->viewController(), stack);
    EXPECT_FALSE(stack->view()->isHidden());
    EXPECT_TRUE(plain->view()->isHidden());
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"select OFTabTestStackController"}));

    // The selected tab again: its stack goes back to its root.
    f.driver.tap(f.item(0)->button());
    f.driver.settle(2);
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    // The selected item is frontmost among the items.
    const auto order = bar->subviews();
    // subviews() runs from back to front, so front() is the view furthest back and back() the one
    // on top.
    EXPECT_EQ(order.front(), bar->backgroundImageView());
    EXPECT_EQ(order.back(), f.item(0));
}

TEST(TabBar, ATabWhoseScreenDoesNotLoadIsSelectedAndShowsNothing) {
    NSAutoreleasePool pool;
    TabFixture f;
    // A loaded screen is shown first, so the test can see that it gets hidden even though the next
    // tab has nothing to put in its place.
    f.controller->showTabAtIndex(1);
    f.driver.settle(1);
    f.driver.tap(f.item(2)->button());
    f.driver.settle(1);
    EXPECT_EQ(f.controller->tabBar()->selectedTab(), f.item(2));
    EXPECT_TRUE(f.item(2)->isActive());
    EXPECT_EQ(f.item(2)->viewController(), nullptr);
    EXPECT_TRUE(f.item(1)->viewController()->view()->isHidden());
}

TEST(TabBar, AMemoryWarningUnloadsEveryInactiveTabAndKeepsTheSelectedOne) {
    NSAutoreleasePool pool;
    TabFixture f;
    // Showing one tab after the other leaves both screens loaded with only the second selected,
    // which gives the warning one screen to drop and one to spare.
    f.controller->showTabAtIndex(0);
    f.controller->showTabAtIndex(1);
    f.driver.settle(1);
    ASSERT_NE(f.item(0)->viewController(), nullptr);
    // The reference keeps the old stack alive after its tab lets go of it. Its view can then still
    // be examined, and its address cannot be reused by the fresh screen, which would upset the
    // last comparison.
    Ref<UIViewController> oldStack = f.item(0)->viewController();
    UIViewController* selected = f.item(1)->viewController();
    f.recorder.events.clear();
    // Front to back: the selected tab, its left neighbours, the rest, the background.
    OFTabBar* bar = f.controller->tabBar();
    // The vector lists the views from back to front, the reverse of the sentence above:
    // background, Missing, Stack, and the selected Plain on top.
    EXPECT_EQ(bar->subviews(), (std::vector<UIView*>{bar->backgroundImageView(), f.item(2), f.item(0), f.item(1)}));

    // Posting calls the observers before it returns, so the results are checked at once without
    // running the clock.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidReceiveMemoryWarningNotification, nullptr);
    EXPECT_EQ(f.item(0)->viewController(), nullptr);
    EXPECT_EQ(oldStack->view()->superview(), nullptr);  // no orphan view left in the container
    EXPECT_EQ(f.item(1)->viewController(), selected);
    EXPECT_FALSE(selected->view()->isHidden());
    // Plain is selected and Missing never had a screen, so Stack is the single tab reported.
    EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"unload Stack"}));

    // Coming back makes a fresh screen.
    f.controller->showTabAtIndex(0);
    EXPECT_NE(f.item(0)->viewController(), nullptr);
    EXPECT_NE(f.item(0)->viewController(), oldStack.get());
}

TEST(TabBar, UnloadingTheSelectedTabByNameReloadsItAndTheOnlyTabIsKept) {
    NSAutoreleasePool pool;
    TabFixture f;
    f.controller->showTabNamed("Plain");
    // Held so that the reloaded screen cannot be given the same address as the old one and pass
    // for it.
    Ref<UIViewController> first = f.item(1)->viewController();
    f.controller->unloadTabBarItemNamed("TabTestPlain");
    EXPECT_EQ(f.controller->tabBar()->selectedTab(), f.item(1));
    ASSERT_NE(f.item(1)->viewController(), nullptr);
    EXPECT_NE(f.item(1)->viewController(), first.get());
    EXPECT_FALSE(f.item(1)->viewController()->view()->isHidden());

    // A bar of its own, without a tab bar controller, placed at 320 - 49 = 271. It has one tab, so
    // unloading must leave the very same screen in place, unlike the reload above.
    auto* lone = NSMakeAutoreleased<OFTabBar>([](OFTabBar* b) { return b->initWithFrame(CGRectMake(0, 271, 480, 49)); });
    auto* host = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    host->addSubview(lone);
    lone->addViewController("TabTestPlain", "Only", nullptr, nullptr, nullptr);
    lone->showTabAtIndex(0);
    UIViewController* only = lone->selectedViewController();
    ASSERT_NE(only, nullptr);
    lone->unloadTabBarItemNamed("TabTestPlain");
    EXPECT_EQ(lone->selectedViewController(), only);
}

TEST(TabBar, TheApprovalScreenStandsInUntilThePlayerApprovesAndTheTabIsReloaded) {
    NSAutoreleasePool pool;
    TabFixture f;
    // The player's answer is shared by the whole process and has three states: never given,
    // approved and denied. Two flags are needed to put it back at the end.
    const bool wasSet = VuzoVedev::hasUserSetRivorAccess();
    const bool wasApproved = VuzoVedev::hasUserApprovedRivor();
    VuzoVedev::setUserDeniedRivor();
    // Becomes item 3. It shares its screen name with item 1, which stays unloaded throughout this
    // test, and differs from it by its title and its approval screen.
    f.controller->addViewController("TabTestPlain", "TabTestApproval", "Gated", "", "", "", "", "");
    f.controller->showTabNamed("Gated");
    EXPECT_NE(dynamic_cast<OFTabTestApprovalController*>(f.item(3)->viewController()), nullptr);

    VuzoVedev::setUserApprovedRivor();
    // The choice between the two screens is made when a tab loads. Approval alone does not replace
    // a screen that is already there; the unload below forces a new choice, and as the tab is
    // selected it reloads immediately.
    f.controller->showTabNamed("Gated");  // still the screen it has
    EXPECT_NE(dynamic_cast<OFTabTestApprovalController*>(f.item(3)->viewController()), nullptr);
    f.controller->unloadTabBarItemNamed("TabTestPlain");
    EXPECT_NE(dynamic_cast<OFTabTestPlainController*>(f.item(3)->viewController()), nullptr);

    // Reached even when a check above fails, since they are all EXPECT and none returns early. An
    // ASSERT added before this point could leave the changed answer to later tests.
    if (!wasSet) VuzoVedev::_resetHasUserSetRivorAccess();
    else if (wasApproved) VuzoVedev::setUserApprovedRivor();
    else VuzoVedev::setUserDeniedRivor();
}

TEST(TabBar, DisabledTabsIgnoreTapsAndShowTheirInactiveImageUnderTheOverlay) {
    NSAutoreleasePool pool;
    TabFixture f;
    f.controller->showTabAtIndex(0);
    // Spares the selected tab, here item 0, and disables the others.
    f.controller->disableInactiveTabs();
    OFTabBarItem* off = f.item(1);
    ASSERT_TRUE(off->isDisabled());
    EXPECT_FALSE(f.item(0)->isDisabled());
    ASSERT_NE(off->overlayView(), nullptr);
    EXPECT_EQ(off->imageView()->image(), off->inactiveImage());
    EXPECT_NEAR(off->overlayView()->backgroundColor()->red(), 47.0 / 255, 1e-4);
    EXPECT_NEAR(off->overlayView()->backgroundColor()->alpha(), 91.0 / 255, 1e-4);
    f.driver.settle(1);
    EXPECT_EQ(off->overlayView()->frame().size.width, off->bounds().size.width);

    f.driver.tap(off->button());
    f.driver.settle(1);
    EXPECT_EQ(f.controller->tabBar()->selectedTab(), f.item(0));
    // The tap did not even load the screen, let alone select the tab.
    EXPECT_EQ(off->viewController(), nullptr);

    f.controller->enableAllTabs();
    // Enabling removes the overlay altogether rather than hiding it. The same tap then works, so
    // it was the disabled state that stopped it before.
    EXPECT_EQ(off->overlayView(), nullptr);
    EXPECT_FALSE(off->imageView()->isHidden());
    f.driver.tap(off->button());
    f.driver.settle(1);
    EXPECT_EQ(f.controller->tabBar()->selectedTab(), off);
}

TEST(TabBar, BadgesShowTheirNumberAndHideAtZero) {
    NSAutoreleasePool pool;
    TabFixture f;
    OFTabBar* bar = f.controller->tabBar();
    // Zero sits between two other numbers, so the badge has to hide and then come back. The value
    // is kept even while the badge is hidden.
    struct Case {
        int value;
        bool hidden;
    } cases[] = {{3, false}, {0, true}, {12, false}};
    for (const Case& c : cases) {
        bar->setBadgeValueForItemNamed(c.value, "Plain");
        EXPECT_EQ(f.item(1)->badgeView()->isHidden(), c.hidden) << c.value;
        EXPECT_EQ(f.item(1)->badgeView()->value(), c.value);
    }
    EXPECT_TRUE(f.item(0)->badgeView()->isHidden());

    // The badge methods read the player's counts: pending friends plus the
    // unread inbox, and unviewed challenges (plus unread announcements).
    // Without a selector, or with one that is no badge method, the badge is "0".
    VuzoVedev::setPendingFriendsCount(2);
    // With the 2 pending friends this makes 2 + 1 + 1 + 1 = 5 for the first tab's badge; the
    // second shows the 4 challenges.
    VuzoVedev::setUnreadIMCount(1, 1, 1);
    VuzoVedev::setUnviewedChallengesCount(4);
    f.item(0)->setBadgeSelector("myRivorBadge");
    f.item(1)->setBadgeSelector("nowPlayingBadge");
    // Setting the online status makes the bar read its badges again. It is used here with true and
    // below with false, so both directions must refresh.
    bar->setOnlineStatus(true);
    EXPECT_EQ(f.item(0)->badgeView()->value(), 5);
    EXPECT_FALSE(f.item(0)->badgeView()->isHidden());
    EXPECT_EQ(f.item(1)->badgeView()->value(), 4);
    EXPECT_FALSE(f.item(1)->badgeView()->isHidden());

    // The counts change: the next refresh shows them, and zero hides.
    VuzoVedev::setPendingFriendsCount(0);
    VuzoVedev::setUnreadIMCount(0, 0, 0);
    VuzoVedev::setUnviewedChallengesCount(1);
    bar->setOnlineStatus(false);
    EXPECT_TRUE(f.item(0)->badgeView()->isHidden());
    EXPECT_EQ(f.item(1)->badgeView()->value(), 1);

    f.item(1)->setBadgeSelector("dismissDashboard");
    f.item(1)->refreshBadge();
    EXPECT_TRUE(f.item(1)->badgeView()->isHidden());
    // These counts outlive the fixture; the other two were already set to 0 above, so the next
    // test starts without any.
    VuzoVedev::setUnviewedChallengesCount(0);
}

TEST(TabBar, TheActiveImagePulsesBetweenFullAndHalfAlpha) {
    NSAutoreleasePool pool;
    TabFixture f;
    OFTabBar* bar = f.controller->tabBar();
    bar->setPulse(true);
    f.controller->showTabAtIndex(1);
    UIImageView* image = f.item(1)->imageView();
    // alpha() gives the value the animation is heading for, so it reads 0.5 at once. What is drawn
    // at a given moment comes from the layer's presentation state, read below.
    EXPECT_FLOAT_EQ(image->alpha(), 0.5f);
    f.driver.advance(0.9);
    const float halfway = image->layer()->presentationState().opacity;
    EXPECT_GT(halfway, 0.55f);
    EXPECT_LT(halfway, 0.95f);
    // Now 1.8 seconds in, the first leg is over and the target has turned to 1. Another 1.75
    // seconds, 3.55 in all, sees it turn to 0.5 again.
    f.driver.advance(0.9);
    EXPECT_FLOAT_EQ(image->alpha(), 1.0f);  // on its way back up
    f.driver.advance(1.75);
    EXPECT_FLOAT_EQ(image->alpha(), 0.5f);

    // An inactive tab stops breathing.
    f.controller->showTabAtIndex(0);
    f.driver.settle(4);
    EXPECT_FLOAT_EQ(image->alpha(), 1.0f);
}

TEST(TabBar, CacheImageNamesStayInsideTheCacheRoot) {
    NSAutoreleasePool pool;
    const std::string source = VuzoVedev::getResourceBundle()->pathForResource("OFTabBarDivider.png", "");
    ASSERT_FALSE(source.empty());
    {
        WebUICacheHome cache;
        cache.copy(source, "tabbar/tab.png");
        // A real image one level above the cache root, so a refusal below is due to its path and
        // not to a missing or broken file. copy_file throws if the target already exists, so the
        // home must start without it.
        std::filesystem::copy_file(source, std::filesystem::path(cache.documents()) / "outside.png");
        EXPECT_EQ(OFTabBarController::cacheRootPath(), cache.documents() + "/webui");

        // Both paths to outside.png lead to the same existing file; the second goes into tabbar
        // first, so looking at the start of the name would not be enough. A name without "cache:"
        // is looked up among the bundled images, and an empty one gives null.
        struct Case {
            const char* name;
            bool loads;
        } cases[] = {
            {"cache:tabbar/tab.png", true},
            {"cache:../outside.png", false},
            {"cache:tabbar/../../outside.png", false},
            {"cache:/etc/passwd", false},
            {"cache:tabbar/none.png", false},
            {"OFTabBarDivider.png", true},
            {"", false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(OFTabBarController::OFTabImageNamed(c.name) != nullptr, c.loads) << c.name;
    }
    // The cache's folder is gone with its home: nothing is read from it any more.
    EXPECT_EQ(OFTabBarController::OFTabImageNamed("cache:tabbar/tab.png"), nullptr);
}
