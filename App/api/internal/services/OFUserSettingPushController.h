#pragma once
// A settings row that opens another screen ("user_setting_push_controller"):
// the screen's name, the row's title and what to call on the screen.
#include <string>

#include "OFResource.h"

class OFUserSettingPushController : public OFResource {
    NS_CLASS(OFUserSettingPushController, OFResource)

    static std::string getResourceName() { return "user_setting_push_controller"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& controllerName() const { return mControllerName; }
    void setControllerName(const std::string& v) { mControllerName = v; }
    const std::string& settingTitle() const { return mSettingTitle; }
    void setSettingTitle(const std::string& v) { mSettingTitle = v; }
    // Empty for none.
    const std::string& selectorToCall() const { return mSelectorToCall; }
    void setSelectorToCall(const std::string& v) { mSelectorToCall = v; }

private:
    std::string mControllerName, mSettingTitle, mSelectorToCall;
};
