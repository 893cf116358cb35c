/*
 * Declares the e-mail form, which fills in the hooks of the form helper: field names, hidden
 * parameters, address and resource name. The two underscore methods receive the outcome of the
 * address request, and the typed address is held from submission until the confirmation is built.
 */
#pragma once
// Changes the address of the account's e-mail login. The current address is
// asked of the server each time the screen appears.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class UILabel;
class UITextField;

class OFChangeEmailController : public OFFormControllerHelper {
    NS_CLASS(OFChangeEmailController, OFFormControllerHelper)

    ~OFChangeEmailController() override;

    UILabel* currentEmailLabel() const { return mCurrentEmailLabel; }
    UITextField* newEmailField() const { return mNewEmailField; }
    // Holds the text captured by the latest onBeforeFormSubmitted; it is empty before the first
    // submission and is not reset afterwards.
    const std::string& emailAttemptingToClaim() const { return mEmailAttemptingToClaim; }

    void viewWillAppear(bool animated) override;
    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "http_basic_credentials/update_email.xml"; }
    std::string singularResourceName() override { return "http_basic_credential"; }
    void onBeforeFormSubmitted() override;
    void onFormSubmitted(NSObject* resources) override;

    void _onEmailFetched(NSObject* resources);
    void _onEmailFetchFailed();

private:
    Ref<UILabel> mCurrentEmailLabel;
    Ref<UITextField> mNewEmailField;
    std::string mEmailAttemptingToClaim;
};
