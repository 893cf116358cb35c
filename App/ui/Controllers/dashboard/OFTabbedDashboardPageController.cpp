#include "OFTabbedDashboardPageController.h"

#include "OFControllerLoaderObjC.h"

NS_IMPLEMENT_CLASS(OFTabbedDashboardPageController, OFFramedNavigationController)

OFTabbedDashboardPageController* OFTabbedDashboardPageController::pageWithController(const std::string& name) {
    return pageWithInstantiatedController(OFControllerLoaderObjC::loader()->load(name));
}

OFTabbedDashboardPageController* OFTabbedDashboardPageController::pageWithInstantiatedController(
    UIViewController* controller) {
    // A tab whose screen does not load shows no page.
    if (!controller) return nullptr;
    return NSMakeAutoreleased<OFTabbedDashboardPageController>(
        [&](OFTabbedDashboardPageController* p) { return p->initWithRootViewController(controller); });
}

void OFTabbedDashboardPageController::_orderViewDepths() {
    OFFramedNavigationController::_orderViewDepths();
    UIViewController* screen = visibleViewController();
    UIBarButtonItem* right = screen ? screen->navigationItem()->rightBarButtonItem() : nullptr;
    UIView* custom = right ? right->customView() : nullptr;
    if (custom && custom->superview() == navigationBar()) navigationBar()->bringSubviewToFront(custom);
}
