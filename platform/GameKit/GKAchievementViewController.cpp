/*
 * Builds the achievements screen only when GKLeaderboardViewController says Game Center is
 * present.
 */
#include "GameKit/GKAchievementViewController.h"

#include "GameKit/GKLeaderboardViewController.h"

NS_IMPLEMENT_CLASS(GKAchievementViewController, UIViewController)

bool GKAchievementViewController::init() {
    // The presence test comes first, so the base class isn't initialised when it fails.
    return GKLeaderboardViewController::gameCenterPresent() && UIViewController::init();
}

GKAchievementViewController* GKAchievementViewController::controllerWithDelegate(
    GKAchievementViewControllerDelegate* delegate) {
    return NSMakeAutoreleased<GKAchievementViewController>([&](GKAchievementViewController* c) {
        // Returning false makes the creation fail before a delegate is set.
        if (!c->init()) return false;
        c->delegate_ = delegate;
        return true;
    });
}
