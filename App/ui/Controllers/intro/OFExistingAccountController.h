#pragma once
// "ExistingAccount": the account found for this device ("Now Playing" the
// game, the name, the score, the picture), with a way on and a way to log in
// as someone else. "ExistingAccountMultiple" shows the device's accounts in
// the account widget instead and logs in as the one picked. The navigation
// bar slides away while the screen is up.
#include <string>

#include "Foundation/Ref.h"
#include "OFSelectUserWidgetDelegate.h"
#include "OFViewController.h"

class OFImageView;
class OFInvocation;
class OFSelectUserWidget;
class UIButton;
class UILabel;
class UINavigationController;

class OFExistingAccountController : public OFViewController, public OFSelectUserWidgetDelegate {
    NS_CLASS(OFExistingAccountController, OFViewController)

    static constexpr const char* kReloginFailedMessage =
        "VuzoVedev was unable to log you in at this time.  Some features will be unavailable until the next time "
        "you are online.";
    static constexpr double kBarAnimationDuration = 0.5;
    static constexpr float kBarRestingY = 4;

    // Slides the bar in (to y 4) or out (above the top) over 0.5 s; its
    // hidden flag is set at once. Shared by the intro flow's screens.
    static void customAnimateNavigationController(UINavigationController* nav, bool animateIn);

    ~OFExistingAccountController() override;

    UILabel* appNameLabel() const { return mAppNameLabel; }
    UILabel* usernameLabel() const { return mUsernameLabel; }
    UILabel* scoreLabel() const { return mScoreLabel; }
    OFImageView* profileImageView() const { return mProfileImageView; }
    OFSelectUserWidget* selectUserWidget() const { return mSelectUserWidget; }
    NSObject* selectUserWidgetObject() const;
    UIButton* editButton() const { return mEditButton; }
    OFInvocation* onCompletionInvocation() const { return mOnCompletionInvocation; }
    void setOnCompletionInvocation(OFInvocation* invocation);
    bool hasBeenDismissed() const { return mHasBeenDismissed; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void selectUserWidgetDidSelectUser(OFSelectUserWidget* widget, OFUser* user) override;
    void _edit();
    void _thisIsntMe();
    void _ok();
    void popBackToMe();
    void continueFlow();
    void dismiss();
    void onBootstrapFailure();

private:
    Ref<UILabel> mAppNameLabel;
    Ref<UILabel> mUsernameLabel;
    Ref<UILabel> mScoreLabel;
    Ref<OFImageView> mProfileImageView;
    Ref<OFSelectUserWidget> mSelectUserWidget;
    Ref<UIButton> mEditButton;
    Ref<OFInvocation> mOnCompletionInvocation;
    bool mHasBeenDismissed = false;
    bool mEditing = false;
};
