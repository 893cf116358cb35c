/*
 * Makes the leaderboard screen if Game Center is present: init asks gameCenterPresent before the
 * base class, and the factory stores the category and delegate after init has succeeded.
 */
#include "GameKit/GKLeaderboardViewController.h"

#include "Foundation/NSClass.h"
#include "GameKit/GKLocalPlayer.h"

NS_IMPLEMENT_CLASS(GKLeaderboardViewController, UIViewController)

// Whether the class is linked in says nothing here: the stand-in decides.
bool GKLeaderboardViewController::gameCenterPresent() { return GKLocalPlayer::isGameCenterAvailable(); }

bool GKLeaderboardViewController::init() { return gameCenterPresent() && UIViewController::init(); }

GKLeaderboardViewController* GKLeaderboardViewController::controllerWithCategory(
    const std::string& category, GKLeaderboardViewControllerDelegate* delegate) {
    return NSMakeAutoreleased<GKLeaderboardViewController>([&](GKLeaderboardViewController* c) {
        // Giving up here leaves the caller with nullptr instead of a half-made screen.
        if (!c->init()) return false;
        c->category_ = category;
        c->delegate_ = delegate;
        return true;
    });
}
