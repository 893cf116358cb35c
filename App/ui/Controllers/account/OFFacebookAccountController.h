#pragma once
// The base of the screens that log in with Facebook or link it to the
// account: opens the Connect login dialog, keeps the Facebook user id and
// session once the player is in, asks for posting permission when wanted,
// and submits the form that hands the credential to the server. Links the
// dialog meets leave for the system browser only when the player agrees.
#include <cstdint>
#include <string>

#include "Foundation/Ref.h"
#include "OFAccountSetupBaseController.h"
#include "OFFBDialog.h"
#include "OFFBDialogDelegate.h"
#include "OFFBPermissionDialog.h"
#include "OFFBSession.h"
#include "OFFBSessionDelegate.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIImageView.h"

class OFFacebookAccountController : public OFAccountSetupBaseController,
                                    public OFFBSessionDelegate,
                                    public OFFBDialogDelegate,
                                    public UIAlertViewDelegate {
    NS_CLASS(OFFacebookAccountController, OFAccountSetupBaseController)

    ~OFFacebookAccountController() override;

    bool getPostingPermission() const { return mGetPostingPermission; }
    void setGetPostingPermission(bool wanted) { mGetPostingPermission = wanted; }
    bool skipLoginOnAppear() const { return mSkipLoginOnAppear; }
    void setSkipLoginOnAppear(bool skip) { mSkipLoginOnAppear = skip; }
    bool updateServerPostingPermissions() const { return mUpdateServerPostingPermissions; }
    uint64_t fbuid() const { return mFbuid; }
    OFFBSession* fbSession() const { return mFbSession; }
    OFFBDialog* loginDialog() const { return mLoginDialog; }
    OFFBPermissionDialog* permissionDialog() const { return mPermissionDialog; }
    UIImageView* fbLoggedInStatusImageView() const { return mFbLoggedInStatusImageView; }
    const std::string& urlToLaunch() const { return mUrlToLaunch; }

    // --- the form -------------------------------------------------------------------
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override;
    std::string singularResourceName() override;
    std::string getLoadingScreenText() override;
    // Linking, and storing the posting permission, act for the logged-in player.
    bool shouldUseOAuth() override;
    void onFormSubmitted(NSObject* resources) override;
    void onPresentingErrorDialog() override;

    // --- the screen -----------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Facebook -------------------------------------------------------------------
    void promptToLogin();
    void closeLoginDialog();
    void logoutFromFacebook();
    // The form's own step once the player is in (the login form submits).
    virtual void _sessionDidLogin(OFFBSession* session, uint64_t uid);
    // The alert titled "Facebook Connect Error", then the screen pops.
    virtual void displayError(const std::string& message);

    void sessionDidLogin(OFFBSession* session, uint64_t uid) override;
    void dialogDidSucceed(OFTFBDialog* dialog) override;
    void dialogDidCancel(OFTFBDialog* dialog) override;
    void dialogDidFailWithError(OFTFBDialog* dialog, NSError* error) override;
    bool respondsToShouldOpenURLInExternalBrowser() const override { return true; }
    bool dialogShouldOpenURLInExternalBrowser(OFTFBDialog* dialog, const std::string& url) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    static constexpr const char* kStatusFailureImage = "VuzoVedevStatusIconNotificationFailure.png";
    static constexpr const char* kStatusSuccessImage = "VuzoVedevStatusIconNotificationSuccess.png";

protected:
    void setUpdateServerPostingPermissions(bool update) { mUpdateServerPostingPermissions = update; }
    // Drops the permission dialog without an outcome.
    void closePermissionDialog();

private:
    void stopListeningToSession();

    bool mGetPostingPermission = false;
    Ref<OFFBSession> mFbSession;
    uint64_t mFbuid = 0;
    Ref<UIImageView> mFbLoggedInStatusImageView;
    std::string mUrlToLaunch;
    Ref<OFFBDialog> mLoginDialog;
    Ref<OFFBPermissionDialog> mPermissionDialog;
    // The session whose delegates hold this screen; it leaves them before it goes.
    Ref<OFFBSession> mListenedSession;
    Ref<UIAlertView> mLinkAlert;
    bool mUpdateServerPostingPermissions = false;
    bool mSkipLoginOnAppear = false;
};
