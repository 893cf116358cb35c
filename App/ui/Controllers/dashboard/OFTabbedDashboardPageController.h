#pragma once
// One page of the tabbed dashboard: a framed navigation stack of its own
// whose root is the tab's screen, made by the loader.
#include <string>

#include "OFFramedNavigationController.h"

class OFTabbedDashboardPageController : public OFFramedNavigationController {
    NS_CLASS(OFTabbedDashboardPageController, OFFramedNavigationController)

    // Autoreleased; nullptr when the screen of that name does not load.
    static OFTabbedDashboardPageController* pageWithController(const std::string& name);
    static OFTabbedDashboardPageController* pageWithInstantiatedController(UIViewController* controller);

    // Whether the page's tab is not the selected one.
    bool isInHiddenTab() const { return mIsInHiddenTab; }
    void setIsInHiddenTab(bool hidden) { mIsInHiddenTab = hidden; }

    // The screen's own button on the right stays above the bar's background.
    void _orderViewDepths() override;

private:
    bool mIsInHiddenTab = false;
};
