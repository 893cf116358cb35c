/*
 * Stores what to open, then launches the dashboard with it when respondToInput() is called.
 */
#include "OFInputResponseOpenDashboard.h"

#include "Foundation/NSArray.h"
#include "OFControllerLoaderObjC.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFInputResponseOpenDashboard, NSObject)

bool OFInputResponseOpenDashboard::initWithTab(const std::string& tab, UIViewController* controller) {
    mStartingTab = tab;
    mStartingController = controller;
    return true;
}

bool OFInputResponseOpenDashboard::initWithTab(const std::string& tab, const std::string& controllerName) {
    mStartingTab = tab;
    mControllerName = controllerName;
    return true;
}

void OFInputResponseOpenDashboard::respondToInput() {
    // A screen already held wins over the name. One loaded here is kept, so a second response
    // passes the same screen again.
    if (!mControllerName.empty() && !mStartingController)
        mStartingController = OFControllerLoaderObjC::loader()->load(mControllerName);
    // With no screen the array is empty and only the tab is passed on.
    NSArray* controllers = mStartingController ? NSArray::arrayWithObject(mStartingController.get()) : NSArray::array();
    VuzoVedev::launchDashboardWithDelegate(nullptr, mStartingTab, controllers);
}
