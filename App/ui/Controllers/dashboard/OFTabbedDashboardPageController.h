#pragma once
// One page of the tabbed dashboard: a navigation stack of its own whose
// root is the tab's screen, made by the loader.
#include <string>

#include "OFNavigationController.h"

class OFTabbedDashboardPageController : public OFNavigationController {
    NS_CLASS(OFTabbedDashboardPageController, OFNavigationController)

    // Autoreleased; nullptr when the screen of that name does not load.
    static OFTabbedDashboardPageController* pageWithController(const std::string& name);
    static OFTabbedDashboardPageController* pageWithInstantiatedController(UIViewController* controller);

    // Whether the page's tab is not the selected one.
    bool isInHiddenTab() const { return mIsInHiddenTab; }
    void setIsInHiddenTab(bool hidden) { mIsInHiddenTab = hidden; }

private:
    bool mIsInHiddenTab = false;
};
