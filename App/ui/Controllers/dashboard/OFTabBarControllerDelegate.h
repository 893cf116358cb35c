/*
 * Carries selection, load and unload events from a tab bar controller to its owner. The controller
 * stores a plain pointer, so the owner must outlive it or reset it.
 */
#pragma once
// What a tab bar controller tells its owner.
class OFTabBarController;
class OFTabBarItem;
class UIViewController;

class OFTabBarControllerDelegate {
public:
    virtual ~OFTabBarControllerDelegate() = default;

    virtual void tabBarControllerDidSelectViewController(OFTabBarController*, UIViewController*) = 0;
    virtual void tabBarControllerDidLoadViewController(OFTabBarController*, UIViewController*, OFTabBarItem*) = 0;
    // Optional.
    virtual void tabBarControllerWillUnloadViewController(OFTabBarController*, UIViewController*, OFTabBarItem*) {}
};
