/*
 * Declares a form whose behaviour hangs on a few strings rather than on subclasses. The opener
 * calls setupForFacebook or setupForTwitter, and the request, the texts and the clean-up after
 * submission read what that call stored. The labels and the button are bound by name in the class
 * registration and can be null.
 */
#pragma once
// Disconnects the player's Facebook or Twitter account from the VuzoVedev
// account. Without an e-mail login the player is warned first: the account
// could not be recovered from another device.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"
#include "OFInvocation.h"
#include "UIKit/UIActionSheet.h"

class UIButton;
class UILabel;

class OFRemoveCredentialController : public OFFormControllerHelper, public UIActionSheetDelegate {
    NS_CLASS(OFRemoveCredentialController, OFFormControllerHelper)

    ~OFRemoveCredentialController() override;

    void setupForFacebook();
    void setupForTwitter();

    UILabel* warningText() const { return mWarningText; }
    UILabel* warningTextTwo() const { return mWarningTextTwo; }
    UILabel* headerTitle() const { return mHeaderTitle; }
    UIButton* submitButton() const { return mSubmitButton; }
    const std::string& credentialType() const { return mCredentialType; }
    const std::string& credentialSpokenName() const { return mCredentialSpokenName; }
    OFInvocation* submittedInvocation() const { return mSubmittedInvocation; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "users_credentials/remove.xml"; }
    std::string singularResourceName() override { return "users"; }
    std::string getHTTPMethod() override { return "GET"; }
    void onFormSubmitted(NSObject* resources) override;

    // The submit button's action.
    void onSubmitPressed();
    void actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) override;
    // Run through mSubmittedInvocation after the form has been submitted, and does nothing when
    // there is no session.
    void _logoutFacebookSession();

private:
    // Skips null views and an empty title, so it can run both before and after the layout is
    // loaded.
    void applyScreenTitle();

    Ref<UILabel> mWarningText;
    Ref<UILabel> mWarningTextTwo;
    Ref<UILabel> mHeaderTitle;
    Ref<UIButton> mSubmitButton;
    // Empty until set-up. It is sent as credential_type, compared with the source of the profile
    // picture, and used to pick the flag to clear.
    std::string mCredentialType;
    std::string mCredentialSpokenName;
    // Null for Twitter, and null again once it has run.
    Ref<OFInvocation> mSubmittedInvocation;
    std::string mScreenTitle;
};
