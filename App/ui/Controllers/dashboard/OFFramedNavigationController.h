#pragma once
// A navigation stack whose screens sit in a common frame: the bar at the
// top, a banner strip under it about the player or game the screen concerns,
// a bordered content frame holding the screen, and for some screens a view
// of their own along the bottom. For every pushed screen the stack keeps the
// context it was opened in (player, compared player, game) and its banner,
// works out which parts the screen wants, and slides parts out, then in,
// when an animated change of screens needs it.
//
// What screens may answer, by selector (defaults in brackets):
// "shouldAlwaysShowNavBar" [NO], "framedNavigationControllerShouldApplyFrame:"
// [YES], "profileUsersChanged:comparedToUser:", "setOnlineStatus:",
// "setOwningTabBarItem:". Protocols: OFBannerProvider, OFCustomBottomView,
// OFKeyboardAdjustment.
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "OFBannerFrame.h"
#include "OFFramedContentWrapperViewDelegate.h"
#include "OFFramedControllerInfo.h"
#include "OFFramedNavigationControllerVisibilityFlags.h"
#include "OFFramedNavigationFrameInfo.h"
#include "OFNavigationController.h"
#include "UIKit/UIGeometry.h"

class NSArray;
class NSNotification;
class OFContentFrameView;
class OFGameProfilePageInfo;
class OFBannerCell;
class OFUser;

class OFFramedNavigationController : public OFNavigationController, public OFFramedContentWrapperViewDelegate {
    NS_CLASS(OFFramedNavigationController, OFNavigationController)

    static constexpr double kSlideDuration = 0.325;
    static constexpr double kNavBarAdjustmentDuration = 0.22;
    static constexpr float kBannerHeight = 58.0f;
    static constexpr float kLargeBannerHeight = 78.0f;
    static constexpr float kBannerOverlap = 9.0f;

    bool init() override;
    // The root goes through the push below, so that it gets its context.
    bool initWithRootViewController(UIViewController* root);
    ~OFFramedNavigationController() override;

    // --- pushing and popping ---------------------------------------------------
    // In the top screen's context (the local user when it has none).
    void pushViewController(UIViewController* controller, bool animated) override;
    void pushViewController(UIViewController* controller, bool animated, OFUser* inContextOfUser);
    void pushViewControllerComparedTo(UIViewController* controller, bool animated, OFUser* comparedTo);
    UIViewController* popViewControllerAnimated(bool animated) override;
    NSArray* popToViewController(UIViewController* controller, bool animated) override;
    NSArray* popToRootViewControllerAnimated(bool animated) override;

    // --- context ------------------------------------------------------------
    OFUser* currentUser() const override;
    OFUser* comparisonUser() const;
    void changeUserContext(OFUser* user);
    OFGameProfilePageInfo* currentGameContext() const;
    void changeGameContext(OFGameProfilePageInfo* game);
    void pickerFinishedWithSelectedUser(OFUser* user);
    void compareButtonPressed() {}
    const std::vector<Ref<OFFramedControllerInfo>>& controllerInfos() const { return controllerInfos_; }

    // --- banner and layout ---------------------------------------------------
    void refreshBanner();
    void refreshProfile();
    OFBannerCell* loadBannerFromController(UIViewController* controller);
    void refreshBottomView();
    float bottomPadding() const;
    void adjustForKeyboard(bool shown, float height);
    // The screen's wish: kept, and the bar follows when the parts are next decided.
    void setNavigationBarHidden(bool hidden, bool animated) override;
    using OFNavigationController::setNavigationBarHidden;
    void setOnlineStatus(bool online);
    void setOwningTabBarItem(NSObject* item);
    NSObject* owningTabBarItem() const { return owningTabBarItem_; }
    // A screen's badge for its tab reaches the tab that owns the stack.
    void setBadgeValue(const std::string& value) override;
    bool shouldHandleFullscreenFrame() const { return shouldHandleFullscreenFrame_; }
    void setShouldHandleFullscreenFrame(bool handle);
    void fullscreenFrameOn();
    void fullscreenFrameOff();
    void showLoadingIndicator() override;
    bool frameWasSet(OFFramedContentWrapperView* wrapper) override;

    UIView* frameView() const { return frameView_.get(); }
    OFBannerFrame* bannerView() const { return bannerView_.get(); }
    UIView* customBottomView() const { return customBottomView_.get(); }
    bool isOwnAccessoryView(UIView* view) const override { return view && view == customBottomView_.get(); }
    OFFramedNavigationControllerVisibilityFlags visibilityShould() const { return visibilityShould_; }
    OFFramedNavigationControllerVisibilityFlags visibilityDoes() const { return visibilityDoes_; }
    bool isKeyboardShown() const { return isKeyboardShown_; }
    float keyboardHeight() const { return keyboardHeight_; }
    bool fullscreenFrame() const { return fullscreenFrame_; }

    // --- overrides of the stack -----------------------------------------------
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void navigationControllerWillShowViewController(UINavigationController*, UIViewController*, bool animated) override;
    void navigationControllerDidShowViewController(UINavigationController*, UIViewController* shown,
                                                   bool animated) override;

    // --- the steps subclasses and the root controller use ------------------------
    void _pushViewController(UIViewController* controller, bool animated, OFUser* user, OFUser* comparedTo);
    virtual OFFramedNavigationControllerVisibilityFlags _visibilityFlagsForController(UIViewController* controller);
    void _decideViewsForController(UIViewController* controller);
    void _positionViewsForController(UIViewController* controller, bool animated);
    bool _slideStuffOutForVC(UIViewController* controller);
    bool _slideStuffInForVC(UIViewController* controller);
    void _postSlideOut(UIViewController* controller);
    void _postSlideIn(UIViewController* controller) { (void)controller; }
    void animationDidStop(const std::string& animationID, bool finished, NSObject* context);
    void _repositionViews();
    void _repositionContent();
    UIEdgeInsets _calculateInsetsFor(UIViewController* controller);
    void _safeSetContentInsets(UIViewController* controller);
    void _getRectsForFrameInfo(OFFramedNavigationFrameInfo& info) const;
    void _makeNavBarCoherent();
    void _changeUserTo(OFUser* user, OFUser* comparedTo, bool notifyController);
    void _userChanged(NSNotification* notification);
    OFBannerCell* _getCurrentBannerCell() const;
    void _currentBannerDidAppear();
    void _currentBannerDidDisappear();
    OFBannerCell* _getBannerCellForViewController(UIViewController* controller) const;
    OFBannerCell* _getBannerCellForBannerView(UIView* view) const;

private:
    void sharedInit();
    // Wraps the screen's view in the frame unless it refuses it; answers whether it is framed.
    bool wrapIfFramed(UIViewController* controller);
    OFFramedControllerInfo* topInfo() const;
    OFFramedNavigationFrameInfo currentFrameInfo(OFFramedNavigationControllerVisibilityFlags flags);

    Ref<UIView> frameView_;
    Ref<OFBannerFrame> bannerView_;
    NSObject* owningTabBarItem_ = nullptr;
    Ref<UIView> customBottomView_;
    OFFramedNavigationControllerVisibilityFlags visibilityShould_;
    OFFramedNavigationControllerVisibilityFlags visibilityDoes_;
    bool viewControllerSpecificallyWantsTheNavBarHidden_ = false;
    bool isKeyboardShown_ = false;
    float keyboardHeight_ = 0;
    std::vector<Ref<OFFramedControllerInfo>> controllerInfos_;
    bool isPushingOrPopping_ = false;
    bool fullscreenFrame_ = true;
    bool shouldHandleFullscreenFrame_ = false;
    bool sharedInitDone_ = false;
};
