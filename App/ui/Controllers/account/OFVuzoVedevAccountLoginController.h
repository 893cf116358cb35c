/*
 * Describes the e-mail login to the base class through small overrides: the form goes to
 * session.xml as a "credential", and success leads to the standard logged-in screen.
 */
#pragma once
// Logs in with the e-mail address and password of an existing account. From
// here the player may pick another account type or create a new account.
#include "OFAccountSetupBaseController.h"

class UIScrollView;

class OFVuzoVedevAccountLoginController : public OFAccountSetupBaseController {
    NS_CLASS(OFVuzoVedevAccountLoginController, OFAccountSetupBaseController)

    ~OFVuzoVedevAccountLoginController() override;

    UIView* contentView() const { return mContentView; }
    UIScrollView* scrollView() const { return mScrollView; }
    UIView* introFlowSpacer() const { return mIntroFlowSpacer; }
    void setHideIntroFlowSpacer(bool hide);

    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    // Unlike the Twitter form, this one has no linking mode, so the answer does not depend on a
    // flag.
    bool shouldUseOAuth() override { return false; }
    std::string getFormSubmissionUrl() override { return "session.xml"; }
    std::string singularResourceName() override { return "credential"; }
    UIViewController* controllerToPushOnCompletion() override { return getStandardLoggedInController(); }
    void cancelSetup() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void usedOtherAccountType();
    void createNewAccount();
    // The argument is unused, but the registered selector ends in a colon and so passes one.
    void onNewAccountBootstrapped(NSObject* ignored);
    void onNewAccountFailed(NSObject* ignored);

private:
    // These views are bound by the field names registered in the class block and are null until
    // the view is loaded.
    Ref<UIView> mContentView;
    Ref<UIScrollView> mScrollView;
    Ref<UIView> mIntroFlowSpacer;
    // Remembers the choice while there is no spacer view yet; viewDidLoad applies it. By default
    // the spacer shows.
    bool mHideIntroFlowSpacer = false;
};
