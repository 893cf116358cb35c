#pragma once
// The client's front class, as far as the foundation reaches it. Start-up,
// sessions and dashboards belong to the client core; until it is started
// there is no session, no registered add-on and the dashboard is portrait.
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSBundle;
class OFSession;
class OFSettings;
class OFSettingsParser;

// An add-on of the client: stores its defaults, then copies its keys from the settings file.
class OFAddOn {
public:
    virtual ~OFAddOn() = default;
    virtual void defaultSettings(OFSettings* settings) = 0;
    // Whether loadSettings is implemented (the client asks before calling it).
    virtual bool respondsToLoadSettings() const { return false; }
    virtual void loadSettings(OFSettings*, OFSettingsParser*) {}
};

class VuzoVedev : public NSObject {
    NS_CLASS(VuzoVedev, NSObject)

    static int versionNumber() { return 9202011; }

    // The client's session; nullptr before the client is initialised.
    static OFSession* session();
    // The first of the client's resource bundles found in the main bundle, else the main bundle.
    static NSBundle* getResourceBundle();
    // Interface orientation the dashboard uses (1 portrait, 2 upside down, 3 and 4 landscape).
    static int getDashboardOrientation();
    static void setDashboardOrientation(int orientation);
    // A tablet-sized main screen (768 points or more across).
    static bool isLargeScreen();

    // Add-ons, in the order registered (not owned).
    static void registerAddOn(OFAddOn* addOn);
    static void unregisterAddOn(OFAddOn* addOn);
    static void setDefaultAddOnSettings(OFSettings* settings);
    static void loadAddOnSettings(OFSettings* settings, OFSettingsParser* parser);
};
