// Opening and closing the dashboard over the game, the overlay and its
// shade, the controller queued while the dashboard closes, the status bar,
// the dashboard's orientation and the error screens. The screens themselves
// are reached through OFDashboardScreens (the screens' library installs it).
#include <cmath>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSProcessHeap.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "NSNotificationCenter+VuzoVedev.h"
#include "OFAchievementService.h"
#include "OFAnnouncementService.h"
#include "OFChallengeDelegate.h"
#include "OFControllerLoaderObjC.h"
#include "OFDashboardLoginPrompt.h"
#include "OFDashboardScreens.h"
#include "OFDelegatesContainer.h"
#include "OFImageCache.h"
#include "OFInvocation.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardService.h"
#include "OFLogging.h"
#include "OFProvider.h"
#include "OFReachability.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

namespace {

constexpr double kOverlayFadeSeconds = 0.5;
constexpr float kOverlayShadeAlpha = 0.85f;
// The time for a turn between portrait and landscape; _rotateDashboardFromOrientation doubles it
// to 0.8 seconds for a half turn.
constexpr double kQuarterTurnSeconds = 0.4;
constexpr double kErrorPushDelaySeconds = 0.1;

// The requested tab name first, then one text for each controller asked for. Opening "GameProfile"
// with the page name "Achievements" gives {"GameProfile", "Achievements"}.
std::vector<std::string> g_lastLaunch;
Ref<NSArray> g_lastLaunchedControllers;

// Null until the screens' library has installed itself, so it is asked for anew each time. Code
// that has checked isShowingFullScreen() or a non-null content() may use the result without
// another test, since both need it.
OFDashboardScreens* screens() { return OFDashboardScreens::installed(); }

// Values 3 and 4 are the sideways orientations; every other value, including the upside-down 2,
// counts as portrait.
bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

void tellDelegateOfDashboard(const char* selector) {
    // Looked up at the moment of telling, so a delegate given at launch is preferred over the
    // general one for as long as mLaunchDelegate is set. Each dashboard callback is optional,
    // hence the respondsToSelector test.
    NSObject* delegate = VuzoVedev::getDelegate();
    SEL s = sel(selector);
    if (delegate && delegate->respondsToSelector(s)) delegate->performSelector(s);
}

// The controller the root is showing, or null when there is no root, no installed screens or
// nothing shown.
UIViewController* content() {
    UIViewController* root = VuzoVedev::getRootController();
    return root && screens() ? screens()->contentController(root) : nullptr;
}

// Whether a controller is of the class so named or one derived from it.
bool presentationIsClassNamed(UIViewController* controller, const std::string& name) {
    // Climbs from the controller's own class through its superclasses, so a game's subclass is
    // recognized too. A null controller skips the loop and matches nothing.
    for (NSClass* c = controller ? controller->getClass() : nullptr; c; c = c->superclass())
        if (c->name() == name) return true;
    return false;
}

// Whether a controller is a leaderboard list: text after one names a leaderboard.
bool isLeaderboardList(UIViewController* controller) { return presentationIsClassNamed(controller, "OFLeaderboardController"); }

// Changes only the opacity. The shade stays in the root's view after fading out and goes away with
// it in destroyDashboard.
void fadeShade(UIView* shade, float alpha) {
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kOverlayFadeSeconds);
    shade->setAlpha(alpha);
    UIView::commitAnimations();
}

}  // namespace

// --- opening ------------------------------------------------------------------------------

void VuzoVedev::launchDashboard() { launchDashboardWithDelegate(nullptr); }

void VuzoVedev::launchDashboardWithDelegate(NSObject* delegate) {
    // The cast picks the overload: a bare nullptr would fit both the UIViewController and the
    // NSArray version and not compile.
    launchDashboardWithDelegate(delegate, std::string(), static_cast<NSArray*>(nullptr));
}

void VuzoVedev::launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName) {
    launchDashboardWithDelegate(delegate, tabControllerName, static_cast<NSArray*>(nullptr));
}

void VuzoVedev::launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName,
                                            UIViewController* controller) {
    // A null controller becomes a null array, meaning nothing to push, rather than an array with
    // an empty entry.
    launchDashboardWithDelegate(delegate, tabControllerName, controller ? NSArray::arrayWithObject(controller) : nullptr);
}

void VuzoVedev::launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName,
                                            NSArray* controllers) {
    NSAutoreleasePool pool;
    // Recorded before any check, so the description tells what was asked for even when the
    // dashboard then stays closed. The assignment also drops the entries of the launch before.
    g_lastLaunch = {tabControllerName};
    if (controllers)
        for (NSObject* entry : *controllers) {
            // Text entries are page names or leaderboard ids and are kept as they are; for a
            // ready-made controller only its class name is noted.
            if (auto* name = NSCast<NSString>(entry)) g_lastLaunch.push_back(name->string());
            else g_lastLaunch.push_back(entry ? entry->className() : "nil");
        }
    g_lastLaunchedControllers = controllers;

    VuzoVedev* self = sharedInstance();
    if (!self) {
        OFLog(kOFLogRankDeveloperWarning, "The dashboard cannot open before VuzoVedev is initialized.");
        return;
    }
    // Set before anything is shown, so that this delegate already hears dashboardWillAppear.
    // destroyDashboard clears it after the last callback.
    self->mLaunchDelegate = delegate;
    if (!hasServer()) {
        // A game that names no server has no network to offer: no approval,
        // no login to try again; the dashboard shows what the device holds.
        // Like the approval, it needs the game's window to lie over.
        if (!getTopApplicationWindow()) {
            OFLog(kOFLogRankDeveloperWarning, "No window to show the dashboard on; it stays closed.");
            return;
        }
        presentRootControllerWithTabbedDashboard(tabControllerName, controllers);
        return;
    }
    // An approved player goes straight to the dashboard only with an authenticated provider and a
    // real last user id. An empty id or "0" leads to the login prompt, which is given the tab and
    // the controllers to carry on with.
    if (hasUserApprovedRivor()) {
        OFProvider* p = provider();
        const std::string userId = lastLoggedInUserId();  // "0" when nobody ever logged in
        if (p && p->isAuthenticated() && !userId.empty() && userId != "0") {
            presentRootControllerWithTabbedDashboard(tabControllerName, controllers);
        } else {
            // No login yet: a login is tried when there is a network, and the
            // player is told what is missing whenever it cannot be had; a
            // button tap never goes unanswered.
            OFDashboardLoginPrompt::start(tabControllerName, controllers);
        }
        return;
    }
    // Without approval the approval screen comes first. The method in the invocation takes no
    // arguments, so when invoked it opens the dashboard with an empty tab name and nothing to
    // push.
    presentUserRivorApprovalModalInvocation(
        OFInvocation::invocationForTarget(self, sel("_presentRootControllerWithTabbedDashboard")), nullptr);
    // A web approval still loading behind the game is what the player asked
    // to see: it comes up now rather than when its own timer runs out.
    if (UIViewController* intro = activeIntroNavigationController())
        if (OFDashboardScreens* ui = screens()) ui->showWaitingWebApproval(intro);
}

std::vector<std::string> VuzoVedev::lastLaunchDescription() { return g_lastLaunch; }
void VuzoVedev::forgetLastLaunch() {
    // Both records go together, so the description never outlives the controllers it describes.
    g_lastLaunch.clear();
    g_lastLaunchedControllers = nullptr;
}
NSArray* VuzoVedev::lastLaunchedControllers() { return g_lastLaunchedControllers.get(); }

void VuzoVedev::_presentRootControllerWithTabbedDashboard() {
    // An empty name lets the presenting method choose the tab. When not online, destroyDashboard
    // does the full clean-up, including the disappearing callback and the release of the launch
    // delegate, even if no root was ever made.
    if (isOnline()) presentRootControllerWithTabbedDashboard(std::string());
    else destroyDashboard();
}

void VuzoVedev::presentRootControllerWithTabbedDashboard(const std::string& tabControllerName,
                                                         NSArray* pushControllers) {
    // Opens or reuses the tabbed dashboard, selects a tab and then pushes the requested pages onto
    // that tab's navigation controller. Each missing piece found on the way leaves the dashboard
    // closed with a warning in the log.
    OFDashboardScreens* ui = screens();
    if (!ui) {
        OFLog(kOFLogRankDeveloperWarning, "The dashboard's screens are not linked in; the dashboard stays closed.");
        return;
    }
    // An open dashboard is kept and only switched to another tab; loading a second one would queue
    // it behind the first, because tryCreateDashboardWithModal accepts no new content while one is
    // showing.
    const bool reused = isDashboardHubOpen() && content();
    Ref<UIViewController> dashboard = reused ? content() : OFControllerLoaderObjC::loader()->load("TabbedDashboard");
    if (!dashboard) {
        OFLog(kOFLogRankDeveloperWarning, "No page called \"TabbedDashboard\"; the dashboard stays closed.");
        return;
    }
    std::string tab = tabControllerName;
    if (tab.empty()) {
        // A tab named by the caller wins. Otherwise the game's initial screen is used, but only
        // once the player has approved; failing that, the screens' own default.
        const std::string initial = initialDashboardScreen();
        tab = hasUserApprovedRivor() && !initial.empty() ? initial : ui->defaultTab(dashboard.get());
    }
    const bool online = isOnline();
    if (!online) {
        // Offline replaces even a tab the caller named.
        tab = ui->offlineTab(dashboard.get());
        // A game without a server is offline for good: what the device holds
        // (its achievements, its leaderboards and scores) is still pushed as
        // asked, under the rules of the game's tab below.
        if (hasServer()) pushControllers = nullptr;
    }
    // Comes before the tab is chosen. If the old dashboard is still closing, this one is only
    // queued, and the tab and pages below are set on it in the meantime.
    if (!reused) presentRootControllerWithModal(dashboard.get());
    UINavigationController* nav = ui->showTab(dashboard.get(), tab);
    // Clears pages left from earlier use, without animation, so that the new ones start from the
    // tab's first page.
    if (reused && nav) nav->popToRootViewControllerAnimated(false);
    if (!pushControllers) return;

    // The page pushed last. It decides how the next text is read: after a leaderboard list, "12"
    // is a leaderboard id, and after anything else it is the name of a page to load.
    UIViewController* previous = nullptr;
    for (NSObject* entry : *pushControllers) {
        UIViewController* controller = nullptr;
        if (auto* name = NSCast<NSString>(entry)) {
            if (isLeaderboardList(previous)) {
                // An id that names no leaderboard opens no high-score page.
                if (OFLeaderboard* leaderboard = OFLeaderboardService::getLeaderboard(name->string())) {
                    controller = OFControllerLoaderObjC::loader()->load("HighScore");
                    if (controller) {
                        controller->setTitle("HighScore");
                        SEL set = sel("setLeaderboard:");
                        // The page gets its leaderboard before it is pushed, and only if it has
                        // the setter.
                        if (controller->respondsToSelector(set)) controller->performSelector(set, leaderboard);
                    }
                }
            } else {
                controller = OFControllerLoaderObjC::loader()->load(name->string());
            }
        } else {
            controller = NSCast<UIViewController>(entry);
        }
        // An entry that yields no controller is passed over; previous keeps its value and the
        // entries after it still get their turn.
        if (!controller) continue;

        // With a server this point is reached only while online, as the list was dropped above
        // otherwise. Without one it starts false, so only the achievement and leaderboard pages of
        // the game's tab can turn it true.
        bool push = online;
        if (tab == "GameProfile") {
            ui->prepareGameProfilePush(nav, controller);
            const std::string& title = controller->title();
            // Without a server the offline store is all there is to ask.
            const bool noServer = !hasServer();
            // The title decides here, so what prepareGameProfilePush was given has to be titled by
            // now. An answer from the app's own data is enough; the local store is asked about
            // achievements only without a server.
            if (title == "Achievements")
                push = appHasAchievements() || (noServer && OFAchievementService::hasAchievements());
            // The achievements list takes its title only when it appears; with
            // a server it is pushed as any other page, while online.
            else if (noServer && presentationIsClassNamed(controller, "OFAchievementListController"))
                push = appHasAchievements() || OFAchievementService::hasAchievements();
            else if (title == "Leaderboards" || title == "HighScore")
                push = appHasLeaderboards() || OFLeaderboardService::hasLeaderboards();
        }
        // Ends the whole list rather than skipping one entry, because later pages build on this
        // one: an id after a refused leaderboard list would otherwise be read as a page name.
        if (!push) break;
        if (nav) nav->pushViewController(controller, true);
        // An optional hook for the page, called after the push and not before, for each controller
        // that has the method.
        SEL postPush = sel("postPushAchievementListController");
        if (controller->respondsToSelector(postPush)) controller->performSelector(postPush);
        previous = controller;
    }
}

bool VuzoVedev::tryCreateDashboardWithModal(UIViewController* controller) {
    VuzoVedev* self = sharedInstance();
    if (!self) return false;
    // A root that is showing or on its way out cannot take new content, so the controller waits
    // for animationDidStop. Only one can wait: a later request replaces an earlier one.
    if (isShowingFullScreen() || (self->mOFRootController && self->mIsDashboardDismissing)) {
        self->mQueuedRootModal = controller;
        return false;
    }
    UIWindow* window = getTopApplicationWindow();
    NSAssert(window != nullptr, "Your application must have at least one window set before launching VuzoVedev");
    // Still needed where the assertion does not stop the program. In this case nothing is queued,
    // so the request is simply dropped.
    if (!window) return false;
    // Made before anything is told the dashboard appears, so that a missing
    // root leaves the game as it was.
    if (!self->mOFRootController) self->mOFRootController = OFControllerLoaderObjC::loader()->load("Root");
    if (!self->mOFRootController) {
        OFLog(kOFLogRankDeveloperWarning, "No page called \"Root\"; the dashboard stays closed.");
        return false;
    }
    // Past this point the opening goes ahead. dashboardWillAppear must run before the view is
    // turned and added, since it saves the status bar state that closing restores.
    self->mIsDashboardDismissing = false;
    dashboardWillAppear();
    UIViewController* root = self->mOFRootController.get();
    transformViewToDashboardOrientation(root->view());
    // The root's view is put straight into the window, so its appearance methods are called by
    // hand around addSubview.
    root->viewWillAppear(true);
    window->addSubview(root->view());
    root->viewDidAppear(true);
    return true;
}

void VuzoVedev::presentRootControllerWithModal(UIViewController* controller) {
    VuzoVedev* self = sharedInstance();
    if (!self || isDisabled() || !controller || !screens()) return;
    if (!tryCreateDashboardWithModal(controller)) {
        // Tells animationDidStop how to show the waiting controller, as a full screen here. It has
        // no effect when nothing was queued.
        self->mIsQueuedModalAnOverlay = false;
        return;
    }
    self->mIsShowingOverlayModal = false;
    UIViewController* root = self->mOFRootController.get();
    const CGRect bounds = root->view()->bounds();
    // Full-screen content fills the root's own bounds, which transformView has already swapped for
    // landscape.
    controller->view()->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height));
    screens()->setTransitions(root, kCATransitionFromTop, kCATransitionFromBottom);
    screens()->showController(root, controller);
}

void VuzoVedev::presentModalOverlay(UIViewController* controller, bool opaque) {
    VuzoVedev* self = sharedInstance();
    if (!self || isDisabled() || !controller || !screens()) return;
    if (!tryCreateDashboardWithModal(controller)) {
        // Remembered so that the waiting controller comes back through this method rather than as
        // a full screen.
        self->mIsQueuedModalAnOverlay = true;
        return;
    }
    self->mIsShowingOverlayModal = true;
    UIViewController* root = self->mOFRootController.get();
    const CGRect bounds = getDashboardBounds();
    // No shade is made for a see-through overlay or on a large screen; the root's own shadow is
    // removed as well, if there is one.
    if (!opaque || isLargeScreen()) {
        if (UIView* shadow = screens()->bgDropShadow(root)) shadow->removeFromSuperview();
    } else {
        auto* shade = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(bounds); });
        shade->setBackgroundColor(UIColor::blackColor());
        shade->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        shade->setAutoresizesSubviews(true);
        // The tag is how dismissRootController finds the shade again; no pointer to it is kept.
        shade->setTag(kOverlayShadeTag);
        // Starts invisible so that the fade has a distance to cover, from 0 to 0.85 in half a
        // second.
        shade->setAlpha(0.0f);
        root->view()->addSubview(shade);
        fadeShade(shade, kOverlayShadeAlpha);
    }
    UIView* view = controller->view();
    CGRect frame = view->frame();
    // Centres the overlay at its own size: 300 wide in bounds of 480 gives an x of (480 - 300) *
    // 0.5 = 90. One larger than the bounds gets a negative origin and sticks out equally on both
    // sides.
    frame.origin.x = (bounds.size.width - frame.size.width) * 0.5f;
    frame.origin.y = (bounds.size.height - frame.size.height) * 0.5f;
    view->setFrame(frame);
    screens()->setTransitions(root, kCATransitionFromBottom, kCATransitionFromTop);
    screens()->showController(root, controller);
}

// --- closing --------------------------------------------------------------------------------

void VuzoVedev::dismissDashboard() { dismissRootController(); }

void VuzoVedev::dismissRootController() {
    VuzoVedev* self = sharedInstance();
    if (!isShowingFullScreen()) return;
    // Set before hiding starts: isShowingFullScreen() is false from here on, so a second call does
    // nothing and new content is queued. The root itself is destroyed only in animationDidStop.
    self->mIsDashboardDismissing = true;
    UIViewController* root = self->mOFRootController.get();
    if (self->mIsShowingOverlayModal)
        if (UIView* shade = root->view()->viewWithTag(kOverlayShadeTag)) fadeShade(shade, 0.0f);
    screens()->hideController(root);
    dashboardWillDisappear();
}

void VuzoVedev::dismissRootControllerOrItsModal() {
    VuzoVedev* self = sharedInstance();
    if (!isShowingFullScreen()) return;
    UIViewController* root = self->mOFRootController.get();
    // Closes one layer at a time: a modal above the root goes first, and the dashboard stays open
    // beneath it.
    if (screens()->modalController(root)) root->dismissModalViewControllerAnimated(true);
    else dismissRootController();
    // Leaving ends an account confirmation that was under way, and a login callback held back for
    // it is delivered now, whichever layer was closed.
    if (self->mIsConfirmAccountFlowActive || self->mHasDeferredLoginDelegate) {
        self->mIsConfirmAccountFlowActive = false;
        // The call clears the flag, so a later close does not log the player in again.
        if (self->mHasDeferredLoginDelegate) self->_invokeLoggedInDelegate();
    }
}

void VuzoVedev::animationDidStop(bool) {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    // The same callback ends both the opening and the closing; the flag tells them apart. Whether
    // the animation ran to its end is ignored.
    if (!self->mIsDashboardDismissing) {
        dashboardDidAppear();
        return;
    }
    // The flag and the old root must be gone before the waiting controller is shown, or
    // tryCreateDashboardWithModal would queue it again.
    self->mIsDashboardDismissing = false;
    destroyDashboard();
    if (Ref<UIViewController> queued = self->mQueuedRootModal) {
        // Emptied before presenting, with the local Ref keeping the controller alive, so that
        // anything queued during the presentation is not wiped out afterwards.
        self->mQueuedRootModal = nullptr;
        if (self->mIsQueuedModalAnOverlay) presentModalOverlay(queued.get());
        else presentRootControllerWithModal(queued.get());
    }
}

void VuzoVedev::destroyDashboard() {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    // Told first, while mLaunchDelegate is still set; clearing that any earlier would send this
    // last callback to the general delegate instead.
    dashboardDidDisappear();
    if (Ref<UIViewController> root = self->mOFRootController) {
        // The member is cleared before the views are taken apart, so code called meanwhile finds
        // no dashboard. The local Ref keeps the root alive until the block ends.
        self->mOFRootController = nullptr;
        if (screens()) screens()->cleanupSubviews(root.get());
        root->dismissModalViewControllerAnimated(false);
        root->view()->removeFromSuperview();
    }
    self->mIsShowingOverlayModal = false;
    self->mLaunchDelegate = nullptr;
    // Not waited for: the disk can take longer than several frames.
    NSUserDefaults::standardUserDefaults()->synchronizeInBackground();
    if (OFImageCache* cache = OFImageCache::sharedInstance()) cache->purge();
    // The dashboard's screens, cells, text and textures were most of what the
    // heap held; the game alone does not need them kept for reuse.
    NSProcessHeap::returnFreedMemorySoon();
}

// --- appearance -------------------------------------------------------------------------------

void VuzoVedev::dashboardWillAppear() {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    UIApplication* app = UIApplication::sharedApplication();
    // Saved before the changes below, for dashboardWillDisappear to put back. A second call
    // without a close between would save the dashboard's own settings as the game's.
    self->mPreviousOrientation = app->statusBarOrientation();
    self->mPreviousStatusBarHidden = app->isStatusBarHidden();
    if (!isLargeScreen()) app->setStatusBarHidden(true, true);
    app->setStatusBarOrientation(getDashboardOrientation(), false);
    postDashboardWillAppear();
    // Observers of the notification are addressed before the delegate, in the same order as when
    // the dashboard disappears.
    tellDelegateOfDashboard("dashboardWillAppear");
}

void VuzoVedev::dashboardDidAppear() {
    // Reached from animationDidStop, so the dashboard counts as visible only once its opening
    // animation has ended.
    setDashboardVisible(true);
    dashboardLaunched();
    tellDelegateOfDashboard("dashboardDidAppear");
}

void VuzoVedev::dashboardWillDisappear() {
    VuzoVedev* self = sharedInstance();
    if (!self) return;
    UIApplication* app = UIApplication::sharedApplication();
    // On a large screen the status bar was never hidden by the dashboard and its orientation is
    // left as it is here; the saved hidden state is put back on both kinds of device.
    if (!isLargeScreen()) app->setStatusBarOrientation(self->mPreviousOrientation, true);
    app->setStatusBarHidden(self->mPreviousStatusBarHidden, true);
    postDashboardWillDisappear();
    tellDelegateOfDashboard("dashboardWillDisappear");
}

void VuzoVedev::dashboardDidDisappear() {
    setDashboardVisible(false);
    dashboardClosed();
    tellDelegateOfDashboard("dashboardDidDisappear");
}

// --- queries ---------------------------------------------------------------------------------

UIViewController* VuzoVedev::getRootController() {
    VuzoVedev* self = sharedInstance();
    return self ? self->mOFRootController.get() : nullptr;
}

bool VuzoVedev::isShowingFullScreen() {
    VuzoVedev* self = sharedInstance();
    // True needs a root with content, installed screens and no closing under way. Many methods
    // here rely on that and use the instance, the root and screens() without further tests.
    return self && self->mOFRootController && !self->mIsDashboardDismissing && screens() &&
           screens()->contentController(self->mOFRootController.get());
}

NSObject* VuzoVedev::getDelegate() {
    VuzoVedev* self = sharedInstance();
    // The delegate passed at launch hides the general one until destroyDashboard.
    if (self && self->mLaunchDelegate) return self->mLaunchDelegate;
    OFDelegatesContainer* container = delegates();
    return container ? container->vuzoVedevDelegate() : nullptr;
}

OFChallengeDelegate* VuzoVedev::getChallengeDelegate() {
    OFDelegatesContainer* container = delegates();
    // The cast gives null when the registered object is not an OFChallengeDelegate, so callers
    // need only one null test.
    return container ? dynamic_cast<OFChallengeDelegate*>(container->challengeDelegate()) : nullptr;
}

NSObject* VuzoVedev::getBragDelegate() {
    OFDelegatesContainer* container = delegates();
    return container ? container->bragDelegate() : nullptr;
}

bool VuzoVedev::isDashboardInOnlineMode() {
    VuzoVedev* self = sharedInstance();
    return self && self->mIsDashboardInOnlineMode;
}

void VuzoVedev::switchToOnlineDashboard() {
    VuzoVedev* self = sharedInstance();
    // Does nothing when already online, so observers hear only of real changes of mode. The flag
    // is set last, and isDashboardInOnlineMode() still answers false while the tabs are being
    // changed.
    if (!self || self->mIsDashboardInOnlineMode) return;
    OFPostNotificationOnMainThreadName(OFNSNotificationUserOnline, nullptr, nullptr);
    UIViewController* c = content();
    // The mode changes even with no dashboard open; only the work on the tabs needs one.
    if (c && screens()->isTabbedDashboard(c)) screens()->setOnlineMode(c);
    reloadInactiveTabBars();
    self->mIsDashboardInOnlineMode = true;
}

void VuzoVedev::switchToOfflineDashboard() {
    VuzoVedev* self = sharedInstance();
    if (!self || !self->mIsDashboardInOnlineMode) return;
    OFPostNotificationOnMainThreadName(OFNSNotificationUserOffline, nullptr, nullptr);
    // Counts and announcements are cleared whether or not a dashboard is open, so no badges from
    // the online time remain.
    setUnviewedChallengesCount(0);
    setUnreadIMCount(0, 0, 0);
    setPendingFriendsCount(0);
    OFAnnouncementService::clearLocalAnnouncements();
    UIViewController* c = content();
    if (c && screens()->isTabbedDashboard(c)) {
        // Goes to the game's tab at its first page before the others are put in offline mode, so
        // the player is not left on a page that needs the network.
        screens()->showTabAtRoot(c, "GameProfile");
        screens()->setOfflineMode(c);
        screens()->refreshGameProfile(c);
        UIViewController* root = getRootController();
        // The root exists here, because content() returned a controller. A modal opened while
        // online is closed with the change.
        if (screens()->modalController(root)) root->dismissModalViewControllerAnimated(true);
    }
    self->mIsDashboardInOnlineMode = false;
}

void VuzoVedev::reloadInactiveTabBars() {
    UIViewController* c = content();
    if (c && screens()->isTabbedDashboard(c)) screens()->reloadInactiveTabs(c);
}

// --- orientation ----------------------------------------------------------------------------

void VuzoVedev::_rotateDashboardFromOrientation(int from, int to) {
    // On smaller devices the dashboard keeps its orientation while it is open, in line with
    // shouldAutorotateToInterfaceOrientation.
    if (!isLargeScreen()) return;
    // Snapping gives a duration of 0, which the doubling leaves at 0. Otherwise 1 to 3 takes 0.4
    // seconds, and 1 to 2 or 3 to 4 takes 0.8.
    double duration = mSnapDashboardRotation ? 0.0 : kQuarterTurnSeconds;
    // A half turn takes twice as long.
    if (isLandscape(from) == isLandscape(to)) duration *= 2;
    if (!mOFRootController) return;
    UIView::beginAnimations("OFInterfaceOrientationRotate", nullptr);
    UIView::setAnimationDuration(duration);
    transformView(mOFRootController->view(), to);
    postDashboardOrientationChangedTo(to, from);
    UIView::commitAnimations();
}

void VuzoVedev::transformView(UIView* view, int orientation) {
    if (!view) return;
    CGAffineTransform t = CGAffineTransformIdentity;
    // Orientation 2 is a half turn, 3 and 4 are quarter turns in opposite directions, and any
    // other value leaves the view upright.
    if (orientation == 2) t = CGAffineTransformMake(-1, 0, 0, -1, 0, 0);
    else if (orientation == 3) t = CGAffineTransformMake(0, 1, -1, 0, 0, 0);
    else if (orientation == 4) t = CGAffineTransformMake(0, -1, 1, 0, 0, 0);
    const CGRect screen = UIScreen::mainScreen()->bounds();
    view->setTransform(t);
    CGRect bounds = CGRectMake(0, 0, screen.size.width, screen.size.height);
    // Bounds are in the view's own turned coordinates, so a 320 by 480 screen gives 480 by 320 in
    // landscape.
    if (isLandscape(orientation)) std::swap(bounds.size.width, bounds.size.height);
    view->setBounds(bounds);
    // Bounds and centre are set instead of the frame, because UIKit does not define the frame of a
    // view whose transform is not the identity.
    view->setCenter(CGPointMake(screen.origin.x + screen.size.width * 0.5f, screen.origin.y + screen.size.height * 0.5f));
}

void VuzoVedev::transformViewToDashboardOrientation(UIView* view) { transformView(view, getDashboardOrientation()); }

bool VuzoVedev::shouldAutorotateToInterfaceOrientation(int orientation, const int* supported, int count) {
    // An open dashboard on a small screen refuses every rotation, whatever the game supports.
    // Otherwise the list decides, and a null or empty list allows none.
    if (isShowingFullScreen() && !isLargeScreen()) return false;
    for (int i = 0; supported && i < count; ++i)
        if (supported[i] == orientation) return true;
    return false;
}

void VuzoVedev::setSnapDashboardRotation(bool snap) {
    if (VuzoVedev* self = sharedInstance()) self->mSnapDashboardRotation = snap;
}

// --- error screens ---------------------------------------------------------------------------

void VuzoVedev::displayErrorMessage(const std::string& message) {
    if (!isShowingFullScreen()) return;
    // The offline button is offered only from the dashboard proper and only without a connection;
    // displayErrorMessageAndOfflineButton asks for it in every case.
    const bool offlineButton = isDashboardHubOpen() && !OFReachability::isConnectedToInternet();
    displayErrorMessage(screens()->deadEndError(message, offlineButton), getActiveNavigationController());
}

void VuzoVedev::displayErrorMessageAndOfflineButton(const std::string& message) {
    if (!isShowingFullScreen()) return;
    displayErrorMessage(screens()->deadEndError(message, true), getActiveNavigationController());
}

void VuzoVedev::displayUpgradeRequiredErrorMessage(const NSData* reply) {
    if (!isShowingFullScreen()) return;
    UIViewController* screen = screens()->deadEndError(upgradeRequiredMessage(reply), false);
    // Without a back button the player cannot return from this screen to pages that need the newer
    // release.
    if (screen) screen->navigationItem()->setHidesBackButton(true);
    displayErrorMessage(screen, getActiveNavigationController());
}

void VuzoVedev::displayServerMaintenanceNotice(const NSData* html) {
    if (!isShowingFullScreen()) return;
    displayErrorMessage(screens()->maintenanceNotice(html), getActiveNavigationController());
}

void VuzoVedev::displayErrorMessage(UIViewController* controller, UINavigationController* navController) {
    VuzoVedev* self = sharedInstance();
    // With error screens switched off, or nowhere to push one, the message is dropped and not kept
    // for later.
    if (!self || !controller || !navController || !self->mAllowErrorScreens) return;
    if (isShowingErrorScreenInNavController(navController)) return;
    // The flag covers the wait of 0.1 seconds before the push, so several failures arriving
    // together produce one screen: the first is kept and the rest are turned away above.
    self->mIsErrorPending = true;
    self->mPendingErrorScreen = controller;
    self->mPendingErrorNavController = navController;
    self->performSelectorAfterDelay(sel("_delayedPushErrorScreen"), nullptr, kErrorPushDelaySeconds);
}

void VuzoVedev::_delayedPushErrorScreen() {
    // Cleared on every path, even when nothing is pushed; if it stayed set,
    // isShowingErrorScreenInNavController would block all later errors.
    mIsErrorPending = false;
    // Taken over into local Refs so that the members are free for the next error while these two
    // objects stay alive through the push.
    Ref<UIViewController> screen = mPendingErrorScreen;
    Ref<UINavigationController> nav = mPendingErrorNavController;
    mPendingErrorScreen = nullptr;
    mPendingErrorNavController = nullptr;
    // A dashboard that began closing meanwhile gets no error screen.
    if (!screen || !nav || !isShowingFullScreen()) return;
    nav->pushViewController(screen.get(), true);
}

bool VuzoVedev::isShowingErrorScreenInNavController(UINavigationController* navController) {
    VuzoVedev* self = sharedInstance();
    if (!self) return false;
    // A waiting error counts for any navigation controller, not just the one it is meant for.
    if (self->mIsErrorPending) return true;
    if (!navController || !screens()) return false;
    const std::vector<UIViewController*> stack = navController->viewControllers();
    // Both are checked because the visible controller can be a modal lying over the stack, with an
    // error screen hidden at its top.
    return screens()->isErrorScreen(navController->visibleViewController()) ||
           (!stack.empty() && screens()->isErrorScreen(stack.back()));
}

void VuzoVedev::allowErrorScreens(bool allow) {
    // Affects errors reported from now on; one already waiting for its delay is still pushed.
    if (VuzoVedev* self = sharedInstance()) self->mAllowErrorScreens = allow;
}

bool VuzoVedev::areErrorScreensAllowed() {
    VuzoVedev* self = sharedInstance();
    return self && self->mAllowErrorScreens;
}
