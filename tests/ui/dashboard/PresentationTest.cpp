// Opening and closing the dashboard through the client, on the manual clock:
// what opening does for each kind of player, the overlay's shade, the screen
// asked for while the dashboard closes, the status bar, the large screen's
// rotation, the error screens and the ticker's close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "GL/GLDisplay.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFDelegatesContainer.h"
#include "OFImageCache.h"
#include "OFHighScoreController.h"
#include "OFInvocation.h"
#include "OFLeaderboard.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFReachability.h"
#include "OFRootController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "OFTableSequenceControllerHelper.h"
#include "OFSettings.h"
#include "OFTickerProxy.h"
#include "OFUser.h"
#include "OFViewController.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "../support/LocalLeaderboards.h"
#include "../support/TestPlayer.h"
#include "UITestDriver.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"
#include "WebUICacheHome.h"

namespace {

// The tabs' screens and what the launches push.
class OFPresentHomeController : public OFViewController {
    NS_CLASS(OFPresentHomeController, OFViewController)
};
class OFPresentOfflineController : public OFViewController {
    NS_CLASS(OFPresentOfflineController, OFViewController)
};
class OFPresentExtraController : public OFViewController {
    NS_CLASS(OFPresentExtraController, OFViewController)
};
// A list as a tab's root: counts the loads it starts, each answered with no rows.
class OFPresentListController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFPresentListController, OFTableSequenceControllerHelper)
public:
    // A case keeps the count from before a change and compares it later, which shows whether the
    // list was loaded again.
    int loads = 0;
    void populateResourceControllerMap(OFResourceControllerMap&) override {}
    std::string getNoDataFoundMessage() override { return "Nothing"; }
    // The answer is given inside the call, with an empty series, so the list is done loading at
    // once and needs no server. The failure invocation is left unused.
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) override {
        ++loads;
        success->invokeWith(OFPaginatedSeries::paginatedSeries());
    }
};

// The game's delegate, recording what the client tells it.
class PresentTestDelegate : public NSObject {
    NS_CLASS(PresentTestDelegate, NSObject)
    std::vector<std::string> calls;
    void willAppear() { calls.push_back("willAppear"); }
    void didAppear() { calls.push_back("didAppear"); }
    void willDisappear() { calls.push_back("willDisappear"); }
    void didDisappear() { calls.push_back("didDisappear"); }
    // Registered below for both userLoggedIn: and offlineUserLoggedIn:, so both kinds of login
    // leave the same entry and are counted together.
    void loggedIn(NSString*) { calls.push_back("userLoggedIn"); }
};

// A tab file of the test's own in the web-UI cache: home, offline and extra.
struct PresentTabs : WebUICacheHome {
    // The file names the screens without the "OF" and "Controller" of their classes;
    // PresentationClient sets the prefix to match. It has to be written before a dashboard loads
    // its view, since that is when the tabs are read.
    PresentTabs() {
        std::string tabs;
        for (const char* c : {"PresentHome", "PresentOffline", "PresentExtra", "PresentList"})
            tabs += std::string("<dict><key>controller</key><string>") + c + "</string><key>name</key><string>" + c +
                    "</string></dict>";
        write("tabbar/TabBar.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>tabs</key><array>" + tabs +
                  "</array><key>defaultTab</key><string>PresentHome</string><key>offlineTab</key>"
                  "<string>PresentOffline</string></dict></plist>");
    }
};

// The screen's size comes from the display, opened for the profile chosen
// first: each case opens its own.
struct FreshDisplay {
    // Closing at both ends drops a display left open by an earlier test, and keeps this one's size
    // from reaching the next.
    FreshDisplay() { GLDisplay::shared().close(); }
    ~FreshDisplay() { GLDisplay::shared().close(); }
};

// The order of the members matters. The display comes first, so an old one is closed before the
// driver opens its profile, and as the first member it is destroyed last. The tab file is there
// before any dashboard, and the saved values are read before the constructor body changes them.
struct PresentationClient {
    FreshDisplay display;
    UITestDriver driver;
    PresentTabs tabs;
    Ref<UIWindow> window;
    Ref<PresentTestDelegate> delegate = NSCreate<PresentTestDelegate>();
    std::string savedPrefix = OFControllerLoaderObjC::classNamePrefix();
    // The status bar is the application's: later tests find it as it was.
    bool savedBarHidden = UIApplication::sharedApplication()->isStatusBarHidden();
    int savedBarOrientation = UIApplication::sharedApplication()->statusBarOrientation();

    explicit PresentationClient(const char* profile) : driver(profile, 3) {
        OFImageCache::initializeCache();
        VuzoVedev::setDashboardOrientation(3);
        VuzoVedev::createSharedInstance();
        // The player's answer about approval is forgotten at both ends of a scene, so each case
        // starts with a player who was never asked unless it says otherwise.
        VuzoVedev::_resetHasUserSetRivorAccess();
        VuzoVedev::setDelegates(OFDelegatesContainer::containerWithVuzoVedevDelegate(delegate.get()));
        VuzoVedev::allowErrorScreens(true);
        // A game that names its server (nothing answers there): the approval
        // and the login are asked for; a game naming none has neither.
        OFSettings::instance()->setDefaultTag("server-url", "http://127.0.0.1:9/");
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeKeyAndVisible();
        // The bar starts visible and upright, so a case can see the dashboard hide and turn it,
        // and then see both given back.
        UIApplication::sharedApplication()->setStatusBarHidden(false);
        UIApplication::sharedApplication()->setStatusBarOrientation(1, false);
        OFTickerProxy::instance()->reset();
    }
    ~PresentationClient() {
        // Open alerts are closed with their first button and given a moment while the client is
        // still alive. After destroySharedInstance nothing should be left to answer for them.
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        driver.advance(0.1);
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::_resetHasUserSetRivorAccess();
        VuzoVedev::setLoginScreens({});
        VuzoVedev::destroySharedInstance();
        VuzoVedev::setDashboardOrientation(1);
        window->setHidden(true);
        UIWindow::resignKeyWindow();
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix);
        OFTickerProxy::instance()->reset();
        OFImageCache::shutdownCache();
        // The bar goes back to what the members saved, only after the client and its window are
        // done with it.
        UIApplication::sharedApplication()->setStatusBarHidden(savedBarHidden);
        UIApplication::sharedApplication()->setStatusBarOrientation(savedBarOrientation, false);
    }

    // A player who approved, logged in before (tokens kept) and, when
    // `online`, is logged in now with a network.
    void player(bool online) {
        // The flag decides whether the test player is logged in now or only was before. The
        // network is set up for the online player alone, so the offline one has no reachability
        // set here.
        signInTestPlayer(online);
        if (online) {
            OFReachability::initializeReachability();
            OFReachability::instance()->_setReachabilityFromFlags(kSCNetworkReachabilityFlagsReachable);
        }
    }

    // Null when nothing is open, which the cases also use to check that the dashboard is gone.
    OFRootController* root() const { return dynamic_cast<OFRootController*>(VuzoVedev::getRootController()); }
    OFTabbedDashboardController* dashboard() const {
        return root() ? dynamic_cast<OFTabbedDashboardController*>(root()->contentController()) : nullptr;
    }
    UINavigationController* nav() const { return VuzoVedev::getActiveNavigationController(); }
    // Names the first screen of the selected tab's stack, not the top one, so it says which tab is
    // shown however many screens were pushed. With no dashboard, or a tab without a stack, the
    // result is empty.
    std::string tab() const {
        UIViewController* page = dashboard() ? dashboard()->tabBar()->selectedViewController() : nullptr;
        auto* stack = dynamic_cast<UINavigationController*>(page);
        return stack && !stack->viewControllers().empty() ? stack->viewControllers()[0]->className() : "";
    }
    // Class names from the root to the screen on top. With no active stack the list is empty, so a
    // comparison fails cleanly instead of following a null.
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        if (UINavigationController* n = nav())
            for (UIViewController* c : n->viewControllers()) names.push_back(c->className());
        return names;
    }
};

// Which screen it is does not matter to the overlay cases; only its size and its identity do.
// Asking for view() loads the view before the frame is set.
OFViewController* panel(float w, float h) {
    OFViewController* c = NSCreate<OFPresentExtraController>();
    c->view()->setFrame(CGRectMake(0, 0, w, h));
    return c;
}

// Reads the presentation state, which holds the value in the middle of an animation and not the
// one it is heading for. Without a root or a shade it gives -1, which no check on a visible shade
// accepts.
float shadeOpacity(OFRootController* root) {
    UIView* shade = root ? root->view()->viewWithTag(VuzoVedev::kOverlayShadeTag) : nullptr;
    return shade ? shade->layer()->presentationState().opacity : -1.0f;
}

}  // namespace

NS_IMPLEMENT_CLASS(OFPresentHomeController, OFViewController)
NS_IMPLEMENT_CLASS(OFPresentOfflineController, OFViewController)
NS_IMPLEMENT_CLASS(OFPresentExtraController, OFViewController)
NS_IMPLEMENT_CLASS(OFPresentListController, OFTableSequenceControllerHelper)
NS_IMPLEMENT_CLASS(PresentTestDelegate, NSObject,
    cls.method("dashboardWillAppear", &PresentTestDelegate::willAppear);
    cls.method("dashboardDidAppear", &PresentTestDelegate::didAppear);
    cls.method("dashboardWillDisappear", &PresentTestDelegate::willDisappear);
    cls.method("dashboardDidDisappear", &PresentTestDelegate::didDisappear);
    cls.method("userLoggedIn:", &PresentTestDelegate::loggedIn);
    cls.method("offlineUserLoggedIn:", &PresentTestDelegate::loggedIn);
)

TEST(DashboardPresentation, WhatOpeningShowsDependsOnThePlayer) {
    NSAutoreleasePool pool;
    NSArray* screens = NSArray::arrayWithObjects({NSString::stringWithString("PresentExtra")});
    {
        SCOPED_TRACE("approved, never logged in, no network: the alert");
        PresentationClient c("iphone");
        VuzoVedev::setUserApprovedRivor();
        VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentHome", screens);
        // The alert is up as soon as the launch returns; the clock has not been moved.
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        UIAlertView* alert = UIAlertView::visibleAlerts()[0];
        EXPECT_EQ(alert->title(), "No VuzoVedev Account");
        EXPECT_EQ(alert->message(), "You must go online once and connect to the VuzoVedev server.");
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK", "Try Again"}));
        EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
    }
    {
        SCOPED_TRACE("logged in before, offline now: the offline tab, nothing pushed");
        PresentationClient c("iphone");
        // This player has a login from before but no network now, which is what separates this
        // case from the alert above.
        c.player(false);
        VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentHome", screens);
        c.driver.advance(0.6);
        ASSERT_NE(c.dashboard(), nullptr);
        EXPECT_EQ(c.tab(), "OFPresentOfflineController");
        // The launch asked for PresentHome with PresentExtra over it. Offline both are dropped,
        // and the offline tab stands alone at its root.
        EXPECT_EQ(c.stack(), std::vector<std::string>{"OFPresentOfflineController"});
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        EXPECT_TRUE(VuzoVedev::dashboardVisible());
    }
    {
        SCOPED_TRACE("online: the tab asked for with its screens; an unknown leaderboard adds nothing");
                PresentationClient c("iphone");
        c.player(true);
        // The tab is PresentExtra and the list is followed in order: PresentHome is pushed,
        // Leaderboard pushes the list of boards, and the text after it is taken as a board's id
        // and not as a screen.
        VuzoVedev::launchDashboardWithDelegate(
            nullptr, "PresentExtra",
            NSArray::arrayWithObjects({NSString::stringWithString("PresentHome"), NSString::stringWithString("Leaderboard"),
                                       NSString::stringWithString("no-such-board")}));
        c.driver.advance(0.6);
        EXPECT_EQ(c.tab(), "OFPresentExtraController");
        // The id names no leaderboard: no high-score page over the list.
        EXPECT_EQ(c.stack(), (std::vector<std::string>{"OFPresentExtraController", "OFPresentHomeController",
                                                       "OFLeaderboardController"}));
    }
    {
        SCOPED_TRACE("online: a leaderboard the local store knows opens its high scores over the list");
        PresentationClient c("iphone");
        c.player(true);
        LocalLeaderboards boards({{"741567", "Cave Run"}});
        // Checked first, because a store that failed to open would look just like an unknown id
        // and leave the high-score page out.
        ASSERT_TRUE(boards.ok());
        VuzoVedev::launchDashboardWithDelegate(
            nullptr, "PresentExtra",
            NSArray::arrayWithObjects({NSString::stringWithString("Leaderboard"), NSString::stringWithString("741567")}));
        c.driver.advance(0.6);
        EXPECT_EQ(c.stack(), (std::vector<std::string>{"OFPresentExtraController", "OFLeaderboardController",
                                                       "OFHighScoreController"}));
        auto* scores = c.nav() ? dynamic_cast<OFHighScoreController*>(c.nav()->topViewController()) : nullptr;
        ASSERT_NE(scores, nullptr);
        ASSERT_NE(scores->leaderboard(), nullptr);
        // The id shows that the page got the board that was asked for, and the title that its name
        // came from the local store.
        EXPECT_EQ(scores->leaderboard()->resourceId(), "741567");
        EXPECT_EQ(scores->title(), "Cave Run");
    }
    {
        // The tab file names the default tab; it is read when the dashboard's
        // view loads, which must come before the tab is chosen.
        SCOPED_TRACE("online, no tab asked: the tab file's default tab");
        PresentationClient c("iphone");
        c.player(true);
        VuzoVedev::launchDashboard();
        c.driver.advance(0.6);
        ASSERT_NE(c.dashboard(), nullptr);
        EXPECT_EQ(c.tab(), "OFPresentHomeController");
        EXPECT_EQ(c.stack(), std::vector<std::string>{"OFPresentHomeController"});
    }
    {
        SCOPED_TRACE("never asked: the approval prompt, no dashboard yet");
        PresentationClient c("iphone");
        int prompts = 0;
        // The first function stands in for the approval prompt and only counts. It invokes neither
        // of its invocations, so the player never answers and the launch goes no further.
        VuzoVedev::setLoginScreens({[&](OFInvocation*, OFInvocation*) { ++prompts; }, nullptr});
        VuzoVedev::launchDashboard();
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
    }
}

// The game's buttons for a player who approved but has no login yet: with or
// without a network, the login cannot be had (no server), and every tap is
// answered on the screen with what is missing and another try.
TEST(DashboardPresentation, TheGamesButtonsAlwaysAnswerAPlayerWithoutALogin) {
    NSAutoreleasePool pool;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    struct Launcher {
        const char* name;
        void (*launch)();
    };
    const Launcher launchers[] = {{"scores", [] { VuzoVedev::launchDashboardWithHighscorePage("741567"); }},
                                  {"leaderboards", [] { VuzoVedev::launchDashboardWithListLeaderboardsPage(); }},
                                  {"achievements", [] { VuzoVedev::launchDashboardWithAchievementsPage(); }}};
    // Two network states with three buttons make six runs, each with a client of its own, so no
    // alert or approval is carried over from one to the next.
    for (bool network : {false, true})
        for (const Launcher& l : launchers) {
            SCOPED_TRACE(std::string(l.name) + (network ? ", a network but no answer from the server" : ", no network"));
            PresentationClient c("iphone");
            VuzoVedev::setUserApprovedRivor();
            if (network) {
                // The network is reported as reachable, but the player still has no login and the
                // server does not answer, so the outcome must be the same alert as without a
                // network.
                OFReachability::initializeReachability();
                OFReachability::instance()->_setReachabilityFromFlags(kSCNetworkReachabilityFlagsReachable);
            }
            l.launch();
            c.driver.advance(0.6);
            ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
            UIAlertView* alert = UIAlertView::visibleAlerts()[0];
            EXPECT_EQ(alert->title(), "No VuzoVedev Account");
            EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK", "Try Again"}));
            EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
            // Another try asks for the login again; still no server: told again.
            alert->dismissWithClickedButtonIndex(1, false);
            // Button 1 was "Try Again". The time lets the new attempt fail as well; exactly one
            // alert must then be up, so the old one is gone and a new one has come.
            c.driver.advance(0.6);
            ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
            // "OK" closes it, and nothing else comes.
            UIAlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
            c.driver.advance(0.6);
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
            // After "OK" there is neither an alert nor a half-opened dashboard.
            EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
        }
}

TEST(DashboardPresentation, ClosingTellsTheGameAndGivesTheStatusBarBack) {
    NSAutoreleasePool pool;
    PresentationClient c("iphone");
    c.player(true);
    UIApplication* app = UIApplication::sharedApplication();
    VuzoVedev::launchDashboardWithDelegate(c.delegate.get(), "PresentHome");
    // The bar is hidden and turned as soon as the launch returns, and the game has heard only
    // willAppear. didAppear has to wait until the opening animation is over.
    EXPECT_TRUE(app->isStatusBarHidden());
    EXPECT_EQ(app->statusBarOrientation(), 3);
    EXPECT_EQ(c.delegate->calls, std::vector<std::string>{"willAppear"});
    c.driver.advance(0.6);
    EXPECT_EQ(c.delegate->calls, (std::vector<std::string>{"willAppear", "didAppear"}));
    ASSERT_TRUE(VuzoVedev::isDashboardHubOpen());
    EXPECT_EQ(c.root()->view()->superview(), c.window.get());

    // The ticker's close button closes it.
    c.driver.tap(c.dashboard()->tickerView()->xButton());
    // The bar is back right after the tap, while didDisappear and the removal of the root are
    // checked only once the closing animation has had its 0.6 s.
    EXPECT_FALSE(app->isStatusBarHidden());
    EXPECT_EQ(app->statusBarOrientation(), 1);
    EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
    c.driver.advance(0.6);
    // The whole list is compared, so a call told twice or out of order fails as well as a missing
    // one.
    EXPECT_EQ(c.delegate->calls, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
    EXPECT_TRUE(c.window->subviews().empty());
    EXPECT_FALSE(VuzoVedev::dashboardVisible());
}

TEST(DashboardPresentation, TheOverlaysShadeAndTheScreenAskedForWhileClosing) {
    NSAutoreleasePool pool;
    {
        PresentationClient c("iphone");
        VuzoVedev::presentModalOverlay(panel(200, 100));
        // The shade is looked at part of the way through its fade. The bounds of 0.1 and 0.8 are
        // wide on purpose: they prove it is moving without fixing the curve, and the full value of
        // 0.85 is checked after 0.55 s in all.
        c.driver.advance(0.25);
        const float rising = shadeOpacity(c.root());
        EXPECT_GT(rising, 0.1f);
        EXPECT_LT(rising, 0.8f);
        c.driver.advance(0.3);
        EXPECT_NEAR(shadeOpacity(c.root()), 0.85f, 0.01f);
        UIView* shade = c.root()->view()->viewWithTag(VuzoVedev::kOverlayShadeTag);
        EXPECT_EQ(shade->frame(), VuzoVedev::getDashboardBounds());

        // Asked for while the dashboard closes: queued, then shown as an overlay.
        VuzoVedev::dismissDashboard();
        OFViewController* next = panel(120, 80);
        VuzoVedev::presentModalOverlay(next);
        c.driver.advance(0.25);
        // The overlay that is closing still has the root, and its shade is fading out. The next
        // screen must not have taken its place yet.
        const float falling = shadeOpacity(c.root());
        EXPECT_GT(falling, 0.05f);
        EXPECT_LT(falling, 0.8f);
        EXPECT_NE(c.root()->contentController(), next);
        c.driver.advance(0.3);
        ASSERT_NE(c.root(), nullptr);
        // By 0.55 s after the dismissal the closing is over and the queued screen has been
        // presented without another call from the case.
        EXPECT_EQ(c.root()->contentController(), next);
        EXPECT_NE(c.root()->view()->viewWithTag(VuzoVedev::kOverlayShadeTag), nullptr);
        c.driver.advance(0.6);
        // Kept only to be compared: the queued full-screen screen has to come in a new root
        // controller and not in the one that is closing.
        UIViewController* second = c.root();
        VuzoVedev::dismissDashboard();
        // A full-screen screen asked for while closing is queued as one.
        OFViewController* full = panel(10, 10);
        VuzoVedev::presentRootControllerWithModal(full);
        c.driver.advance(0.6);
        ASSERT_NE(c.root(), nullptr);
        EXPECT_NE(c.root(), second);
        EXPECT_EQ(c.root()->contentController(), full);
        // The absence of a shade shows that the queue remembers how the screen was asked for,
        // since an overlay here would have brought one.
        EXPECT_EQ(c.root()->view()->viewWithTag(VuzoVedev::kOverlayShadeTag), nullptr);
    }
    {
        PresentationClient c("iphone");
        VuzoVedev::presentModalOverlay(panel(200, 100), false);  // see-through: no shade
        c.driver.advance(0.6);
        EXPECT_EQ(c.root()->view()->viewWithTag(VuzoVedev::kOverlayShadeTag), nullptr);
    }
    {
        PresentationClient c("ipad");
        VuzoVedev::presentModalOverlay(panel(200, 100));
        c.driver.advance(0.6);
        // The same call that makes a shade on the phone makes none on the large screen, and the
        // drop shadow behind the content is not put into a view either.
        EXPECT_EQ(c.root()->view()->viewWithTag(VuzoVedev::kOverlayShadeTag), nullptr);
        EXPECT_EQ(c.root()->bgDropShadow()->superview(), nullptr);
    }
}

TEST(DashboardPresentation, TheLargeScreenTurnsTheOpenDashboardAndTheSmallOneRefuses) {
    NSAutoreleasePool pool;
    {
        PresentationClient c("ipad");
        VuzoVedev::presentRootControllerWithModal(panel(10, 10));
        c.driver.advance(0.6);
        UIView* view = c.root()->view();
        // 3 to 4 is a half turn: 0.8 s.
        VuzoVedev::setDashboardOrientation(4);
        // The status bar turns at once, while the dashboard's view is still to be animated.
        EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), 4);
        c.driver.advance(0.5);
        CGAffineTransform mid = view->layer()->presentationState().transform;
        // The b of the transform is the sine of the angle: 1 in orientation 3 and -1 in
        // orientation 4. At 0.5 s of 0.8 it must still be away from -1; after another 0.35 s, at
        // 0.85 s, it must have arrived.
        EXPECT_GT(std::abs(mid.b + 1.0f), 0.05f) << "not there after 0.5 s";
        c.driver.advance(0.35);
        CGAffineTransform end = view->layer()->presentationState().transform;
        EXPECT_NEAR(end.b, -1.0f, 0.01f);
        EXPECT_NEAR(end.c, 1.0f, 0.01f);
        // Snapping: at once.
        VuzoVedev::setSnapDashboardRotation(true);
        VuzoVedev::setDashboardOrientation(3);
        c.driver.advance(0.01);
        // Going back from 4 to 3 would take 0.8 s when animated. With snapping on, b has to be 1
        // again after 0.01 s.
        EXPECT_NEAR(view->layer()->presentationState().transform.b, 1.0f, 0.01f);
    }
    {
        PresentationClient c("iphone");
        VuzoVedev::presentRootControllerWithModal(panel(10, 10));
        c.driver.advance(0.6);
        VuzoVedev::setDashboardOrientation(4);
        // The small screen keeps its open dashboard in orientation 3; the new value is not even
        // stored.
        EXPECT_EQ(VuzoVedev::getDashboardOrientation(), 3);
        const int supported[] = {3, 4};
        // The 2 is the length of the array. While the dashboard is open the answer is no even for
        // an orientation in the list; once it is closed, the list decides, so 3 is allowed and 1
        // is not.
        EXPECT_FALSE(VuzoVedev::shouldAutorotateToInterfaceOrientation(3, supported, 2));
        VuzoVedev::dismissDashboard();
        c.driver.advance(0.6);
        EXPECT_TRUE(VuzoVedev::shouldAutorotateToInterfaceOrientation(3, supported, 2));
        EXPECT_FALSE(VuzoVedev::shouldAutorotateToInterfaceOrientation(1, supported, 2));
    }
}

TEST(DashboardPresentation, ErrorScreensFromTheServersReplies) {
    NSAutoreleasePool pool;
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string message;
    };
    // Only %@ is filled in, with the application's name. Other percent signs, such as %s and %n,
    // must come through as plain text, so a reply may not be used as a printf format. From a page
    // the style block and the tags are dropped and &amp; becomes an ampersand.
    const Case cases[] = {
        {"upgrade", 426, "<error><error_message>Please update %@ (%s %n)</error_message></error>",
         "Please update Bird Game (%s %n)"},
        {"maintenance notice", 450,
         "<reply><server_interruption_notice>Back at 6 pm</server_interruption_notice></reply>", "Back at 6 pm"},
        {"maintenance page", 450,
         "<html><head><style>p{}</style></head><body><p>Down&amp;out %n until <b>6 pm</b></p></body></html>",
         "Down&out %n until 6 pm"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PresentationClient c("iphone");
        c.player(true);
        // Set before the error arrives, because the upgrade message takes the game's name from
        // here.
        VuzoVedev::setApplicationDisplayName("Bird Game");
        VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentHome");
        c.driver.advance(0.6);
        ASSERT_NE(c.nav(), nullptr);
        NSData* body = NSData::dataWithBytes(k.body.data(), k.body.size());
        OFProviderHost* host = OFProviderHost::defaultHost();
        // Two in one turn: one screen.
        if (k.status == 426) host->displayUpgradeRequiredErrorMessage(body);
        else host->displayServerMaintenanceNotice(body);
        // This comes in the same turn as the first error and must not add a screen. The stack has
        // to grow by one only, and the message checked below has to be the first one's.
        host->displayErrorMessage("A second error");
        EXPECT_TRUE(VuzoVedev::isShowingErrorScreenInNavController(c.nav()));
        // The stack already counts as showing an error although the screen is not in it yet. The
        // push is seen only after the clock has moved.
        EXPECT_EQ(c.stack().size(), 1u) << "pushed a moment later";
        c.driver.advance(0.7);
        ASSERT_EQ(c.stack().size(), 2u);
        auto* screen = dynamic_cast<OFDeadEndErrorController*>(c.nav()->viewControllers()[1]);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->message(), k.message);
        // An upgrade leaves the player nothing to go back to, so this screen hides its back
        // button; the maintenance cases make no claim about theirs.
        if (k.status == 426) {
            EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
        }
        host->displayErrorMessage("Yet another");
        c.driver.advance(0.7);
        EXPECT_EQ(c.stack().size(), 2u) << "one error screen per stack";
    }
    {
        SCOPED_TRACE("closing");
        PresentationClient c("iphone");
        c.player(true);
        VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentHome");
        c.driver.advance(0.6);
        // Held by a Ref so that the stack is still there to be counted after the dashboard has
        // closed and the client has let go of it.
        Ref<UINavigationController> nav = c.nav();
        // One error is waiting for its push when the closing begins, and a second arrives while it
        // runs. Neither may reach the stack.
        VuzoVedev::displayErrorMessage("Lost");
        VuzoVedev::dismissDashboard();
        VuzoVedev::displayErrorMessage("Lost again");
        c.driver.advance(0.7);
        EXPECT_EQ(nav->viewControllers().size(), 1u) << "no error screen onto a closing dashboard";
    }
}

TEST(DashboardPresentation, ALoginHeldBackByTheAccountScreenIsToldOnceWhenTheDashboardCloses) {
    NSAutoreleasePool pool;
    PresentationClient c("iphone");
    c.player(true);
    // The second function stands in for the account screen. It does nothing with its invocation,
    // so the flow stays active until the case dismisses it.
    VuzoVedev::setLoginScreens({nullptr, [](OFInvocation*) {}});  // the account screen stays up
    VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentHome");
    c.driver.advance(0.6);
    VuzoVedev::presentConfirmAccountModalInvocation(nullptr, true);
    // Without this the zero count below would prove nothing, since the login would have no account
    // screen to hold it back.
    ASSERT_TRUE(VuzoVedev::isConfirmAccountFlowActive());
    // A login that ends while the account screen is up tells the game nothing yet.
    VuzoVedev::doBootstrapAsUserId("77", nullptr, nullptr);
    // Counts afresh at each call, because the lambda reads the delegate's list and not a copy of
    // it.
    auto told = [&] { return std::count(c.delegate->calls.begin(), c.delegate->calls.end(), "userLoggedIn"); };
    EXPECT_EQ(told(), 0);
    VuzoVedev::dismissRootControllerOrItsModal();
    EXPECT_FALSE(VuzoVedev::isConfirmAccountFlowActive());
    // The held login is told within the dismissal itself, before the clock moves.
    EXPECT_EQ(told(), 1);
    c.driver.advance(0.6);
    for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    // Opened and closed again: the game is not told a second time.
    VuzoVedev::presentRootControllerWithModal(panel(10, 10));
    c.driver.advance(0.6);
    VuzoVedev::dismissRootControllerOrItsModal();
    c.driver.advance(0.6);
    // The second closing finds nothing held back any more. A login that was told but not cleared
    // would make this 2.
    EXPECT_EQ(told(), 1);
}

namespace {
// Counts the client's online and offline posts.
class OnlineProbe : public NSObject {
    NS_CLASS(OnlineProbe, NSObject)
public:
    // Registered below as online: and offline:, the selectors the observer is added with.
    void online(NSNotification*) { ++onlinePosts; }
    void offline(NSNotification*) { ++offlinePosts; }
    int onlinePosts = 0, offlinePosts = 0;
};
}  // namespace
NS_IMPLEMENT_CLASS(OnlineProbe, NSObject,
    cls.method("online:", &OnlineProbe::online);
    cls.method("offline:", &OnlineProbe::offline);
)

TEST(DashboardPresentation, GoingOfflineAndOnlineRebuildsTheOpenDashboardOnce) {
    NSAutoreleasePool pool;
    PresentationClient c("iphone");
    c.player(true);
    Ref<OnlineProbe> probe = NSCreate<OnlineProbe>();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(probe.get(), sel("online:"), OFNSNotificationUserOnline, nullptr);
    center->addObserver(probe.get(), sel("offline:"), OFNSNotificationUserOffline, nullptr);
    // Takes the observer off however the case ends, also when an ASSERT returns early. Declared
    // after the client and the probe, it is destroyed before both, so the probe hears nothing from
    // the client's own teardown.
    struct Unobserve {
        NSObject* o;
        ~Unobserve() { NSNotificationCenter::defaultCenter()->removeObserver(o); }
    } unobserve{probe.get()};

    // A list left two screens deep in its tab, then the home tab with a screen pushed.
    VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentList",
                                           NSArray::arrayWithObjects({NSString::stringWithString("PresentExtra")}));
    c.driver.advance(0.6);
    // Each tab has a stack of its own. This one is held now because nav() will give the home tab's
    // stack after the next launch.
    Ref<UINavigationController> lists = c.nav();
    ASSERT_EQ(c.stack(), (std::vector<std::string>{"OFPresentListController", "OFPresentExtraController"}));
    auto* list = dynamic_cast<OFPresentListController*>(lists->viewControllers()[0]);
    ASSERT_NE(list, nullptr);
    const int loadsBefore = list->loads;
    // The dashboard is already open, so this launch changes the tab and pushes on the new one. The
    // list's stack stays two deep behind it.
    VuzoVedev::launchDashboardWithDelegate(nullptr, "PresentHome",
                                           NSArray::arrayWithObjects({NSString::stringWithString("PresentExtra")}));
    c.driver.advance(0.6);
    ASSERT_EQ(c.stack(), (std::vector<std::string>{"OFPresentHomeController", "OFPresentExtraController"}));
    Ref<UINavigationController> home = c.nav();
    // The counts are made other than zero first, so that the zeros checked after the logout show
    // that they were cleared.
    VuzoVedev::setPendingFriendsCount(3);
    VuzoVedev::setUnviewedChallengesCount(2);
    VuzoVedev::setUnreadIMCount(1, 1, 1);

    // The logout: the offline tab at its root, the others disabled, the counts gone.
    VuzoVedev::sharedInstance()->sessionDidLogoutUser(nullptr, nullptr);
    VuzoVedev::switchToOfflineDashboard();  // already offline: nothing more
    c.driver.advance(0.6);
    // One post although the offline dashboard was asked for once more after the logout.
    EXPECT_EQ(probe->offlinePosts, 1);
    EXPECT_EQ(c.tab(), "OFPresentOfflineController");
    EXPECT_EQ(c.stack(), std::vector<std::string>{"OFPresentOfflineController"});
    // Only the selected tab, which is the offline one, may stay enabled; the other three of the
    // four must be disabled.
    for (const auto& item : c.dashboard()->tabBar()->items())
        EXPECT_EQ(item->isDisabled(), item.get() != c.dashboard()->tabBar()->selectedTab()) << item->name();
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 0);
    EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 0);
    EXPECT_EQ(VuzoVedev::unreadInboxTotal(), 0);

    // Online again: the tabs come back, and the stacks left deep in other tabs are back at their roots.
    ASSERT_EQ(home->viewControllers().size(), 2u);
    // The login is marked as done by hand, since no server answers in these tests, and before the
    // switch that brings the dashboard online.
    VuzoVedev::setSuccessfullyBootstrapped(true);
    VuzoVedev::switchToOnlineDashboard();
    VuzoVedev::switchToOnlineDashboard();
    // The second switch finds the dashboard online already and must not post again.
    EXPECT_EQ(probe->onlinePosts, 1);
    for (const auto& item : c.dashboard()->tabBar()->items()) EXPECT_FALSE(item->isDisabled()) << item->name();
    // The home stack was still two deep just before the switch, so it is going online, not the
    // logout, that brings it back to its root.
    EXPECT_EQ(home->viewControllers().size(), 1u);
    // The list is at its root and has loaded afresh.
    EXPECT_EQ(lists->viewControllers().size(), 1u);
    // Compared with the count from before the logout and not with an exact number: that the list
    // loaded again matters, not how many times it did.
    EXPECT_GT(list->loads, loadsBefore);
}
