#include "GameKit/GKLeaderboardViewController.h"

#include "Foundation/NSClass.h"

NS_IMPLEMENT_CLASS(GKLeaderboardViewController, UIViewController)

bool GKLeaderboardViewController::gameCenterPresent() { return NSClassFromString("GKLocalPlayer") != nullptr; }

bool GKLeaderboardViewController::init() { return gameCenterPresent() && UIViewController::init(); }

GKLeaderboardViewController* GKLeaderboardViewController::controllerWithCategory(
    const std::string& category, GKLeaderboardViewControllerDelegate* delegate) {
    return NSMakeAutoreleased<GKLeaderboardViewController>([&](GKLeaderboardViewController* c) {
        if (!c->init()) return false;
        c->category_ = category;
        c->delegate_ = delegate;
        return true;
    });
}
