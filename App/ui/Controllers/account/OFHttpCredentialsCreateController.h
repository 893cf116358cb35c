#pragma once
// Secures the account with an e-mail address and a password, so that the
// player can log in from any device.
#include "OFAccountSetupBaseController.h"

class OFHttpCredentialsCreateController : public OFAccountSetupBaseController {
    NS_CLASS(OFHttpCredentialsCreateController, OFAccountSetupBaseController)

    // A new password is added to the logged-in account; it never logs anyone in.
    OFHttpCredentialsCreateController() { setAddingAdditionalCredential(true); }

    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "users_credentials.xml"; }
    std::string singularResourceName() override { return "credential"; }
    UIViewController* controllerToPushOnCompletion() override;
    void onFormSubmitted(NSObject* resources) override;
};
