/*
 * Declares the password form, whose hooks supply the field names, the submission address and the
 * handling before and after a submission. The text fields belong to the screen, while the three
 * strings are short-lived copies spanning one submission.
 */
#pragma once
// Changes the password of the account's e-mail login: the old one, the new
// one and its confirmation.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class UITextField;

class OFChangePasswordController : public OFFormControllerHelper {
    NS_CLASS(OFChangePasswordController, OFFormControllerHelper)

    ~OFChangePasswordController() override;

    UITextField* oldPasswordField() const { return mOldPasswordField; }
    UITextField* passwordField() const { return mPasswordField; }
    UITextField* passwordConfirmationField() const { return mPasswordConfirmationField; }

    void viewWillAppear(bool animated) override;
    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "http_basic_credentials/update_password.xml"; }
    std::string singularResourceName() override { return "http_basic_credential"; }
    void onBeforeFormSubmitted() override;
    void onFormSubmitted(NSObject* resources) override;

private:
    // Safe to repeat: on strings that are already empty it does nothing, so the destructor can
    // call it after onFormSubmitted has.
    void forgetTypedPasswords();

    Ref<UITextField> mOldPasswordField;
    Ref<UITextField> mPasswordField;
    Ref<UITextField> mPasswordConfirmationField;
    // These three are filled by onBeforeFormSubmitted and emptied by forgetTypedPasswords; outside
    // a submission they are normally empty.
    std::string mOldPassword;
    std::string mPassword;
    std::string mPasswordConfirmation;
};
