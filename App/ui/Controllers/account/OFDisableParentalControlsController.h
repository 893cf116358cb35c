#pragma once
// Turns the device's parental controls off with their password. The server
// reads the password from the query of its DELETE request; no user session
// is needed.
#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class UITextField;

class OFDisableParentalControlsController : public OFFormControllerHelper {
    NS_CLASS(OFDisableParentalControlsController, OFFormControllerHelper)

    ~OFDisableParentalControlsController() override;

    UITextField* password() const { return mPassword; }

    bool usesXP() override { return true; }
    std::string getHTTPMethod() override { return "DELETE"; }
    OFResourceRequest* getResourceRequest() override;
    void onFormSubmitted(NSObject* resources) override;

private:
    Ref<UITextField> mPassword;
};
