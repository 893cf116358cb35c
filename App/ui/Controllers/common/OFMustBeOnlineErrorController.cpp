/*
 * Watches reachability while on screen and pops itself off the navigation stack once the status is
 * anything but not reachable. mObserving records whether the observer is registered, so adding and
 * removing stay paired across appearing, disappearing, a status change and destruction.
 */
#include "OFMustBeOnlineErrorController.h"

#include "UIKit/UINavigationController.h"

NS_IMPLEMENT_CLASS(OFMustBeOnlineErrorController, OFDeadEndErrorController)

OFMustBeOnlineErrorController::~OFMustBeOnlineErrorController() {
    if (mObserving) OFReachability::removeObserver(this);
}

void OFMustBeOnlineErrorController::viewWillAppear(bool animated) {
    OFDeadEndErrorController::viewWillAppear(animated);
    if (!mObserving) {
        OFReachability::addObserver(this);
        mObserving = true;
    }
    setTitle("You're Offline");
    navigationItem()->setHidesBackButton(true);
}

void OFMustBeOnlineErrorController::viewWillDisappear(bool animated) {
    OFDeadEndErrorController::viewWillDisappear(animated);
    if (mObserving) {
        OFReachability::removeObserver(this);
        mObserving = false;
    }
}

void OFMustBeOnlineErrorController::reachabilityChangedFrom(int, int newStatus) {
    if (newStatus == OFReachabilityNotReachable) return;
    // Once back online the screen has done its work; it only leaves once.
    if (mObserving) {
        OFReachability::removeObserver(this);
        mObserving = false;
    }
    UINavigationController* nav = navigationController();
    // Only this screen may be popped: with another one on top, the call would take that one away
    // instead.
    if (nav && nav->topViewController() == this) nav->popViewControllerAnimated(true);
}
