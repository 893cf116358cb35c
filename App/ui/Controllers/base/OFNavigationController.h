#pragma once
// Every navigation stack of the dashboard: the black bar over its own
// background image, the dashboard background behind all screens, the
// loading overlay, and the tab bar that slides away while a screen with its
// own bottom view (OFCustomBottomView) shows.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "OFLoadingController.h"
#include "UIKit/UINavigationController.h"

class OFUser;

class OFNavigationController : public UINavigationController, public UINavigationControllerDelegate {
    NS_CLASS(OFNavigationController, UINavigationController)

    static constexpr double kTabBarSlideDuration = 0.325;

    ~OFNavigationController() override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    UIViewController* popViewControllerAnimated(bool animated) override;

    void addBackgroundAndOverlayImage(UIImage* image);
    void hideBackground();
    UIView* navBarBackgroundView() const { return mNavBarBackgroundView; }
    UIView* backgroundView() const { return mBackgroundView; }

    void navigationControllerWillShowViewController(UINavigationController*, UIViewController*, bool animated) override;
    void navigationControllerDidShowViewController(UINavigationController*, UIViewController* shown,
                                                   bool animated) override;
    virtual void _orderViewDepths();

    virtual void showLoadingIndicator();
    void hideLoadingIndicator();
    OFLoadingController* loadingController() const { return mLoadingController; }

    // The slide of the tab bar for a shown controller (see the header note).
    void slideTabBarInController(UIViewController* controller, bool down, bool animated);

    static void addCloseButtonToViewController(UIViewController* controller, NSObject* target, SEL action);
    static void addCloseButtonToViewController(UIViewController* controller, NSObject* target, SEL action,
                                               bool leftSide, int systemItem);
    // A bold green title, one line, truncated in the middle.
    void addTitleLabelToViewController(UIViewController* controller);

    bool isInHiddenTab() const { return mInHiddenTab; }
    void setIsInHiddenTab(bool hidden) { mInHiddenTab = hidden; }
    UIView* loadingViewParent() const { return mLoadingViewParent; }
    void setLoadingViewParent(UIView* parent) { mLoadingViewParent = parent; }
    bool isTabBarHidden() const { return mIsTabBarHidden; }

    float _getNavigationBarOffset();
    float _getStatusBarOffset();

    // --- what framed stacks and the tabbed dashboard refine -------------------
    // The player the stack is about (framed stacks only).
    virtual OFUser* currentUser() const { return nullptr; }
    // Whether this stack is the one the active intro container wraps.
    virtual bool isActiveIntroFlow() const;
    virtual void setBadgeValue(const std::string& value) { mBadgeValue = value; }
    // A view the stack itself placed beside its own view in the tab bar's
    // container (a framed stack's bottom view): the tab bar's slide leaves it
    // to the stack, which frames it from its own edges.
    virtual bool isOwnAccessoryView(UIView*) const { return false; }
    const std::string& badgeValue() const { return mBadgeValue; }

    // The classes of the tab bar and its container (found by name, so that
    // stacks work before and without the tabbed dashboard).
    static void setTabBarClassNames(const std::string& container, const std::string& bar);

private:
    bool mInHiddenTab = false;
    bool mIsTabBarHidden = false;
    bool mWasTabBarHidden = false;
    Ref<UIView> mNavBarBackgroundView;
    Ref<UIView> mLoadingViewParent;
    Ref<OFLoadingController> mLoadingController;
    Ref<UIView> mBackgroundView;
    std::string mBadgeValue;
};
