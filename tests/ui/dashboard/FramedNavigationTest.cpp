// Framed stacks on the manual clock: the context each push records, which
// parts each screen gets, the layout of banner and frame, the two-step slide
// of an animated change, and the rewrite when the local user changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFBannerCell.h"
#include "OFBannerFrame.h"
#include "OFBannerProvider.h"
#include "OFContentFrameView.h"
#include "OFCustomBottomView.h"
#include "OFFramedContentWrapperView.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFKeyboardAdjustment.h"
#include "OFLoadingController.h"
#include "OFPlayerBannerCell.h"
#include "OFRootController.h"
#include "OFTabBarItem.h"
#include "OFTableCellHelper.h"
#include "OFTabbedDashboardPageController.h"
#include "OFUser.h"
#include "OFViewController.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CATransition.h"
#include "UITestDriver.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

namespace {

// A screen that answers the framed stack's questions as a test sets it up.
class FramedTestScreen : public OFViewController {
    NS_CLASS(FramedTestScreen, OFViewController)
public:
    bool alwaysShowBar = false;
    // False makes the screen refuse the border, so the stack should show its view without a
    // wrapper.
    bool applyFrame = true;
    // One call of profileUsersChanged. The pointers are not retained, so the test has to keep the
    // users alive until it has compared them.
    struct UsersChange {
        OFUser* user;
        OFUser* compared;
    };
    std::vector<UsersChange> usersChanges;
    // This and the two methods below override nothing. The stack reaches them through the
    // selectors registered with NS_IMPLEMENT_CLASS further down, so a changed name or signature
    // has to be changed there as well.
    bool shouldAlwaysShowNavBar() { return alwaysShowBar; }
    bool framedNavigationControllerShouldApplyFrame(NSObject*) { return applyFrame; }
    void profileUsersChanged(OFUser* user, OFUser* compared) { usersChanges.push_back({user, compared}); }
};

// A screen with a banner: the cell named below, fed the screen's resource.
class FramedTestBannerScreen : public FramedTestScreen, public OFBannerProvider {
    NS_CLASS(FramedTestBannerScreen, FramedTestScreen)
public:
    // Read when the stack asks, so a test sets it before showing or pushing the screen.
    bool available = true;
    // The loader turns this name into a cell class: "FramedTestBanner" gives
    // OFFramedTestBannerCell, as "PlayerBanner" gives OFPlayerBannerCell.
    std::string cellName = "FramedTestBanner";
    Ref<OFResource> resource;
    // Counts taps that reached this screen, so a test can tell which of two stacked screens a
    // banner reports to.
    int clicks = 0;
    bool isBannerAvailableNow() override { return available; }
    std::string bannerCellControllerName() override { return cellName; }
    OFResource* getBannerResource() override { return resource.get(); }
    void onBannerClicked() override { ++clicks; }
};

class FramedTestBottomScreen : public FramedTestScreen, public OFCustomBottomView {
    NS_CLASS(FramedTestBottomScreen, FramedTestScreen)
public:
    // Owned by the screen, so a test can still look at the view after the stack has taken it out.
    // Null means there is no bottom view to offer.
    Ref<UIView> bottom;
    UIView* getBottomView() override { return bottom.get(); }
};

class FramedTestKeyboardScreen : public FramedTestScreen, public OFKeyboardAdjustment {
    NS_CLASS(FramedTestKeyboardScreen, FramedTestScreen)
public:
    // A fixed height in points, which the keyboard test expects to see taken off the frame.
    float _keyboardAdjustment() override { return 100.0f; }
};

// A banner that counts what the stack tells it.
class OFFramedTestBannerCell : public OFBannerCell {
    NS_CLASS(OFFramedTestBannerCell, OFBannerCell)
public:
    // The last resource handed over, retained so that comparing it stays valid after a screen has
    // gone.
    Ref<NSObject> shown;
    // Counted instead of flagged, so that a second viewDidAppear for the same showing would be
    // noticed.
    int appearances = 0;
    void onResourceChanged(NSObject* resource) override { shown = resource; }
    void viewDidAppear() override { ++appearances; }
    // Takes the route of a real tap without a touch: the base class passes it on to whatever
    // provider the cell has at that moment.
    void click() { sendBannerClicked(); }
};
// A cell that is no banner.
class OFFramedTestPlainCell : public OFTableCellHelper {
    // It loads like a banner cell but does not derive from OFBannerCell, which is the difference
    // the stack has to notice.
    NS_CLASS(OFFramedTestPlainCell, OFTableCellHelper)
};

// Each call makes a separate record, so two users with the same id are different pointers. The
// notification test relies on this.
OFUser* makeUser(const std::string& id) {
    auto* u = NSCreate<OFUser>();
    u->setResourceId(id);
    return u;
}

template <class T>
T* framedNavigationMake() {
    return NSCreate<T>();
}

// Members are built in order and destroyed in reverse, so the driver, with its clock and screen,
// exists before the window and outlasts the destructor's body.
struct FramedFixture {
    UITestDriver driver;
    UIWindow* window = nullptr;
    OFFramedNavigationController* nav = nullptr;
    // Read as a member, before the constructor's body switches to orientation 3.
    int savedOrientation = VuzoVedev::getDashboardOrientation();

    explicit FramedFixture(const char* profile = "iphone") : driver(profile, 3) {
        VuzoVedev::setDashboardOrientation(3);
        // Asked for after the orientation is set, so the window gets the landscape size of the
        // chosen profile.
        const CGRect b = VuzoVedev::getDashboardBounds();
        window = NSMakeAutoreleased<UIWindow>([&](UIWindow* w) { return w->initWithFrame(b); });
        window->makeVisible();
    }
    // A stack on the window with that root, its appearance sent as a container would.
    OFFramedNavigationController* show(UIViewController* root) {
        nav = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(root); });
        // The stack is autoreleased and nav is a plain pointer, so this retain keeps it alive
        // until the destructor releases it. A test that assigns nav itself has to retain as well.
        nav->retain();
        const CGRect b = VuzoVedev::getDashboardBounds();
        nav->view()->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));
        // The calls follow a container's order: size, viewWillAppear, into the window,
        // viewDidAppear. The driver then runs what is already due, so a test starts from a
        // laid-out stack.
        nav->viewWillAppear(false);
        window->addSubview(nav->view());
        nav->viewDidAppear(false);
        driver.runReady();
        return nav;
    }
    // The stack leaves the window before its release, and settling then runs off pending
    // animations and callbacks while the window still exists. A test that never showed a stack
    // skips the first part.
    ~FramedFixture() {
        if (nav) {
            nav->view()->removeFromSuperview();
            nav->release();
        }
        driver.settle();
        window->setHidden(true);
        VuzoVedev::setDashboardOrientation(savedOrientation);
    }
    // Where the screen's own view lies in the stack's view.
    CGRect contentRect(UIViewController* screen) const {
        // A framed screen's view is the wrapper, which is larger than the content by the border's
        // insets. The wrapped view is measured instead, and a screen without a frame is measured
        // directly.
        auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(screen->view());
        UIView* shown = wrapper ? wrapper->wrappedView() : screen->view();
        return shown->convertRectToView(shown->bounds(), nav->view());
    }
};

// A client instance of the test's own, so that there is a local user.
struct LocalUserScope {
    // The client has to exist before it can hold a local user. Tests open the scope before the
    // stack is shown, because the root's entry takes its user from here.
    explicit LocalUserScope(OFUser* user) {
        VuzoVedev::createSharedInstance();
        VuzoVedev::setLocalUser(user);
    }
    ~LocalUserScope() {
        VuzoVedev::setLocalUser(nullptr);
        // Carried across the client's destruction, so that the orientation the fixture chose is
        // still in force while the fixture takes itself down.
        const int orientation = VuzoVedev::getDashboardOrientation();
        VuzoVedev::destroySharedInstance();
        VuzoVedev::setDashboardOrientation(orientation);
    }
};

// Where the view is drawn at this moment, while frame() already gives the end of a running
// animation. A layer's position is its centre: a 44-point bar centred at -10 has its top at -10 -
// 22 = -32.
float presentedTop(UIView* v) {
    const CALayerState s = v->layer()->presentationState();
    return s.position.y - s.bounds.size.height / 2;
}

// Player 5's page shown (a banner screen that always shows the bar), with
// player 6 at hand for a page pushed over it.
struct FramedTwoPlayersPages {
    // The pool comes first so that it drains last, after the fixture has let go of the stack and
    // the screens.
    NSAutoreleasePool pool;
    FramedFixture f;
    // Declared ahead of root and nav, since the constructor hands the first user to the screen
    // before showing it.
    Ref<OFUser> first{makeUser("5")}, second{makeUser("6")};
    FramedTestBannerScreen* root = framedNavigationMake<FramedTestBannerScreen>();
    OFFramedNavigationController* nav = nullptr;
    FramedTwoPlayersPages() {
        root->alwaysShowBar = true;
        root->resource = first.get();
        nav = f.show(root);
    }
};

}  // namespace

// Registers the three plain methods under the selectors the stack asks for. Without an entry here,
// a screen's answer would not be found by name.
NS_IMPLEMENT_CLASS(FramedTestScreen, OFViewController,
    cls.method("shouldAlwaysShowNavBar", &FramedTestScreen::shouldAlwaysShowNavBar);
    cls.method("framedNavigationControllerShouldApplyFrame:", &FramedTestScreen::framedNavigationControllerShouldApplyFrame);
    cls.method("profileUsersChanged:comparedToUser:", &FramedTestScreen::profileUsersChanged);
)
NS_IMPLEMENT_CLASS(FramedTestBannerScreen, FramedTestScreen)
NS_IMPLEMENT_CLASS(FramedTestBottomScreen, FramedTestScreen)
NS_IMPLEMENT_CLASS(FramedTestKeyboardScreen, FramedTestScreen)
NS_IMPLEMENT_CLASS(OFFramedTestBannerCell, OFBannerCell)
NS_IMPLEMENT_CLASS(OFFramedTestPlainCell, OFTableCellHelper)

TEST(FramedNavigation, EveryPushRecordsItsUserComparedUserAndGame) {
    NSAutoreleasePool pool;
    FramedFixture f;
    Ref<OFUser> local(makeUser("1")), other(makeUser("7")), rival(makeUser("9"));
    LocalUserScope scope(local.get());
    auto* root = framedNavigationMake<FramedTestScreen>();
    OFFramedNavigationController* nav = f.show(root);
    auto* game = NSCreate<OFGameProfilePageInfo>();
    // Called with only the root on the stack. The root's entry must take the game too, and the
    // later pushes must inherit it, which is why the loop below expects it in each entry.
    nav->changeGameContext(game);

    // Each push and what its entry should hold afterwards.
    struct Step {
        const char* how;
        OFUser* user;
        OFUser* compared;
    };
    // A plain push copies the entry beneath it, so row 2 repeats user 7 and row 4 repeats the
    // comparison. A comparing push goes back to the local user: row 3 has user 1 against 9, though
    // the screen below was about 7.
    const std::vector<Step> steps = {
        {"root", local.get(), nullptr},
        {"inContextOfUser", other.get(), nullptr},
        {"plain", other.get(), nullptr},
        {"comparedTo", local.get(), rival.get()},
        {"plain", local.get(), rival.get()},
    };
    std::vector<FramedTestScreen*> screens = {root};
    // Starts at 1 because the root, row 0, is already on the stack.
    for (size_t i = 1; i < steps.size(); ++i) {
        auto* s = framedNavigationMake<FramedTestScreen>();
        const std::string how = steps[i].how;
        if (how == "inContextOfUser") nav->pushViewController(s, false, other.get());
        else if (how == "comparedTo") nav->pushViewControllerComparedTo(s, false, rival.get());
        else nav->pushViewController(s, false);
        screens.push_back(s);
    }
    // Stops here on a wrong count, since the loop indexes the entries by the table's rows.
    ASSERT_EQ(nav->controllerInfos().size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const OFFramedControllerInfo* info = nav->controllerInfos()[i].get();
        EXPECT_EQ(info->controller(), screens[i]);
        EXPECT_EQ(info->user(), steps[i].user);
        EXPECT_EQ(info->comparedToUser(), steps[i].compared);
        EXPECT_EQ(info->clientApplicationInfo(), game);
    }
    // The same context seen from the screen's side: it asks the stack and gets the top entry's
    // user.
    EXPECT_EQ(screens.back()->getPageContextUser(), local.get());
    EXPECT_EQ(nav->comparisonUser(), rival.get());

    // Pops drop the entries of the screens they remove, and the context follows the top.
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(nav->controllerInfos().size(), 4u);
    // The comparing push is now on top, and it had the rival itself, so the comparison stays.
    EXPECT_EQ(nav->comparisonUser(), rival.get());
    nav->popToViewController(screens[1], false);
    EXPECT_EQ(nav->controllerInfos().size(), 2u);
    // Down to the root and the screen pushed for user 7, so the current user is 7 again.
    EXPECT_EQ(nav->currentUser(), other.get());
    nav->popToRootViewControllerAnimated(false);
    ASSERT_EQ(nav->controllerInfos().size(), 1u);
    EXPECT_EQ(nav->controllerInfos()[0]->controller(), root);
    EXPECT_EQ(nav->currentUser(), local.get());
}

// Each case gets its own fixture, as the answer for a first screen is worked out when the stack is
// first shown.
TEST(FramedNavigation, TheFirstScreenShowsTheBarOnlyWhenItAsksOrHasARightButton) {
    NSAutoreleasePool pool;
    struct Case {
        const char* name;
        bool alwaysShow;
        bool rightButton;
        bool barShown;
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"asks for the bar", true, false, true},
        {"right bar button", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramedFixture f;
        auto* root = framedNavigationMake<FramedTestScreen>();
        root->alwaysShowBar = c.alwaysShow;
        // Set before the stack appears. The item needs no target, since its mere presence is what
        // counts.
        if (c.rightButton)
            root->navigationItem()->setRightBarButtonItem(
                UIBarButtonItem::systemItem(UIBarButtonSystemItemDone, nullptr, nullptr));
        OFFramedNavigationController* nav = f.show(root);
        EXPECT_EQ(nav->visibilityDoes().showNavBar, c.barShown);
        EXPECT_EQ(nav->isNavigationBarHidden(), !c.barShown);
        // A hidden bar is parked its own height above the view, ready to slide in, and not left at
        // 0.
        EXPECT_EQ(nav->navigationBar()->frame().origin.y, c.barShown ? 0.0f : -44.0f);
        // Without a bar the frame starts at the top; the content keeps inside its border.
        const float frameTop = c.barShown ? 44.0f : 0.0f;
        EXPECT_EQ(nav->frameView()->frame().origin.y, frameTop);
        // The border's insets are 8 at the top and 6 at the left, so with a bar the content starts
        // at 44 + 8 = 52.
        EXPECT_EQ(f.contentRect(root).origin.y, frameTop + 8.0f);
        EXPECT_EQ(f.contentRect(root).origin.x, 6.0f);

        // A second screen gets the bar whatever it answers.
        auto* second = framedNavigationMake<FramedTestScreen>();
        // This screen has alwaysShowBar false and no button, so the bar comes from its place in
        // the stack.
        nav->pushViewController(second, false);
        EXPECT_TRUE(nav->visibilityDoes().showNavBar);
        EXPECT_FALSE(nav->isNavigationBarHidden());
    }
}

// With a banner on the phone the frame starts at 44 + 58 - 9 = 93 and the content at 101. On the
// large screen the strip is 78 high, which gives 113 and 121.
TEST(FramedNavigation, TheBannerTakesItsStripAndAScreenWithoutOneGetsTheFrameRaised) {
    NSAutoreleasePool pool;
    struct Case {
        const char* profile;
        bool available;
        float bannerHeight;
        float frameTop;
    };
    // Under the 44-point bar: a banner strip, and the frame overlapping it by 9.
    const Case cases[] = {
        {"iphone", true, 58, 44 + 58 - 9},
        {"iphone", false, 58, 44},
        {"ipad", true, 78, 44 + 78 - 9},
        {"ipad", false, 78, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + (c.available ? " with banner" : " without"));
        FramedFixture f(c.profile);
        auto* root = framedNavigationMake<FramedTestScreen>();
        root->alwaysShowBar = true;
        OFFramedNavigationController* nav = f.show(root);
        auto* screen = framedNavigationMake<FramedTestBannerScreen>();
        Ref<OFUser> shownUser(makeUser("5"));
        screen->resource = shownUser.get();
        // Set before the push, which is when the stack asks whether there is a banner.
        screen->available = c.available;
        nav->pushViewController(screen, false);

        const bool large = VuzoVedev::isLargeScreen();
        const float viewHeight = nav->view()->bounds().size.height;
        EXPECT_EQ(nav->visibilityDoes().showBanner, c.available);
        EXPECT_EQ(nav->bannerView()->frame().size.height, c.bannerHeight);
        EXPECT_EQ(nav->bannerView()->frame().size.width, large ? 640.0f : 480.0f);
        // Without a banner the strip is parked with its lower edge level with the bar's: on the
        // phone 44 - 58 = -14.
        EXPECT_EQ(nav->bannerView()->frame().origin.y, c.available ? 44.0f : 44.0f - c.bannerHeight);
        EXPECT_EQ(nav->frameView()->frame().origin.y, c.frameTop);
        // On the large screen the frame runs 7 points past the view's lower edge. For a view 480
        // high and a banner shown, that is 480 - 113 + 7 = 374.
        EXPECT_EQ(nav->frameView()->frame().size.height, viewHeight - c.frameTop + (large ? 7.0f : 0.0f));
        EXPECT_EQ(f.contentRect(screen).origin.y, c.frameTop + 8.0f);
        // The bottom inset is 8 on the phone and 0 on the large screen, where the content reaches
        // the view's edge although the frame goes beyond it.
        EXPECT_EQ(CGRectGetMaxY(f.contentRect(screen)), viewHeight - (large ? 0.0f : 8.0f));

        auto* cell = dynamic_cast<OFFramedTestBannerCell*>(nav->bannerView()->bannerSubview());
        // The strip and the stack's entry must agree that there is no banner. The remaining checks
        // are about the cell, so this case ends here.
        if (!c.available) {
            EXPECT_EQ(cell, nullptr);
            EXPECT_EQ(nav->controllerInfos().back()->banner(), nullptr);
            continue;
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->bannerProvider(), screen);
        EXPECT_EQ(cell->shown.get(), shownUser.get());
        // Exactly one: the push must neither forget to tell the cell that it appeared nor tell it
        // twice.
        EXPECT_EQ(cell->appearances, 1);
        // The cell lies inside the strip's border.
        const CGRect inStrip = cell->convertRectToView(cell->bounds(), nav->bannerView());
        EXPECT_EQ(inStrip.origin.x, 6.0f);
        EXPECT_EQ(inStrip.origin.y, 8.0f);
    }
}

// The first name loads a cell of the wrong class, the second loads nothing. The screen still says
// a banner is available, so an empty strip has to come from checking what was loaded.
TEST(FramedNavigation, ABannerCellThatIsNoBannerOrDoesNotLoadLeavesTheStripEmpty) {
    NSAutoreleasePool pool;
    for (const char* cellName : {"FramedTestPlain", "NoSuchBanner"}) {
        SCOPED_TRACE(cellName);
        FramedFixture f;
        auto* root = framedNavigationMake<FramedTestBannerScreen>();
        root->cellName = cellName;
        OFFramedNavigationController* nav = f.show(root);
        EXPECT_EQ(nav->bannerView()->bannerSubview(), nullptr);
        EXPECT_FALSE(nav->visibilityDoes().showBanner);
        // With neither bar nor banner the frame starts at the very top, so no gap is left where
        // the banner would have been.
        EXPECT_EQ(nav->frameView()->frame().origin.y, 0.0f);
    }
}

// The root is checked first to show that a willing screen does get a wrapper and a visible frame
// in this same stack.
TEST(FramedNavigation, AScreenRefusingTheFrameIsLeftUnwrappedWithTheFrameHidden) {
    NSAutoreleasePool pool;
    FramedFixture f;
    auto* root = framedNavigationMake<FramedTestScreen>();
    OFFramedNavigationController* nav = f.show(root);
    EXPECT_FALSE(nav->frameView()->isHidden());
    EXPECT_NE(dynamic_cast<OFFramedContentWrapperView*>(root->view()), nullptr);

    auto* bare = framedNavigationMake<FramedTestScreen>();
    bare->applyFrame = false;
    // Loaded and remembered before the push: wrapping replaces what view() returns, so the same
    // pointer afterwards proves that nothing was wrapped.
    UIView* own = bare->view();
    nav->pushViewController(bare, false);
    EXPECT_TRUE(nav->frameView()->isHidden());
    EXPECT_EQ(bare->view(), own);
    EXPECT_EQ(own->superview(), nav->view());
}

TEST(FramedNavigation, AnAnimatedChangeSlidesUnwantedPartsOutThenWantedOnesIn) {
    NSAutoreleasePool pool;
    FramedFixture f;
    // The first screen: a banner, no bar.
    auto* root = framedNavigationMake<FramedTestBannerScreen>();
    Ref<OFUser> shownUser(makeUser("5"));
    root->resource = shownUser.get();
    OFFramedNavigationController* nav = f.show(root);
    ASSERT_TRUE(nav->isNavigationBarHidden());
    ASSERT_NE(nav->bannerView()->bannerSubview(), nullptr);
    EXPECT_EQ(nav->bannerView()->frame().origin.y, 0.0f);

    // The second wants the bar and no banner.
    auto* second = framedNavigationMake<FramedTestScreen>();
    // Parts change after the screen's own slide, so the next line first passes that slide and a
    // few frames more before the first step is measured.
    nav->pushViewController(second, true);
    f.driver.advance(UINavigationController::kSlideDuration + 3 * UITestDriver::kFrame);
    // Sliding out: the banner moves up, the bar waits.
    f.driver.advance(0.15);
    const float bannerTop = presentedTop(nav->bannerView());
    // The bounds ask for a banner that has started to move and has not yet arrived, without tying
    // the test to an easing curve.
    EXPECT_LT(bannerTop, -1.0f);
    EXPECT_GT(bannerTop, -57.0f);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_NE(nav->bannerView()->bannerSubview(), nullptr);
    // Now 0.27 s into the first step, still short of its 0.325 s, so the bar must not have come
    // early.
    f.driver.advance(0.12);
    EXPECT_TRUE(nav->isNavigationBarHidden());

    // After 0.325 s the banner is gone and the bar comes in over 0.325 s.
    f.driver.advance(0.15);
    // At 0.42 s the first step is over and the bar is about 0.095 s into its own slide.
    EXPECT_EQ(nav->bannerView()->bannerSubview(), nullptr);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    const float barTop = presentedTop(nav->navigationBar());
    EXPECT_LT(barTop, -1.0f);
    EXPECT_GT(barTop, -43.0f);
    // The frame already holds the final place while the drawn bar is still above it, which is why
    // presentedTop is needed to see the movement.
    EXPECT_EQ(nav->navigationBar()->frame().origin.y, 0.0f);

    // Brings the total to 0.82 s, past the 0.65 s that both steps take together.
    f.driver.advance(0.4);
    EXPECT_EQ(presentedTop(nav->navigationBar()), 0.0f);
    EXPECT_EQ(nav->frameView()->frame().origin.y, 44.0f);
    // What is shown and what is wanted differ during the change and have to be equal again once it
    // is over.
    EXPECT_EQ(nav->visibilityDoes(), nav->visibilityShould());
    EXPECT_EQ(f.contentRect(second).origin.y, 44.0f + 8.0f);
}

// Both pages want the bar and a banner. Only the banner's content differs, and that alone must not
// set off the two-step slide.
TEST(FramedNavigation, TwoScreensWantingTheSamePartsChangeWithoutAnimation) {
    FramedTwoPlayersPages pages;
    FramedFixture& f = pages.f;
    OFFramedNavigationController* nav = pages.nav;
    auto* next = framedNavigationMake<FramedTestBannerScreen>();
    next->resource = pages.second.get();
    nav->pushViewController(next, true);
    f.driver.advance(UINavigationController::kSlideDuration + 3 * UITestDriver::kFrame);
    // The banner is swapped as the screen's slide ends, with nothing left to animate.
    auto* cell = dynamic_cast<OFFramedTestBannerCell*>(nav->bannerView()->bannerSubview());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->shown.get(), pages.second.get());
    // Read right after the slide's end: a leftover animation on any of the three parts would mean
    // an adjustment had been started for no visible change.
    EXPECT_TRUE(nav->bannerView()->layer()->animationKeys().empty());
    EXPECT_TRUE(nav->navigationBar()->layer()->animationKeys().empty());
    EXPECT_TRUE(nav->frameView()->layer()->animationKeys().empty());
    EXPECT_EQ(nav->frameView()->frame().origin.y, 44.0f + 58.0f - 9.0f);
    // The new screen's top lies below the banner, as the first one's did.
    EXPECT_EQ(f.contentRect(next).origin.y, 44.0f + 58.0f - 9.0f + 8.0f);

    // Back again: the first screen's own banner returns.
    nav->popViewControllerAnimated(true);
    f.driver.advance(UINavigationController::kSlideDuration + 3 * UITestDriver::kFrame);
    cell = dynamic_cast<OFFramedTestBannerCell*>(nav->bannerView()->bannerSubview());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->shown.get(), pages.first.get());
}

// A banner kept past its screen (a finger still on it as the screen goes)
// no longer reaches the screen, which the stack has let go of.
TEST(FramedNavigation, ABannerOutlivingItsScreenTellsNoOne) {
    FramedTwoPlayersPages pages;
    FramedFixture& f = pages.f;
    OFFramedNavigationController* nav = pages.nav;
    FramedTestBannerScreen* root = pages.root;
    Ref<OFFramedTestBannerCell> kept;
    {
        // Draining this pool drops the autoreleased references to the popped screen and its views.
        // Without it the screen would live until the test ends and the case would not arise.
        NSAutoreleasePool inner;
        auto* next = framedNavigationMake<FramedTestBannerScreen>();
        next->resource = pages.second.get();
        nav->pushViewController(next, false);
        // Kept by a strong reference, as a touch in progress would keep it, so the cell survives
        // the pop that removes its screen.
        kept = dynamic_cast<OFFramedTestBannerCell*>(nav->bannerView()->bannerSubview());
        ASSERT_NE(kept.get(), nullptr);
        // Makes sure the link existed beforehand, otherwise the null provider after the pop would
        // prove nothing.
        ASSERT_EQ(kept->bannerProvider(), next);
        nav->popViewControllerAnimated(false);
        f.driver.settle();
    }
    EXPECT_EQ(kept->bannerProvider(), nullptr);
    // The tap must end quietly: the provider is gone, and it must not reach the page that is now
    // on top either.
    kept->click();
    EXPECT_EQ(root->clicks, 0);
    // The screen still stacked keeps its own banner, and hears its taps.
    auto* shown = dynamic_cast<OFFramedTestBannerCell*>(nav->bannerView()->bannerSubview());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->bannerProvider(), root);
    shown->click();
    EXPECT_EQ(root->clicks, 1);
}

TEST(FramedNavigation, TheUserChangedNotificationRewritesContextsAndPlayerBanners) {
    NSAutoreleasePool pool;
    FramedFixture f;
    Ref<OFUser> before(makeUser("1")), after(makeUser("2")), other(makeUser("7"));
    // Player 1 is the local user when the entries are made, so the root's entry holds that record.
    LocalUserScope scope(before.get());
    auto* root = framedNavigationMake<FramedTestBannerScreen>();
    // The real player banner is used here, because the rewrite has to change the user it shows.
    root->cellName = "PlayerBanner";
    root->resource = before.get();
    OFFramedNavigationController* nav = f.show(root);
    auto* viewer = framedNavigationMake<FramedTestScreen>();
    nav->pushViewController(viewer, false, other.get());
    auto* comparing = framedNavigationMake<FramedTestScreen>();
    // The same player as a separate record: matched by id, not by pointer.
    Ref<OFUser> beforeCopy(makeUser("1"));
    nav->pushViewControllerComparedTo(comparing, false, beforeCopy.get());
    // The comparing push gave the top entry the local user. Changing it to player 7 leaves only
    // the compared side naming the old local user, so the test can see that each side is rewritten
    // by itself.
    nav->changeUserContext(other.get());

    // Setting the user leads to the notification, and running what is ready lets the stack receive
    // it before the entries are read.
    VuzoVedev::setLocalUser(after.get());
    f.driver.runReady();

    const auto& infos = nav->controllerInfos();
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0]->user(), after.get());
    EXPECT_EQ(infos[0]->comparedToUser(), nullptr);
    // Player 7 is not the one who was replaced, so this entry stays as it was pushed.
    EXPECT_EQ(infos[1]->user(), other.get());
    EXPECT_EQ(infos[1]->comparedToUser(), nullptr);
    EXPECT_EQ(infos[2]->user(), other.get());
    // The entry held a copy of player 1 and not the local record itself, so matching by pointer
    // would have left the old player here.
    EXPECT_EQ(infos[2]->comparedToUser(), after.get());
    auto* banner = dynamic_cast<OFPlayerBannerCell*>(infos[0]->banner());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->user(), after.get());
    // The top screen hears about its new compared player.
    ASSERT_EQ(comparing->usersChanges.size(), 1u);
    EXPECT_EQ(comparing->usersChanges[0].user, other.get());
    EXPECT_EQ(comparing->usersChanges[0].compared, after.get());
    EXPECT_TRUE(viewer->usersChanges.empty());

    // Another notification about a player nobody shows changes nothing the screen hears of.
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationUserChanged, nullptr, nullptr);
    EXPECT_EQ(comparing->usersChanges.size(), 1u);
}

TEST(FramedNavigation, ABottomViewTakesTheFramesLowerEdgeAndGoesWithItsScreen) {
    NSAutoreleasePool pool;
    FramedFixture f;
    auto* root = framedNavigationMake<FramedTestScreen>();
    root->alwaysShowBar = true;
    OFFramedNavigationController* nav = f.show(root);
    auto* chat = framedNavigationMake<FramedTestBottomScreen>();
    // Only the height of 40 matters: the stack moves the view to its own lower edge.
    chat->bottom = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 40)); });
    nav->pushViewController(chat, false);
    const float h = nav->view()->bounds().size.height;
    // Stops the test if the stack did not take the view, as the positions below would then mean
    // nothing.
    ASSERT_EQ(nav->customBottomView(), chat->bottom.get());
    EXPECT_TRUE(nav->visibilityDoes().showBottomView);
    EXPECT_EQ(chat->bottom->frame().origin.y, h - 40.0f);
    EXPECT_EQ(CGRectGetMaxY(nav->frameView()->frame()), h - 40.0f);
    // The content keeps the frame's bottom inset above the bottom view. With h at 320 the view
    // starts at 280 and the content ends at 272.
    EXPECT_EQ(CGRectGetMaxY(f.contentRect(chat)), h - 40.0f - 8.0f);

    // The pop has to give the space back as well as remove the view, so the frame's lower edge is
    // checked again below.
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(nav->customBottomView(), nullptr);
    EXPECT_EQ(chat->bottom->superview(), nullptr);
    EXPECT_EQ(CGRectGetMaxY(nav->frameView()->frame()), h);
}

TEST(FramedNavigation, TheLargeScreensKeyboardInLandscapeShrinksTheFrameOfAScreenThatAsks) {
    NSAutoreleasePool pool;
    FramedFixture f("ipad");
    auto* screen = framedNavigationMake<FramedTestKeyboardScreen>();
    screen->alwaysShowBar = true;
    OFFramedNavigationController* nav = f.show(screen);
    // The stack moves from the fixture's window into a dashboard root, which now hosts it. The
    // fixture still holds its reference and releases the stack at the end.
    nav->view()->removeFromSuperview();

    OFRootController* root = NSCreate<OFRootController>();
    // Holds the root until the end of the test, past its removal from the window.
    Ref<OFRootController> keep(root);
    f.window->addSubview(root->view());
    root->viewWillAppear(false);
    root->showController(nav);
    f.driver.settle();
    const float fullHeight = nav->frameView()->frame().size.height;
    // The view is 480 high, the bar takes 44, and the frame runs 7 past the lower edge: 443 in
    // all.
    EXPECT_EQ(fullHeight, 480.0f - 44.0f + 7.0f);
    // Posted by hand without any keyboard measurements, so the 100 points can come only from the
    // screen's own _keyboardAdjustment.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillShowNotification, nullptr, nullptr);
    EXPECT_TRUE(nav->isKeyboardShown());
    EXPECT_EQ(nav->keyboardHeight(), 100.0f);
    // 443 - 100 = 343. The frame shrinks at once, with no clock advance between the notification
    // and the check.
    EXPECT_EQ(nav->frameView()->frame().size.height, fullHeight - 100.0f);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillHideNotification, nullptr, nullptr);
    EXPECT_FALSE(nav->isKeyboardShown());
    // Hiding has to bring back the exact height, so the adjustment does not add up over repeated
    // showings.
    EXPECT_EQ(nav->frameView()->frame().size.height, fullHeight);
    // The root leaves before the fixture's destructor runs, which then takes out and releases the
    // stack.
    root->viewWillDisappear(false);
    root->cleanupSubviews();
    root->view()->removeFromSuperview();
}

TEST(FramedNavigation, ATabsPageIsAFramedStackWhoseRootHasTheLocalUsersContext) {
    NSAutoreleasePool pool;
    FramedFixture f;
    Ref<OFUser> local(makeUser("1"));
    LocalUserScope scope(local.get());
    auto* screen = framedNavigationMake<FramedTestBannerScreen>();
    screen->resource = local.get();
    // Nothing has been shown yet, so the entry and its user have to come from making the page, not
    // from its appearing.
    OFTabbedDashboardPageController* page = OFTabbedDashboardPageController::pageWithInstantiatedController(screen);
    ASSERT_NE(page, nullptr);
    OFFramedNavigationController* nav = page;
    ASSERT_EQ(nav->controllerInfos().size(), 1u);
    EXPECT_EQ(nav->controllerInfos()[0]->controller(), screen);
    EXPECT_EQ(screen->getPageContextUser(), local.get());
    // Shown, the tab's screen sits in the frame under its banner, with no bar above.
    f.nav = page;
    // The fixture's destructor releases nav, and the page did not come from show(), so the
    // matching retain is made here.
    page->retain();
    f.window->addSubview(page->view());
    // A height given by the test, less than the full screen, to show that the frame follows the
    // page's view: it starts at 58 - 9 = 49 and is 296 - 49 = 247 high.
    page->view()->setFrame(CGRectMake(0, 0, 480, 296));
    page->viewDidAppear(false);
    EXPECT_TRUE(page->isNavigationBarHidden());
    EXPECT_EQ(page->bannerView()->frame().origin.y, 0.0f);
    EXPECT_EQ(page->frameView()->frame().origin.y, 58.0f - 9.0f);
    EXPECT_EQ(page->frameView()->frame().size.height, 296.0f - 49.0f);
    // The frame's top of 49 plus the border's inset of 8.
    EXPECT_EQ(f.contentRect(screen).origin.y, 57.0f);
}

TEST(FramedNavigation, ATabReachesItsPagesScreenAndTheLoadingOverlayLiesUnderTheBorder) {
    NSAutoreleasePool pool;
    FramedFixture f;
    auto* screen = framedNavigationMake<FramedTestScreen>();
    OFFramedNavigationController* nav = f.show(screen);
    auto* tab = NSMakeAutoreleased<OFTabBarItem>([](OFTabBarItem* t) {
        return t->initWithParent(nullptr, "FramedTest", "Framed", nullptr, nullptr, nullptr);
    });
    tab->setViewController(nav);
    // The link is set in both directions. The screen is never told of the tab and has to find it
    // through its stack.
    nav->setOwningTabBarItem(tab);
    EXPECT_EQ(nav->owningTabBarItem(), tab);
    EXPECT_EQ(screen->owningTabBarItem(), tab);

    // Asked for by the screen: over the content, under the frame's border and the bar.
    screen->showLoadingScreen();
    ASSERT_NE(nav->loadingController(), nullptr);
    UIView* overlay = nav->loadingController()->view();
    ASSERT_EQ(overlay->superview(), nav->view());
    // A reference to the stack's subviews from back to front, so a higher index is nearer to the
    // viewer.
    const auto& order = nav->view()->subviews();
    const auto at = [&](UIView* v) { return std::find(order.begin(), order.end(), v) - order.begin(); };
    EXPECT_LT(at(screen->view()), at(overlay));
    // Directly beneath the frame: the border stays visible around the overlay, and nothing else
    // may slip in between.
    EXPECT_EQ(at(overlay) + 1, at(nav->frameView()));
    screen->hideLoadingScreen();
    // Unlinked while both still exist, before the fixture releases the stack.
    tab->setViewController(nullptr);
}

TEST(FramedNavigation, AScreenHidingTheBarIsHeardAndTheBarLeavesInTheAdjustment) {
    NSAutoreleasePool pool;
    FramedFixture f;
    auto* root = framedNavigationMake<FramedTestScreen>();
    OFFramedNavigationController* nav = f.show(root);
    auto* second = framedNavigationMake<FramedTestScreen>();
    // The second screen gets the bar by its place in the stack, so there is something to hide.
    nav->pushViewController(second, false);
    ASSERT_FALSE(nav->isNavigationBarHidden());
    // Through the stack's plain interface, as screens call it.
    UINavigationController* plain = second->navigationController();
    ASSERT_EQ(plain, nav);
    // Called through the base class, so it works only if the framed stack's own version is
    // reached. The arguments are hidden and animated.
    plain->setNavigationBarHidden(true, true);
    // The wish is recorded at once, while the bar itself is still on screen until its slide ends.
    EXPECT_FALSE(nav->visibilityShould().showNavBar);
    f.driver.advance(0.1);
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "still sliding";
    f.driver.advance(0.2);
    // At 0.3 s the slide is over, the frame has taken the bar's 44 points and the content follows,
    // 8 below the top.
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->frameView()->frame().origin.y, 0.0f);
    EXPECT_EQ(f.contentRect(second).origin.y, 8.0f);
    // A later screen keeps the wish until the stack is told otherwise.
    auto* third = framedNavigationMake<FramedTestScreen>();
    nav->pushViewController(third, false);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Without the animated flag the change is complete on return, so the checks need no clock
    // advance.
    plain->setNavigationBarHidden(false);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->frameView()->frame().origin.y, 44.0f);
}

// The stack wraps a screen's view when it shows it. A view loaded anew has no wrapper, so the
// return has to wrap it again.
TEST(FramedNavigation, AScreenWhoseViewWasUnloadedComesBackFramed) {
    NSAutoreleasePool pool;
    FramedFixture f;
    auto* root = framedNavigationMake<FramedTestScreen>();
    root->alwaysShowBar = true;
    OFFramedNavigationController* nav = f.show(root);
    // Taken while the first view is in place, as the measure for the one that replaces it.
    const CGRect before = f.contentRect(root);
    auto* second = framedNavigationMake<FramedTestScreen>();
    nav->pushViewController(second, false);
    // Out of the window, the first screen gives its view up to a memory warning.
    root->didReceiveMemoryWarning();
    // The test has a point only if the view is really gone, so it stops here otherwise.
    ASSERT_FALSE(root->isViewLoaded());
    nav->popViewControllerAnimated(false);
    EXPECT_NE(dynamic_cast<OFFramedContentWrapperView*>(root->view()), nullptr);
    EXPECT_EQ(root->view()->superview(), nav->view());
    const CGRect after = f.contentRect(root);
    EXPECT_EQ(after.origin.y, before.origin.y);
    // An equal height as well as an equal top shows that the new view was fitted to the frame and
    // does not keep the size it was loaded with.
    EXPECT_EQ(after.size.height, before.size.height);
    EXPECT_EQ(after.origin.x, 6.0f);
}
