/*
 * A login form whose one screen serves two ends, told apart by a flag the base class holds. A
 * plain login leaves the flag alone; setupForConnectTwitter sets it, and from then on
 * shouldUseOAuth answers true, so the same form asks for OAuth because it acts on an account
 * already logged in. The flag therefore has to be set before the form is submitted.
 */
#pragma once
// Logs in with the Twitter account that secures a VuzoVedev account, or
// links Twitter to the logged-in account (`setupForConnectTwitter`).
#include "OFAccountSetupBaseController.h"

class UIButton;
class UILabel;

class OFTwitterAccountLoginController : public OFAccountSetupBaseController {
    NS_CLASS(OFTwitterAccountLoginController, OFAccountSetupBaseController)

    ~OFTwitterAccountLoginController() override;

    void setupForConnectTwitter() { setAddingAdditionalCredential(true); }
    UIViewController* controllerToPopTo() const { return mControllerToPopTo; }
    void setControllerToPopTo(UIViewController* controller) { mControllerToPopTo = controller; }
    UILabel* integrationInfoLabel() const { return mIntegrationInfoLabel; }
    UIButton* submitButton() const { return mSubmitButton; }

    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    bool shouldUseOAuth() override { return addingAdditionalCredential(); }
    std::string getLoadingScreenText() override;
    std::string getFormSubmissionUrl() override;
    std::string singularResourceName() override { return "credential"; }
    UIViewController* controllerToPushOnCompletion() override;
    // Overrides the base class's question; controllerToPopTo() above merely reads the stored
    // field, which is null until setControllerToPopTo is called.
    UIViewController* getControllerToPopTo() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void _scrollToActiveTextField() override;

private:
    Ref<UIViewController> mControllerToPopTo;
    Ref<UILabel> mIntegrationInfoLabel;
    Ref<UIView> mContentView;
    Ref<UIButton> mSubmitButton;
};
