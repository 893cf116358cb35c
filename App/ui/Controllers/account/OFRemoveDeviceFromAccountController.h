#pragma once
// Removes the VuzoVedev account from this device and logs the player out.
// Without an e-mail login the account would be lost for good, so a warning
// sheet shows as soon as the screen does.
#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"
#include "UIKit/UIActionSheet.h"

class UILabel;

class OFRemoveDeviceFromAccountController : public OFFormControllerHelper, public UIActionSheetDelegate {
    NS_CLASS(OFRemoveDeviceFromAccountController, OFFormControllerHelper)

    ~OFRemoveDeviceFromAccountController() override;

    UILabel* warningText() const { return mWarningText; }
    UILabel* titleLabel() const { return mTitleLabel; }

    void viewWillAppear(bool animated) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    std::string getFormSubmissionUrl() override { return "users/remove_from_device.xml"; }
    std::string singularResourceName() override { return "users"; }
    std::string getHTTPMethod() override { return "GET"; }
    void onFormSubmitted(NSObject* resources) override;

    void actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) override;

private:
    Ref<UILabel> mWarningText;
    Ref<UILabel> mTitleLabel;
};
