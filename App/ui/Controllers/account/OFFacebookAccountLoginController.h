#pragma once
// Logs in with the Facebook account that secures a VuzoVedev account, or
// links Facebook to the logged-in account. The form submits itself once the
// player is in; with posting permission wanted, the granted permission is
// stored by a second submission, made only after the first has finished, and
// the flow completes with it.
#include "OFFacebookAccountController.h"

class UILabel;

class OFFacebookAccountLoginController : public OFFacebookAccountController {
    NS_CLASS(OFFacebookAccountLoginController, OFFacebookAccountController)

    ~OFFacebookAccountLoginController() override;

    UIViewController* controllerToPopTo() const { return mControllerToPopTo; }
    void setControllerToPopTo(UIViewController* controller) { mControllerToPopTo = controller; }
    UILabel* findFriendsLabel() const { return mFindFriendsLabel; }
    bool initialFormHasBeenSubmitted() const { return mInitialFormHasBeenSubmitted; }

    bool isComplete() override;
    UIViewController* controllerToPushOnCompletion() override;
    UIViewController* getControllerToPopTo() override;
    void onFormSubmitted(NSObject* resources) override;
    void viewWillAppear(bool animated) override;

    void _sessionDidLogin(OFFBSession* session, uint64_t uid) override;
    void dialogDidSucceed(OFTFBDialog* dialog) override;
    void dialogDidCancel(OFTFBDialog* dialog) override;

private:
    Ref<UIViewController> mControllerToPopTo;
    Ref<UILabel> mFindFriendsLabel;
    // The permission granted while the first submission still ran.
    Ref<OFTFBDialog> mSuccessfulExtendedCredentialsDialog;
    bool mInitialFormHasBeenSubmitted = false;
};
