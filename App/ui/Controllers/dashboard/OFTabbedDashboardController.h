#pragma once
// The dashboard's top level: a strip for the news ticker along the top and
// one page per tab above a segment-style bar along the bottom. The tabs come
// from "TabBar.plist": the web-UI cache's copy when it is valid, else the
// client bundle's.
#include <functional>
#include <string>

#include "OFTabBarController.h"
#include "OFTabBarControllerDelegate.h"
#include "OFTickerProxy.h"
#include "OFTickerView.h"

class NSDictionary;

class OFTabbedDashboardController : public OFTabBarController,
                                    public OFTabBarControllerDelegate,
                                    public OFTickerProxyRecipient,
                                    public OFTickerViewDelegate {
    NS_CLASS(OFTabbedDashboardController, OFTabBarController)

    static constexpr float kTickerHeight = 24.0f;
    static constexpr float kBarHeight = 36.0f;
    static constexpr const char* kCachedTabFile = "tabbar/TabBar.plist";

    // "%@" in a tab image name: "IPad", "Landscape" or "Portrait".
    static std::string layoutVariant();
    static std::string expandImageName(const std::string& name, const std::string& variant);

    bool init() override;
    ~OFTabbedDashboardController() override;

    void loadView() override;
    void viewDidLoad() override;
    OFTabBar* createTabBar() override;

    UIView* hostView() const { return hostView_.get(); }
    OFTickerView* tickerView() const { return tickerView_.get(); }

    void newTickerMessage(const std::string& message) override;
    void textFinishedScrolling() override;
    bool respondsToXPressed() const override { return true; }
    // Closes the dashboard only while it is visible.
    void onXPressed() override;
    const std::string& defaultTab() const { return defaultTabName_; }
    const std::string& offlineTab() const { return offlineTabName_; }

    static void setOnlineMode(OFTabbedDashboardController* controller);
    static void setOfflineMode(OFTabbedDashboardController* controller);

    // The bar's pages are framed stacks of the tabs' screens.
    bool implementsLoadViewController() const override { return true; }
    UIViewController* tabBarLoadViewController(OFTabBar* bar, const std::string& name, OFTabBarItem* tab) override;
    void tabBarControllerDidSelectViewController(OFTabBarController* c, UIViewController* selected) override;
    void tabBarControllerDidLoadViewController(OFTabBarController*, UIViewController*, OFTabBarItem*) override {}

private:
    void _addAllViewControllers();
    NSDictionary* readTabFile() const;

    Ref<UIView> hostView_;
    Ref<OFTickerView> tickerView_;
    std::string defaultTabName_;
    std::string offlineTabName_;
};
