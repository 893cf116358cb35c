#pragma once
// Asks the server to make a new password for the last logged-in player and
// mail it to the address on file.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class UIButton;

class OFResetPasswordController : public OFFormControllerHelper {
    NS_CLASS(OFResetPasswordController, OFFormControllerHelper)

    ~OFResetPasswordController() override;

    UIButton* resetButton() const { return mResetButton; }

    void viewWillAppear(bool animated) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "support/do_pw_reset.xml"; }
    std::string singularResourceName() override { return "credential"; }
    void onFormSubmitted(NSObject* resources) override;

private:
    Ref<UIButton> mResetButton;
};
