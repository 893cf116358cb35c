#include "OFSettings.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "OFSettingsParser.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSettings, NSObject)

namespace {
OFSettings* gSettings = nullptr;

// No server is built in: a game names its own in the bundle's settings file,
// and one that names none stays offline rather than talking to hosts whoever
// ships it does not control.
const char kFacebookApplicationKey[] = "5d2c8e41a7f09b36c4e1d8a27b5f3c90";

// Requests ask for the settings from their own threads: the first two askers
// must not both make one.
std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

OFSettings* OFSettings::instance() {
    std::lock_guard<std::mutex> hold(instanceLock());
    if (!gSettings) gSettings = NSMake<OFSettings>([](OFSettings* s) { return s->init(); });
    return gSettings;
}

void OFSettings::deleteInstance() {
    std::lock_guard<std::mutex> hold(instanceLock());
    NSRelease(gSettings);
    gSettings = nullptr;
}

bool OFSettings::init() {
    settingsDict_ = NSMutableDictionary::dictionaryWithCapacity(20);
    setDefaultTag("server-url", "");
    setDefaultTag("ad-server-url", "");
    setDefaultTag("presence-host", "");
    setDefaultTag("presence-port", "61613");
    setDefaultTag("facebook-application-key", kFacebookApplicationKey);
    setDefaultTag("facebook-callback-url", "");
    // The hosts a server page may link to for the application store (opened
    // by the system) and for the server's OAuth redirect (followed signed).
    // "host" or "host:port"; none is recognised while empty.
    setDefaultTag("store-link-host", "");
    setDefaultTag("oauth-redirect-host", "");
    // Where a player writes when the client cannot start (named in the
    // bootstrap's failure text; none named while empty).
    setDefaultTag("support-email", "");
    VuzoVedev::setDefaultAddOnSettings(this);
    loadSettingsFile();
    // The callback goes to the game's own server unless the file names another.
    if (getSetting("facebook-callback-url").empty()) setDefaultTag("facebook-callback-url", getSetting("server-url"));
    return true;
}

bool OFSettings::isServerConfigured() const { return !getSetting("server-url").empty(); }

std::string OFSettings::getSetting(const std::string& key) const { return settingsDict_->stringForKey(key); }

void OFSettings::setDefaultTag(const std::string& key, const std::string& value) {
    settingsDict_->setObject(NSString::stringWithString(value), key);
}

void OFSettings::loadSetting(OFSettingsParser* parser, const std::string& key) {
    if (!parser) return;
    if (NSObject* value = parser->keys()->objectForKey(key)) settingsDict_->setObject(value, key);
}

void OFSettings::loadSettingsFile() {
    OFSettingsParser* parser = OFSettingsParser::parserWithFilename("vuzovedev_internal_settings");
    static const char* const keys[] = {"server-url",
                                       "ad-server-url",
                                       "presence-host",
                                       "presence-port",
                                       "presence-ca-file",
                                       "presence-allow-any-certificate",
                                       "client-application-id",
                                       "facebook-callback-url",
                                       "store-link-host",
                                       "oauth-redirect-host",
                                       "support-email",
                                       "facebook-application-key",
                                       "facebook-rest-url",
                                       "facebook-rest-secure-url",
                                       "facebook-video-upload-url",
                                       "facebook-login-url",
                                       "debug-override-key",
                                       "debug-override-secret",
                                       "use_local_game_feed_config",
                                       "use_local_game_feed_items",
                                       "force_game_feed_server_error",
                                       "force_ad_server_error"};
    for (const char* key : keys) loadSetting(parser, key);
    VuzoVedev::loadAddOnSettings(this, parser);
}

std::string OFSettings::savePathForFile(const std::string& fileName) const {
    return NSDocumentsDirectory() + "/" + fileName;
}

std::string OFSettings::clientDeviceSystemVersion() const { return UIDevice::currentDevice()->systemVersion(); }
std::string OFSettings::clientDeviceSystemName() const { return UIDevice::currentDevice()->systemName(); }
std::string OFSettings::clientDeviceType() const { return UIDevice::currentDevice()->model(); }

std::string OFSettings::clientLocale() const {
    // The process's locale as language_REGION, like "en_US".
    const char* env = std::getenv("LC_ALL");
    if (!env || !*env) env = std::getenv("LANG");
    std::string locale = env && *env ? env : "en_US";
    locale = locale.substr(0, locale.find_first_of(".@"));
    return locale == "C" || locale == "POSIX" ? "en_US" : locale;
}

std::string OFSettings::clientBundleVersion() const {
    NSDictionary* info = NSDictionary::dictionaryWithContentsOfFile(NSBundle::mainBundle()->resourcePath() + "/Info.plist");
    return info ? info->stringForKey("CFBundleVersion") : "";
}

std::string OFSettings::clientBundleIdentifier() const {
    NSDictionary* info = NSDictionary::dictionaryWithContentsOfFile(NSBundle::mainBundle()->resourcePath() + "/Info.plist");
    return info ? info->stringForKey("CFBundleIdentifier") : "";
}
