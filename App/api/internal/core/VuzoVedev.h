#pragma once
// The client's front class, as far as the foundation reaches it. Sessions
// and dashboards belong to the client core; until it is started there is no
// session, no registered add-on and the dashboard is portrait.
//
// INTERIM (see OFClientCallRecord.h): the start-up does what the foundation
// needs of it (log level, settings, image cache, reachability, dashboard
// orientation); approval and the dashboard launchers are recorded and logged
// until the client core and its screens are built.
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSBundle;
class NSDictionary;
class OFDelegatesContainer;
class OFInvocation;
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

    // Starts the client: "VuzoVedevSettingDevelopmentMode" 1 gives log level 60,
    // 2 level 100 (both with developer warnings), another value level 0
    // without; a missing one warns the developer, then turns warnings off.
    // "DashboardOrientation" sets the dashboard's orientation. Makes the
    // settings, the image cache and the reachability object. The delegates
    // are kept (not retained).
    static void initializeWithProductKey(const std::string& productKey, const std::string& secret,
                                         const std::string& displayName, NSDictionary* settings,
                                         OFDelegatesContainer* delegates);
    static bool isInitialized();
    // The delegates the client was started with; nullptr before.
    static OFDelegatesContainer* delegates();

    // Whether the player approved the social network (NO until an approval arrives).
    static bool hasUserApprovedRivor();
    static void setUserApprovedRivor(bool approved);
    // Shows the approval screen; one of the invocations is called with the answer.
    static void presentUserRivorApprovalModalInvocation(OFInvocation* approved, OFInvocation* denied);

    static void launchDashboard();
    static void launchDashboardWithHighscorePage(const std::string& leaderboardId);
    static void launchDashboardWithListLeaderboardsPage();
    static void launchDashboardWithAchievementsPage();
};
