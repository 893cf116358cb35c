#pragma once
// A screen made of a tab bar along the bottom of a container and the
// screens of its tabs above it. It relays the bar's events to its delegate
// and gives up inactive tabs' screens on a memory warning.
#include <string>

#include "Foundation/Ref.h"
#include "OFTabBarDelegate.h"
#include "OFTabBar.h"
#include "OFTabBarContainer.h"
#include "UIKit/UIViewController.h"

class OFTabBar;
class OFTabBarContainer;
class OFTabBarControllerDelegate;
class OFTabBarItem;
class UIImage;

class OFTabBarController : public UIViewController, public OFTabBarDelegate {
    NS_CLASS(OFTabBarController, UIViewController)

    static float tabBarHeight() { return 49.0f; }
    // A tab picture: nil stays nil, "cache:<path>" is read from the web-UI
    // cache root (never outside it), anything else from the bundle.
    static UIImage* OFTabImageNamed(const std::string& name);
    // Where "cache:" names are read from: the web-UI cache's root; empty
    // while the cache service has not started.
    static std::string cacheRootPath();

    // The dashboard's bounds.
    bool init() override;
    bool initWithFrame(CGRect frame);
    bool initWithCoder(NSCoder* coder) override;
    ~OFTabBarController() override;

    void loadView() override;
    // The bar, placed at the container's foot; subclasses dress their own.
    virtual OFTabBar* createTabBar();

    void addViewController(const std::string& controllerName, const std::string& name, const std::string& activeImage,
                           const std::string& inactiveImage, const std::string& disabledImage);
    // Badge: a fixed text (set when not empty), or the name of a badge source.
    void addViewController(const std::string& controllerName, const std::string& disabledControllerName,
                           const std::string& name, const std::string& activeImage, const std::string& inactiveImage,
                           const std::string& disabledImage, const std::string& badgeValue,
                           const std::string& badgeSelector);

    OFTabBar* tabBar() const { return mTabBar.get(); }
    OFTabBarContainer* containerView() const { return mContainerView.get(); }
    OFTabBarControllerDelegate* delegate() const { return mDelegate; }
    void setDelegate(OFTabBarControllerDelegate* d) { mDelegate = d; }

    void showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot = false);
    void showTabNamed(const std::string& name, bool showAtRoot = false);
    void showTabAtIndex(int index, bool showAtRoot = false);

    void enableAllTabs();
    void disableInactiveTabs();
    void disableTabAtIndex(int index);
    void disableTabNamed(const std::string& name);
    void disableTabViewControllerNamed(const std::string& controllerName);
    void unloadAllInactiveTabs();
    void forceUnloadAllTabs();
    void unloadTabBarItemNamed(const std::string& controllerName);

    // As the bar's delegate.
    void tabBarDidSelectViewController(OFTabBar* bar, UIViewController* controller) override;
    void tabBarDidLoadViewController(OFTabBar* bar, UIViewController* controller, OFTabBarItem* tab) override;
    void tabBarWillUnloadViewController(OFTabBar* bar, UIViewController* controller, OFTabBarItem* tab) override;

private:
    void _commonInit();
    void memoryWarning();

    Ref<OFTabBar> mTabBar;
    Ref<OFTabBarContainer> mContainerView;
    OFTabBarControllerDelegate* mDelegate = nullptr;
};
