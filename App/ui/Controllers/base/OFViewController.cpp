/*
 * Lets a screen reach its surroundings without knowing them: loading, intro state, player and
 * badge calls are passed to the navigation controller if it is an OFNavigationController, and
 * otherwise do nothing or give false or null, except that a badge can fall back to the tab item.
 * The message overlay is the screen's own, and hideLoadingScreen doesn't touch it.
 */
#include "OFViewController.h"

#include "OFLoadingController.h"
#include "OFNavigationController.h"
#include "OFTabBarItem.h"
#include "UIKit/UIScrollView.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFViewController, UIViewController)

OFViewController::~OFViewController() = default;

void OFViewController::showLoadingScreen() {
    if (auto* nav = dynamic_cast<OFNavigationController*>(navigationController())) nav->showLoadingIndicator();
}

void OFViewController::hideLoadingScreen() {
    if (auto* nav = dynamic_cast<OFNavigationController*>(navigationController())) nav->hideLoadingIndicator();
}

void OFViewController::showLoadingScreenWithMessage(const std::string& text) {
    // The old overlay leaves the view first, or the two would lie on top of each other.
    if (mLoadingScreen) {
        if (UIView* old = mLoadingScreen->viewIfLoaded()) old->removeFromSuperview();
    }
    mLoadingScreen = OFLoadingController::loadingControllerWithText(text);
    if (mLoadingScreen) view()->addSubview(mLoadingScreen->view());
}

void OFViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto* scroll = static_cast<UIScrollView*>(OFFindViewByClass(view(), UIScrollView::staticClass()));
    if (scroll) {
        CGSize size = OFSizeThatFitsTight(scroll);
        // Leaves 10 points of room below the lowest content when scrolled to the end.
        size.height += 10;
        scroll->setContentSize(size);
    }
}

void OFViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // The overlay belongs to the stack, so it would otherwise stay over the next screen.
    if (!isInWebNavigation()) hideLoadingScreen();
}

bool OFViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == VuzoVedev::getDashboardOrientation();
}

bool OFViewController::isCurrentlyInIntroFlow() const {
    auto* nav = dynamic_cast<OFNavigationController*>(navigationController());
    return nav && nav->isActiveIntroFlow();
}

OFUser* OFViewController::getPageContextUser() const {
    auto* nav = dynamic_cast<OFNavigationController*>(navigationController());
    return nav ? nav->currentUser() : nullptr;
}

void OFViewController::setBadgeValue(const std::string& value) {
    // The stack comes first; the tab item gets the value only without one.
    if (auto* nav = dynamic_cast<OFNavigationController*>(navigationController())) nav->setBadgeValue(value);
    else if (auto* tab = dynamic_cast<OFTabBarItem*>(mOwningTabBarItem)) tab->setBadgeValue(value);
}
