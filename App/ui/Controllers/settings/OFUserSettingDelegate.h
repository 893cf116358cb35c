#pragma once
// What switching a setting does on the device besides saving it: location,
// presence, and the screens that link the credential a stream or the
// newsletter needs.
#include "Foundation/NSObject.h"

class OFUserSetting;

class OFUserSettingDelegate : public NSObject {
    NS_CLASS(OFUserSettingDelegate, NSObject)

    static constexpr const char* kNewsletterAlertTitle = "Enable Account Retrieval";
    static constexpr const char* kNewsletterAlertMessage =
        "In order to subscribe, you must first enable account retrieval with an email address and password.";

    static void settingValueToggled(OFUserSetting* setting, bool value);
};
