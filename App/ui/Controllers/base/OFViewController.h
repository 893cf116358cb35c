#pragma once
// The base of plain dashboard screens: the loading overlay through the
// navigation controller, the dashboard's one orientation, and the context
// of the stack the screen is in.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIViewController.h"

class OFUser;

class OFViewController : public UIViewController {
    NS_CLASS(OFViewController, UIViewController)

    ~OFViewController() override;

    virtual std::string getLoadingScreenText() { return "Downloading"; }
    // Not retained.
    NSObject* owningTabBarItem() const { return mOwningTabBarItem; }
    virtual void setOwningTabBarItem(NSObject* item) { mOwningTabBarItem = item; }

    // Through the navigation controller; nothing outside one.
    void showLoadingScreen();
    void hideLoadingScreen();
    // An overlay of the screen's own, over its view.
    void showLoadingScreenWithMessage(const std::string& text);
    UIViewController* loadingScreen() const { return mLoadingScreen; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    bool isCurrentlyInIntroFlow() const;
    // The player the stack is about, when the stack is a framed one.
    OFUser* getPageContextUser() const;
    void setBadgeValue(const std::string& value);

protected:
    // Screens of web navigation keep their overlay when they disappear.
    virtual bool isInWebNavigation() const { return false; }

private:
    Ref<UIViewController> mLoadingScreen;
    NSObject* mOwningTabBarItem = nullptr;
};
