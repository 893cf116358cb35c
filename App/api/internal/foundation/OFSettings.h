#pragma once
// The client's configuration: string values under string keys. Built-in
// defaults, then the add-ons' defaults, then the bundle's settings file
// "vuzovedev_internal_settings.xml" overriding them.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFSettingsParser;

class OFSettings : public NSObject {
    NS_CLASS(OFSettings, NSObject)

    static OFSettings* instance();
    static void deleteInstance();

    bool init() override;

    // The value, or "" when there is none (check hasSetting to tell them apart).
    std::string getSetting(const std::string& key) const;
    bool hasSetting(const std::string& key) const { return settingsDict_->containsKey(key); }
    void setDefaultTag(const std::string& key, const std::string& value);
    // Takes the parser's value for the key when it has one.
    void loadSetting(OFSettingsParser* parser, const std::string& key);
    void loadSettingsFile();
    // Whether the bundle names a server ("server-url"). Without one the client
    // sends nothing anywhere and stays offline.
    bool isServerConfigured() const;
    // NAME in the application's Documents folder.
    std::string savePathForFile(const std::string& fileName) const;

    NSMutableDictionary* settingsDict() const { return settingsDict_; }

    std::string clientDeviceSystemVersion() const;
    std::string clientDeviceSystemName() const;
    std::string clientDeviceType() const;
    std::string clientLocale() const;
    std::string clientBundleVersion() const;
    std::string clientBundleIdentifier() const;

private:
    Ref<NSMutableDictionary> settingsDict_;
};
