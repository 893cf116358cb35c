#pragma once
// Turns the device's parental controls on with a password and its
// confirmation. The request is the device's, not the player's: it needs no
// user session.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class UITextField;

class OFEnableParentalControlsController : public OFFormControllerHelper {
    NS_CLASS(OFEnableParentalControlsController, OFFormControllerHelper)

    ~OFEnableParentalControlsController() override;

    UITextField* password() const { return mPassword; }
    UITextField* passwordConfirmation() const { return mPasswordConfirmation; }

    bool usesXP() override { return true; }
    OFResourceRequest* getResourceRequest() override;
    void onFormSubmitted(NSObject* resources) override;

    // "/xp/devices/UDID/parental_control" for this device.
    static std::string parentalControlPath();

private:
    Ref<UITextField> mPassword;
    Ref<UITextField> mPasswordConfirmation;
};
