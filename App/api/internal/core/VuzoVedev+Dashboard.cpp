// The dashboard's state as the screens read it. The hub, its navigation
// controller and the top-level view belong to the dashboard's root; until it
// exists they answer what was set here.
#include "Foundation/NSArray.h"
#include "Foundation/Ref.h"
#include "OFClientCallRecord.h"
#include "OFImageDownload.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {
bool g_hubOpen = false;
Ref<UINavigationController> g_activeNavigationController;
Ref<UIView> g_topLevelView;
Ref<NSArray> g_lastLaunchedControllers;
}  // namespace

bool VuzoVedev::isInLandscapeMode() {
    if (isLargeScreen()) return true;
    const int orientation = getDashboardOrientation();
    return orientation == 3 || orientation == 4;
}

CGRect VuzoVedev::getDashboardBounds() {
    if (isLargeScreen()) return CGRectMake(3, 3, 640, 480);
    CGRect bounds = UIScreen::mainScreen()->bounds();
    if (isInLandscapeMode()) std::swap(bounds.size.width, bounds.size.height);
    return bounds;
}

bool VuzoVedev::isDashboardHubOpen() { return g_hubOpen; }
void VuzoVedev::setDashboardHubOpen(bool open) { g_hubOpen = open; }

UINavigationController* VuzoVedev::getActiveNavigationController() { return g_activeNavigationController.get(); }
void VuzoVedev::setActiveNavigationController(UINavigationController* controller) {
    g_activeNavigationController = controller;
}

UIView* VuzoVedev::getTopLevelView() {
    if (g_topLevelView) return g_topLevelView.get();
    return UIWindow::keyWindow();
}
void VuzoVedev::setTopLevelView(UIView* view) { g_topLevelView = view; }

OFRequestHandle* VuzoVedev::getImageFromUrl(const std::string& url, const NSClass* module, OFInvocation* onSuccess,
                                            OFInvocation* onFailure) {
    return OFImageDownload::start(url, module, onSuccess, onFailure);
}

void VuzoVedev::launchDashboardWithDelegate(NSObject* delegate, const std::string& tabControllerName,
                                            NSArray* controllers) {
    (void)delegate;
    std::vector<std::string> arguments{tabControllerName};
    if (controllers)
        for (NSObject* controller : *controllers) arguments.push_back(controller ? controller->className() : "nil");
    g_lastLaunchedControllers = controllers;
    OFClientCallRecord::record("launchDashboardWithDelegate:tabControllerName:andControllers:", std::move(arguments));
}

NSArray* VuzoVedev::lastLaunchedControllers() { return g_lastLaunchedControllers.get(); }
