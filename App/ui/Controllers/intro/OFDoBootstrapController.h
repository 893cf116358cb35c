#pragma once
// "DoBootstrap": finds the accounts of this device and logs the player in as
// the one found (a picker for several, a new account for none), then hands
// the flow on to the account screen that fits; offline or on a failed login
// it stays with an error text and a button that closes the flow.
#include <string>

#include "Foundation/Ref.h"
#include "OFViewController.h"

class OFInvocation;
class UIActivityIndicatorView;
class UIButton;
class UILabel;

class OFDoBootstrapController : public OFViewController {
    NS_CLASS(OFDoBootstrapController, OFViewController)

    static constexpr const char* kOfflineMessage =
        "You're offline! VuzoVedev needs to connect to the internet one time to look up or create your account. "
        "Please connect to the internet and restart this application to enable VuzoVedev.";
    static constexpr const char* kFailureMessage =
        "VuzoVedev failed to initialize. Restarting this application while connected to the internet, or "
        "reinstalling it, may fix this error.";
    // The failure text with the sentence naming the deployment's support
    // address ("support-email" in the client's settings), when it has one.
    static std::string failureMessage();

    ~OFDoBootstrapController() override;

    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* messageLabel() const { return mMessageLabel; }
    UIActivityIndicatorView* activityIndicator() const { return mActivityIndicator; }
    UIButton* skipButton() const { return mSkipButton; }
    OFInvocation* onCompletionInvocation() const { return mOnCompletionInvocation; }
    void setOnCompletionInvocation(OFInvocation* invocation);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The device's accounts have come (an OFPaginatedSeries of OFUser).
    void onUsersFound(NSObject* series);
    void onBootstrapSuccess();
    void onBootstrapFailure();
    // Closes the flow and runs the completion.
    void _skip();

private:
    void showMessage(const std::string& text);
    void pushAccountScreen(UIViewController* screen, bool animated);

    Ref<UILabel> mTitleLabel;
    Ref<UILabel> mMessageLabel;
    Ref<UIActivityIndicatorView> mActivityIndicator;
    Ref<UIButton> mSkipButton;
    Ref<OFInvocation> mOnCompletionInvocation;
    // The search or bootstrap under way answers once.
    bool mLookingUp = false;
    bool mSkipped = false;
};
