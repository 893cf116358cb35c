#pragma once
// One of the player's settings on the server ("user_setting", also read
// from "setting"): its value is text whose meaning valueType gives.
#include <string>

#include "OFResource.h"

class OFUserSetting : public OFResource {
    NS_CLASS(OFUserSetting, OFResource)

    static std::string getResourceName() { return "user_setting"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_user_setting_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    const std::string& value() const { return mValue; }
    void setValue(const std::string& v) { mValue = v; }
    const std::string& valueType() const { return mValueType; }
    void setValueType(const std::string& v) { mValueType = v; }
    const std::string& key() const { return mKey; }
    void setKey(const std::string& v) { mKey = v; }

private:
    std::string mName, mValue, mValueType, mKey;
};
