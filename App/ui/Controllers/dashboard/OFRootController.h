#pragma once
// The one controller the dashboard puts over the game: it moves its content
// in and reveals it away, fades an overlay over the game behind it, and on
// the large screen adds a shadow, shows modals inside the content and moves
// the content out of the keyboard's way.
#include <string>

#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimationDelegate.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIViewController.h"

class NSNotification;

class OFRootController : public UIViewController, public CAAnimationDelegate {
    NS_CLASS(OFRootController, UIViewController)

    static constexpr double kTransitionDuration = 0.5;
    static constexpr float kLandscapeKeyboardLift = 30.0f;
    static constexpr float kPortraitCenterY = 491.0f;
    static constexpr float kLandscapeCenterY = 373.0f;

    ~OFRootController() override;

    UIView* containerView() const { return containerView_.get(); }
    void setContainerView(UIView* v) { containerView_ = v; }
    UIView* bgOverlay() const { return bgOverlay_.get(); }
    void setBgOverlay(UIView* v) { bgOverlay_ = v; }
    UIImageView* bgDropShadow() const { return bgDropShadow_.get(); }
    UIViewController* contentController() const { return contentController_.get(); }
    UIViewController* nonFullscreenModalController() const { return nonFullscreenModal_.get(); }
    const std::string& transitionIn() const { return transitionIn_; }
    void setTransitionIn(const std::string& s) { transitionIn_ = s; }
    const std::string& transitionOut() const { return transitionOut_; }
    void setTransitionOut(const std::string& s) { transitionOut_ = s; }
    bool keyboardShowing() const { return keyboardShowing_; }

    void showController(UIViewController* controller);
    void hideController();
    void cleanupSubviews();

    void presentNonFullScreenModalViewController(UIViewController* controller, bool animated);
    void dismissNonFullScreenModalViewControllerAnimated(bool animated);
    void presentModalViewController(UIViewController* controller, bool animated) override;
    void dismissModalViewControllerAnimated(bool animated) override;
    // The modal shown inside the content while there is one.
    UIViewController* modalViewController() const override;

    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;
    // Made in code when no layout file gives them: a container over the
    // dashboard's bounds and a dark overlay over the whole screen.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void animationDidStop(CAAnimation* animation, bool finished) override;

    void _keyboardWillShow(NSNotification* note);
    void _keyboardWillHide(NSNotification* note);
    void _dashboardWillRotate(NSNotification* note);
    void _adjustForKeyboard(int orientation);
    void _adjustController(UIViewController* controller, bool compensate);

private:
    void addTransition(CALayer* layer, const char* type, const std::string& subtype, bool delegateToSelf);
    void modalDismissDidEnd();
    void releaseModal(UIViewController* modal);
    void holdMoveInThroughFirstFrame();

    Ref<UIView> containerView_;
    Ref<UIView> bgOverlay_;
    Ref<UIImageView> bgDropShadow_;
    Ref<UIViewController> contentController_;
    Ref<UIViewController> nonFullscreenModal_;
    std::string transitionIn_;
    std::string transitionOut_;
    bool keyboardShowing_ = false;
    bool observing_ = false;
};
