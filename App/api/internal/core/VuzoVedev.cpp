#include "VuzoVedev.h"

#include <algorithm>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "OFClientCallRecord.h"
#include "OFDelegatesContainer.h"
#include "OFImageCache.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFReachability.h"
#include "OFSettings.h"
#include "UIKit/UIScreen.h"

NS_IMPLEMENT_CLASS(VuzoVedev, NSObject)

namespace {
std::vector<OFAddOn*>& addOns() {
    static std::vector<OFAddOn*> list;
    return list;
}
int gDashboardOrientation = 1;
bool gInitialized = false;
bool gApproved = false;
Ref<OFDelegatesContainer> gDelegates;
}  // namespace

OFSession* VuzoVedev::session() { return nullptr; }

NSBundle* VuzoVedev::getResourceBundle() {
    static NSBundle* bundle = [] {
        static const char* const names[] = {"OFResources_Universal", "OFResources_iPhone_Universal", "OFResources_iPad",
                                            "OFResources_iPhone_Portrait", "OFResources_iPhone_Landscape"};
        NSBundle* main = NSBundle::mainBundle();
        for (const char* name : names) {
            std::string path = main->pathForResource(name, "bundle");
            if (path.empty()) continue;
            if (NSBundle* b = NSBundle::bundleWithPath(path)) return NSRetain(b);
        }
        return NSRetain(main);
    }();
    return bundle;
}

int VuzoVedev::getDashboardOrientation() { return gDashboardOrientation; }
void VuzoVedev::setDashboardOrientation(int orientation) { gDashboardOrientation = orientation; }

bool VuzoVedev::isLargeScreen() { return UIScreen::mainScreen()->bounds().size.width >= 768; }

void VuzoVedev::registerAddOn(OFAddOn* addOn) { addOns().push_back(addOn); }
void VuzoVedev::unregisterAddOn(OFAddOn* addOn) {
    auto& l = addOns();
    l.erase(std::remove(l.begin(), l.end(), addOn), l.end());
}

void VuzoVedev::setDefaultAddOnSettings(OFSettings* settings) {
    for (OFAddOn* a : addOns()) a->defaultSettings(settings);
}

void VuzoVedev::loadAddOnSettings(OFSettings* settings, OFSettingsParser* parser) {
    for (OFAddOn* a : addOns())
        if (a->respondsToLoadSettings()) a->loadSettings(settings, parser);
}

void VuzoVedev::initializeWithProductKey(const std::string& productKey, const std::string& secret,
                                         const std::string& displayName, NSDictionary* settings,
                                         OFDelegatesContainer* delegates) {
    OFClientCallRecord::record("initializeWithProductKey:andSecret:andDisplayName:andSettings:andDelegates:",
                               {productKey, secret.empty() ? "" : "(secret)", displayName,
                                settings ? settings->description() : "nil", delegates ? "delegates" : "nil"});
    NSNumber* mode = settings ? settings->numberForKey("VuzoVedevSettingDevelopmentMode") : nullptr;
    if (!mode) {
        OFLogging::setShowDeveloperWarnings(true);
        OFLogging::developerWarningWithMessage(
            "You must specify a value for \"VuzoVedevSettingDevelopmentMode\" in your settings passed to "
            "[VuzoVedev initializeWithProductKey].");
        OFLogging::setShowDeveloperWarnings(false);
        OFLogging::setLoggingLevel(0);
    } else {
        const int m = mode->intValue();
        OFLogging::setLoggingLevel(m == 1 ? kOFLogRankDeveloperWarning : m == 2 ? kOFLogRankDiagnostic : 0);
        OFLogging::setShowDeveloperWarnings(m == 1 || m == 2);
    }
    if (NSNumber* orientation = settings ? settings->numberForKey("DashboardOrientation") : nullptr)
        gDashboardOrientation = orientation->intValue();
    gDelegates = delegates;
    OFSettings::instance();
    if (!OFImageCache::sharedInstance()) OFImageCache::initializeCache();
    if (!OFReachability::instance()) OFReachability::initializeReachability();
    gInitialized = true;
}

bool VuzoVedev::isInitialized() { return gInitialized; }

OFDelegatesContainer* VuzoVedev::delegates() { return gDelegates.get(); }

bool VuzoVedev::hasUserApprovedRivor() { return gApproved; }

void VuzoVedev::setUserApprovedRivor(bool approved) { gApproved = approved; }

void VuzoVedev::presentUserRivorApprovalModalInvocation(OFInvocation* approved, OFInvocation* denied) {
    OFClientCallRecord::record("presentUserRivorApprovalModalInvocation:deniedInvocation:",
                               {approved ? "invocation" : "nil", denied ? "invocation" : "nil"});
}

void VuzoVedev::launchDashboard() { OFClientCallRecord::record("launchDashboard", {}); }

void VuzoVedev::launchDashboardWithHighscorePage(const std::string& leaderboardId) {
    OFClientCallRecord::record("launchDashboardWithHighscorePage:", {leaderboardId});
}

void VuzoVedev::launchDashboardWithListLeaderboardsPage() {
    OFClientCallRecord::record("launchDashboardWithListLeaderboardsPage", {});
}

void VuzoVedev::launchDashboardWithAchievementsPage() {
    OFClientCallRecord::record("launchDashboardWithAchievementsPage", {});
}
