#pragma once
// A settings row that opens another screen ("user_setting_push_controller"):
// the screen's name, the row's title and what to call on the screen.
#include <string>

#include "OFResource.h"

class UIViewController;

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

    // The screen the row opens (autoreleased; nullptr when the loader knows
    // no screen of that name), after calling selectorToCall on it when the
    // screen has such a method. The name comes from the server: only the
    // screen's own methods that take no argument are called (none of the
    // view controller's), anything else is skipped.
    UIViewController* getController() const;

private:
    std::string mControllerName, mSettingTitle, mSelectorToCall;
};
