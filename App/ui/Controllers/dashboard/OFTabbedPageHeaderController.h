#pragma once
// The row of page tabs above a list ("TabbedPageHeader"): a segmented tab
// bar without screens whose segments call back the list that made it.
#include <map>
#include <string>

#include "Foundation/Ref.h"
#include "OFTabBarDelegate.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UIViewController.h"

class OFTabBar;

class OFTabbedPageHeaderController : public UIViewController,
                                     public OFTableControllerHeader,
                                     public OFTabBarDelegate {
    NS_CLASS(OFTabbedPageHeaderController, UIViewController)

    ~OFTabbedPageHeaderController() override;
    // Without a layout file: a header of its own with a segmented bar.
    void loadView() override;
    void viewDidLoad() override;

    // The first tab added starts selected without its callback being sent.
    // A later tab of the same name replaces the callback.
    void addTab(const std::string& name, const std::string& selectedSelectorName);
    // Selects without sending the callback; an unknown name changes nothing.
    void showTab(const std::string& name);
    void setBadgeValue(int value, const std::string& tabName);

    void resizeView(UIView* view) override;
    void tabBarDidSelectTabNamed(OFTabBar* bar, const std::string& name) override;

    // Not retained: normally the list that made the header.
    NSObject* callbackTarget() const { return mCallbackTarget; }
    void setCallbackTarget(NSObject* target) { mCallbackTarget = target; }
    OFTabBar* tabBar() const { return mTabBar.get(); }
    void setTabBar(OFTabBar* bar);
    // The selector name stored for a tab, empty when none.
    std::string callbackFor(const std::string& tabName) const;

private:
    std::map<std::string, std::string> mTabCallbacks;
    Ref<OFTabBar> mTabBar;
    NSObject* mCallbackTarget = nullptr;
};
