/*
 * Stores a screen's name and where to show it; the screen is loaded only in respondToInput(), so a
 * response that is never used loads nothing.
 */
#include "OFInputResponsePushController.h"

#include "OFControllerLoaderObjC.h"
#include "UIKit/UINavigationController.h"

NS_IMPLEMENT_CLASS(OFInputResponsePushController, NSObject)

OFInputResponsePushController* OFInputResponsePushController::responseWithControllerName(
    const std::string& name, UINavigationController* navController, bool showAsModal) {
    return NSMakeAutoreleased<OFInputResponsePushController>([&](OFInputResponsePushController* r) {
        return r->initWithControllerName(name, navController, showAsModal);
    });
}

bool OFInputResponsePushController::initWithControllerName(const std::string& name,
                                                           UINavigationController* navController, bool showAsModal) {
    mControllerName = name;
    // A plain pointer, so the navigation controller has to outlive this response.
    mNavController = navController;
    mShowAsModal = showAsModal;
    return true;
}

void OFInputResponsePushController::respondToInput() {
    // The loader is asked at each response and the screen is not stored here, unlike in
    // OFInputResponseOpenDashboard.
    UIViewController* controller = OFControllerLoaderObjC::loader()->load(mControllerName);
    if (!controller || !mNavController) return;
    if (mShowAsModal) mNavController->presentModalViewController(controller, true);
    else mNavController->pushViewController(controller, true);
}
