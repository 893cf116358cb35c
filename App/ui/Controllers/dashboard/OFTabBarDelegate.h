#pragma once
// What a tab bar tells its owner. Every call is optional: the defaults do
// nothing. Only the load hook changes behaviour, so a delegate that makes
// its tabs' screens itself says so through implementsLoadViewController.
#include <string>

class OFTabBar;
class OFTabBarItem;
class UIViewController;

class OFTabBarDelegate {
public:
    virtual ~OFTabBarDelegate() = default;

    virtual void tabBarDidSelectTabItem(OFTabBar*, OFTabBarItem*) {}
    virtual void tabBarDidSelectTabNamed(OFTabBar*, const std::string&) {}
    virtual void tabBarDidSelectTabAtIndex(OFTabBar*, int) {}
    virtual void tabBarDidDisableTabItem(OFTabBar*, OFTabBarItem*) {}
    virtual void tabBarDidDisableTabNamed(OFTabBar*, const std::string&) {}
    virtual void tabBarDidDisableTabAtIndex(OFTabBar*, int) {}
    // Answers the screen to install for the controller name (not retained).
    virtual bool implementsLoadViewController() const { return false; }
    virtual UIViewController* tabBarLoadViewController(OFTabBar*, const std::string&, OFTabBarItem*) {
        return nullptr;
    }
    virtual void tabBarDidLoadViewController(OFTabBar*, UIViewController*, OFTabBarItem*) {}
    virtual void tabBarWillUnloadViewController(OFTabBar*, UIViewController*, OFTabBarItem*) {}
    virtual void tabBarDidSelectViewController(OFTabBar*, UIViewController*) {}
};
