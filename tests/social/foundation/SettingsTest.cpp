// Settings: defaults, add-on defaults, and the bundle's settings file over them.
#include <gtest/gtest.h>

#include <fstream>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "OFSettings.h"
#include "OFSettingsParser.h"
#include "TestPaths.h"
#include "VuzoVedev.h"

namespace {

// A main bundle in a scratch folder holding the given settings file (none for "").
class SettingsBundle {
public:
    explicit SettingsBundle(const std::string& file) : previous_(NSBundle::mainBundle()->bundlePath()) {
        if (!file.empty()) write(file);
        NSBundle::setMainBundlePath(dir_.path());
        OFSettings::deleteInstance();
    }
    ~SettingsBundle() {
        OFSettings::deleteInstance();
        NSBundle::setMainBundlePath(previous_);
    }

    void write(const std::string& file) { std::ofstream(dir_.file("vuzovedev_internal_settings.xml")) << file; }

private:
    ScratchDir dir_;
    std::string previous_;
};

class TestAddOn : public OFAddOn {
public:
    void defaultSettings(OFSettings* s) override { s->setDefaultTag("addon-key", "addon-default"); }
    bool respondsToLoadSettings() const override { return true; }
    void loadSettings(OFSettings* s, OFSettingsParser* p) override { s->loadSetting(p, "addon-key"); }
};

}  // namespace

// No host is built in: without a file naming them the client has no server,
// ad server or presence host, and the callback follows the server named.
TEST(OFSettings, DefaultsWithoutAFileNameNoHost) {
    SettingsBundle bundle("");
    OFSettings* s = OFSettings::instance();
    for (const char* key : {"server-url", "ad-server-url", "presence-host", "facebook-callback-url"})
        EXPECT_EQ(s->getSetting(key), "") << key;
    EXPECT_FALSE(s->isServerConfigured());
    EXPECT_EQ(s->getSetting("presence-port"), "61613");
    EXPECT_EQ(s->getSetting("facebook-application-key").size(), 32u);
    EXPECT_FALSE(s->hasSetting("debug-override-key"));
    bundle.write("<config><environment-release><server-url>https://social.example/</server-url>"
                 "</environment-release></config>");
    OFSettings::deleteInstance();
    s = OFSettings::instance();
    EXPECT_TRUE(s->isServerConfigured());
    EXPECT_EQ(s->getSetting("facebook-callback-url"), "https://social.example/");
}

TEST(OFSettings, FileOverridesDefaultsAndAddOnsReadTheirKeys) {
    TestAddOn addOn;
    VuzoVedev::registerAddOn(&addOn);
    SettingsBundle bundle(
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<config>\n"
        "  <environment-staging><presence-host>staging.example</presence-host></environment-staging>\n"
        "  <environment-release>\n"
        "    <server-url>\n   http://10.0.0.2:3000/ </server-url>\n"
        "    <force_ad_server_error>TRUE</force_ad_server_error>\n"
        "    <debug-override-key></debug-override-key>\n"
        "    <addon-key>from-file</addon-key>\n"
        "    <unasked>ignored</unasked>\n"
        "  </environment-release>\n"
        "</config>\n");
    OFSettings* s = OFSettings::instance();
    VuzoVedev::unregisterAddOn(&addOn);
    EXPECT_EQ(s->getSetting("server-url"), "\n   http://10.0.0.2:3000/ ");  // as written
    EXPECT_NE(s->getSetting("presence-host"), "staging.example");     // sibling section skipped
    EXPECT_EQ(s->getSetting("force_ad_server_error"), "TRUE");
    EXPECT_TRUE(s->hasSetting("debug-override-key"));
    EXPECT_EQ(s->getSetting("debug-override-key"), "");
    EXPECT_EQ(s->getSetting("addon-key"), "from-file");
    EXPECT_FALSE(s->hasSetting("unasked"));
    // A fresh instance starts from the defaults and reads the file again: a
    // setting made on the old one is gone, a change to the file shows.
    s->setDefaultTag("made-in-memory", "old instance");
    OFSettings::deleteInstance();
    bundle.write("<config><environment-release><server-url>https://changed.example/</server-url>"
                 "</environment-release></config>");
    OFSettings* fresh = OFSettings::instance();
    EXPECT_FALSE(fresh->hasSetting("made-in-memory"));
    EXPECT_EQ(fresh->getSetting("server-url"), "https://changed.example/");
}

TEST(OFSettings, NestedElementsAndBrokenFilesDoNotStopStartUp) {
    NSLogCapture log;
    auto keysOf = [](const std::string& text) {
        OFSettingsParser* p = OFSettingsParser::parserWithData(NSData::dataWithBytes(text.data(), text.size()));
        return p->keys();
    };
    NSMutableDictionary* keys = keysOf(
        "<config><environment-release><server-url>a<b>x<c/></b>c</server-url>"
        "<presence-host>p</presence-host></environment-release></config>");
    EXPECT_EQ(keys->stringForKey("server-url"), "ac");
    EXPECT_EQ(keys->stringForKey("presence-host"), "p");
    EXPECT_TRUE(log.contains("ignoring element 'b' inside setting 'server-url'"));
    // Settings read before a well-formedness error stand.
    keys = keysOf("<config><environment-release><server-url>s</server-url><presence-host>p</oops>");
    EXPECT_EQ(keys->stringForKey("server-url"), "s");
    EXPECT_FALSE(keys->containsKey("presence-host"));
    EXPECT_EQ(keysOf("")->count(), 0u);
}
