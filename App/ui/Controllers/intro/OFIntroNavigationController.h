#pragma once
// The container of the intro flow over the game: it wraps one navigation
// controller (its bar hidden) inset by 6 inside a content frame, hosts the
// wrapped stacks' loading overlay below that frame, and follows the
// full-screen-frame notifications, which the flow's screens post as they
// appear. At most one is active: from its initialiser to its end.
#include "Foundation/Ref.h"
#include "OFViewController.h"

class OFContentFrameView;
class UINavigationController;

class OFIntroNavigationController : public OFViewController {
    NS_CLASS(OFIntroNavigationController, OFViewController)

    static constexpr float kWrappedInset = 6;
    static constexpr float kLargeScreenLoadingShortening = 10;

    // The active container, or nullptr.
    static OFIntroNavigationController* activeIntroNavigationController();

    bool initWithNavigationController(UINavigationController* controller);
    ~OFIntroNavigationController() override;

    UINavigationController* navController() const { return mNavController; }
    OFContentFrameView* contentFrameView() const { return mContentFrameView; }
    UIView* loadingView() const { return mLoadingView; }
    bool fullscreenFrame() const { return mFullscreenFrame; }

    void fullscreenFrameOn() { setFullscreenFrame(true); }
    void fullscreenFrameOff() { setFullscreenFrame(false); }
    void setFullscreenFrame(bool fullscreen) { setFullscreenFrame(fullscreen, true); }
    void setFullscreenFrame(bool fullscreen, bool animated);
    // 0 with the full-screen frame and on the large screen, whose panel the
    // frame goes all round; else 40 in landscape and 50 in portrait.
    float bottomPadding() const;

    // The wrapped stacks' loading overlay, just below the content frame.
    void displayLoadingView(UIView* view);
    void removeLoadingView();
    // For the web variant of the flow: its page goes on as approved. A plain
    // navigation controller has nothing to reload.
    void setApproved();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    Ref<UINavigationController> mNavController;
    Ref<OFContentFrameView> mContentFrameView;
    Ref<UIView> mLoadingView;
    bool mFullscreenFrame = false;
};
