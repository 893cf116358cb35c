/*
 * Turns the network on from inside the dashboard in two steps, with the account modal between
 * them. clickedEnableVuzoVedev switches error screens off, records the approval and hands
 * _switchToOnlineMode to the modal by name; that callback switches error screens on again and
 * rebuilds the tabs. The leaderboards path stands apart and just pushes a screen loaded by name
 * onto the current stack.
 */
#include "OFEnableVuzoVedevInDashboardController.h"

#include "OFControllerLoaderObjC.h"
#include "OFGameProfilePageInfo.h"
#include "OFInvocation.h"
#include "OFLeaderboardController.h"
#include "OFRootController.h"
#include "OFTabBarController.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFEnableVuzoVedevInDashboardController, OFViewController,
    cls.field("appNameLabel", &OFEnableVuzoVedevInDashboardController::mAppNameLabel);
    cls.field("enableVuzoVedevButton", &OFEnableVuzoVedevInDashboardController::mEnableVuzoVedevButton);
    cls.field("leaderboardsButton", &OFEnableVuzoVedevInDashboardController::mLeaderboardsButton);
    cls.method("clickedEnableVuzoVedev", &OFEnableVuzoVedevInDashboardController::clickedEnableVuzoVedev);
    cls.method("clickedLeaderboards", &OFEnableVuzoVedevInDashboardController::clickedLeaderboards);
    cls.method("_switchToOnlineMode", &OFEnableVuzoVedevInDashboardController::_switchToOnlineMode);
    cls.method("_stayInOfflineMode", &OFEnableVuzoVedevInDashboardController::_stayInOfflineMode);
)

OFEnableVuzoVedevInDashboardController::~OFEnableVuzoVedevInDashboardController() = default;

void OFEnableVuzoVedevInDashboardController::viewDidLoad() {
    OFViewController::viewDidLoad();
    if (mAppNameLabel) mAppNameLabel->setText(VuzoVedev::applicationDisplayName() + " is Rivor Enabled!");
}

// The hidden flag of the leaderboards button also records that the layout was changed, so a later
// appearance returns early. With centres at x 100 and 220 the enable button moves to 160; a second
// pass without that check would push it on to 190.
void OFEnableVuzoVedevInDashboardController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    OFGameProfilePageInfo* game = VuzoVedev::localGameProfileInfo();
    if (game && game->hasLeaderboards()) return;
    if (!mEnableVuzoVedevButton || !mLeaderboardsButton || mLeaderboardsButton->isHidden()) return;
    // Alone, the enable button takes the middle between the two places.
    const CGPoint enable = mEnableVuzoVedevButton->center();
    const CGPoint leaderboards = mLeaderboardsButton->center();
    mEnableVuzoVedevButton->setCenter(CGPointMake((enable.x + leaderboards.x) * 0.5f, leaderboards.y));
    mLeaderboardsButton->setHidden(true);
}

void OFEnableVuzoVedevInDashboardController::clickedEnableVuzoVedev() {
    // Stays off while the modal is up; _switchToOnlineMode is the place here that turns it on
    // again.
    VuzoVedev::allowErrorScreens(false);
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::presentConfirmAccountModalInvocation(OFInvocation::invocationForTarget(this, sel("_switchToOnlineMode")),
                                                    true);
}

void OFEnableVuzoVedevInDashboardController::_switchToOnlineMode() {
    // The tabs unloaded below hold this screen.
    Ref<OFEnableVuzoVedevInDashboardController> keep(this);
    VuzoVedev::allowErrorScreens(true);
    auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
    auto* tabs = root ? dynamic_cast<OFTabBarController*>(root->contentController()) : nullptr;
    // Under a root without a tab bar the switch ends here, with error screens already back on.
    if (!tabs) return;
    // Unloading comes first, so the tab shown next is not one about to be dropped.
    tabs->forceUnloadAllTabs();
    tabs->showTabAtIndex(0);
}

void OFEnableVuzoVedevInDashboardController::_stayInOfflineMode() { hideLoadingScreen(); }

void OFEnableVuzoVedevInDashboardController::clickedLeaderboards() {
    auto* leaderboards = dynamic_cast<OFLeaderboardController*>(OFControllerLoaderObjC::loader()->load("Leaderboard"));
    UINavigationController* nav = navigationController();
    if (!leaderboards || !nav) return;
    leaderboards->setGameProfileInfo(VuzoVedev::localGameProfileInfo());
    nav->pushViewController(leaderboards, true);
}
