// Start-up and shutdown of the client, its offline database handles and the
// application's life cycle.
#include "VuzoVedev.h"
#include "OFOfflineStore.h"
#include "GameKit/GKLocalPlayer.h"

#include <filesystem>
#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableSet.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSValueConversions.h"
#include "NSNotificationCenter+VuzoVedev.h"
#include "OFABTesting.h"
#include "OFAchievementService.h"
#include "OFAnnouncementService.h"
#include "OFApplicationDescriptionService.h"
#include "OFBootstrapService.h"
#include "OFChallengeDefinitionService.h"
#include "OFChallengeService.h"
#include "OFChatMessageService.h"
#include "OFChatRoomDefinitionService.h"
#include "OFChatRoomInstanceService.h"
#include "OFClientApplicationService.h"
#include "OFCloudStorageService.h"
#include "OFCompressableData.h"
#include "OFControllerLoaderObjC.h"
#include "OFConversationService.h"
#include "OFDashboardLoginPrompt.h"
#include "OFDelegatesContainer.h"
#include "OFEventLog.h"
#include "OFEventLogObserver.h"
#include "OFForumService.h"
#include "OFFriendsService.h"
#include "OFGameDiscoveryService.h"
#include "OFHighScoreService.h"
#include "OFImageCache.h"
#include "OFInviteService.h"
#include "OFLeaderboardService.h"
#include "OFLocation.h"
#include "OFLogging.h"
#include "OFOfflineService.h"
#include "OFPoller.h"
#include "OFPresenceService.h"
#include "OFProfileService.h"
#include "OFProvider.h"
#include "OFPushNotificationService.h"
#include "OFReachability.h"
#include "OFSession.h"
#include "OFSessionInfo.h"
#include "OFSettings.h"
#include "OFSocialNotificationService.h"
#include "OFSubscriptionService.h"
#include "OFTickerService.h"
#include "OFTimeStampService.h"
#include "OFURLDispatcher.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "OFUserSettingService.h"
#include "OFUsersCredentialService.h"
#include "OFVersionUtilities.h"
#include "OFWebViewManifestService.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"


// Makes these methods callable by selector name. The life-cycle names must match the sel(...)
// strings used in start-up step 31. The casts pick the overloads that take a notification, since
// overloads of the same names without arguments also exist.
NS_IMPLEMENT_CLASS(VuzoVedev, NSObject,
    cls.method("applicationWillResignActive:",
               static_cast<void (VuzoVedev::*)(NSNotification*)>(&VuzoVedev::applicationWillResignActive));
    cls.method("applicationDidBecomeActive:",
               static_cast<void (VuzoVedev::*)(NSNotification*)>(&VuzoVedev::applicationDidBecomeActive));
    cls.method("applicationDidEnterBackground:",
               static_cast<void (VuzoVedev::*)(NSNotification*)>(&VuzoVedev::applicationDidEnterBackground));
    cls.method("applicationWillEnterForeground:",
               static_cast<void (VuzoVedev::*)(NSNotification*)>(&VuzoVedev::applicationWillEnterForeground));
    cls.method("_presentRootControllerWithTabbedDashboard", &VuzoVedev::_presentRootControllerWithTabbedDashboard);
    cls.method("_delayedPushErrorScreen", &VuzoVedev::_delayedPushErrorScreen);
)

namespace {
// The one running client, null before createSharedInstance and again after destroySharedInstance.
// The static accessors test it, so outside that span getters give null, false or empty values and
// setters do nothing.
VuzoVedev* g_instance = nullptr;
// The dashboard's orientation is asked for before and after the client runs.
int g_dashboardOrientation = 1;

// Each service's life, in the start-up's order.
struct ServiceLife {
    // The class name as text, made by the macro for the start-up and shutdown log lines.
    const char* name;
    void (*initialize)();
    void (*shutdown)();
};

// Builds one table row from a class name, which must have static initializeService and
// shutdownService functions without arguments or result.
#define OF_SERVICE_LIFE(Name) {#Name, &Name::initializeService, &Name::shutdownService}
// Run from top to bottom in start-up step 11. The shutdown table holds the same services, so one
// added here needs a row there too, or it is never shut down.
const ServiceLife kStartupServices[] = {
    OF_SERVICE_LIFE(OFOfflineService),
    OF_SERVICE_LIFE(OFBootstrapService),
    OF_SERVICE_LIFE(OFUserSettingService),
    OF_SERVICE_LIFE(OFHighScoreService),
    OF_SERVICE_LIFE(OFSocialNotificationService),
    OF_SERVICE_LIFE(OFPushNotificationService),
    OF_SERVICE_LIFE(OFLeaderboardService),
    OF_SERVICE_LIFE(OFApplicationDescriptionService),
    OF_SERVICE_LIFE(OFChatRoomDefinitionService),
    OF_SERVICE_LIFE(OFChatRoomInstanceService),
    OF_SERVICE_LIFE(OFChatMessageService),
    OF_SERVICE_LIFE(OFProfileService),
    OF_SERVICE_LIFE(OFClientApplicationService),
    OF_SERVICE_LIFE(OFUserService),
    OF_SERVICE_LIFE(OFAchievementService),
    OF_SERVICE_LIFE(OFChallengeService),
    OF_SERVICE_LIFE(OFChallengeDefinitionService),
    OF_SERVICE_LIFE(OFUsersCredentialService),
    OF_SERVICE_LIFE(OFFriendsService),
    OF_SERVICE_LIFE(OFForumService),
    OF_SERVICE_LIFE(OFAnnouncementService),
    OF_SERVICE_LIFE(OFGameDiscoveryService),
    OF_SERVICE_LIFE(OFSubscriptionService),
    OF_SERVICE_LIFE(OFConversationService),
    OF_SERVICE_LIFE(OFTickerService),
    OF_SERVICE_LIFE(OFCloudStorageService),
    OF_SERVICE_LIFE(OFPresenceService),
    OF_SERVICE_LIFE(OFInviteService),
    OF_SERVICE_LIFE(OFWebViewManifestService),
    OF_SERVICE_LIFE(OFTimeStampService),
};
// Shutdown's order is its own, not the reverse of the start-up's.
const ServiceLife kShutdownServices[] = {
    OF_SERVICE_LIFE(OFGameDiscoveryService),
    OF_SERVICE_LIFE(OFConversationService),
    OF_SERVICE_LIFE(OFSubscriptionService),
    OF_SERVICE_LIFE(OFAnnouncementService),
    OF_SERVICE_LIFE(OFForumService),
    OF_SERVICE_LIFE(OFFriendsService),
    OF_SERVICE_LIFE(OFUsersCredentialService),
    OF_SERVICE_LIFE(OFChallengeDefinitionService),
    OF_SERVICE_LIFE(OFChallengeService),
    OF_SERVICE_LIFE(OFAchievementService),
    OF_SERVICE_LIFE(OFUserService),
    OF_SERVICE_LIFE(OFClientApplicationService),
    OF_SERVICE_LIFE(OFProfileService),
    OF_SERVICE_LIFE(OFChatMessageService),
    OF_SERVICE_LIFE(OFChatRoomInstanceService),
    OF_SERVICE_LIFE(OFChatRoomDefinitionService),
    OF_SERVICE_LIFE(OFApplicationDescriptionService),
    OF_SERVICE_LIFE(OFLeaderboardService),
    OF_SERVICE_LIFE(OFHighScoreService),
    OF_SERVICE_LIFE(OFPushNotificationService),
    OF_SERVICE_LIFE(OFSocialNotificationService),
    OF_SERVICE_LIFE(OFUserSettingService),
    OF_SERVICE_LIFE(OFTickerService),
    OF_SERVICE_LIFE(OFCloudStorageService),
    OF_SERVICE_LIFE(OFBootstrapService),
    OF_SERVICE_LIFE(OFOfflineService),
    OF_SERVICE_LIFE(OFInviteService),
    OF_SERVICE_LIFE(OFWebViewManifestService),
    OF_SERVICE_LIFE(OFTimeStampService),
    OF_SERVICE_LIFE(OFPresenceService),
};
#undef OF_SERVICE_LIFE

// One line per start-up step, for whoever reads the log at level 100.
void step(int number, const char* what) { OFLog(kOFLogRankDiagnostic, "VuzoVedev start-up %d: %s", number, what); }

// Settings values: a number, or text that reads as one ("YES", "1", ...).
NSObject* settingFor(NSDictionary* settings, const char* key) {
    // Settings may be null. Every reader below goes through here and then sees each key as absent.
    return settings ? settings->objectForKey(key) : nullptr;
}

// Values of other types are treated as if the key were missing, so the caller's default applies.
bool isNumberOrText(NSObject* value) { return NSCast<NSNumber>(value) || NSCast<NSString>(value); }

// The fallback serves an absent key or a value of another type. A present value wins even over a
// true fallback, as with the login prompt in step 29.
bool boolSetting(NSDictionary* settings, const char* key, bool fallback = false) {
    NSObject* value = settingFor(settings, key);
    return isNumberOrText(value) ? NSBoolValue(value) : fallback;
}

// Returns false and leaves *out alone when there is no usable value. Callers put their default in
// first, as step 15 does with orientation 1, or branch on the result, as step 1 does.
bool intSetting(NSDictionary* settings, const char* key, int* out) {
    NSObject* value = settingFor(settings, key);
    if (!isNumberOrText(value)) return false;
    *out = NSIntValue(value);
    return true;
}

// Takes text only: a number under the key gives an empty string, just as a missing key does.
std::string stringSetting(NSDictionary* settings, const char* key) {
    auto* s = NSCast<NSString>(settingFor(settings, key));
    return s ? s->string() : std::string();
}

void logDeprecated(const char* name) {
    OFLog(kOFLogRankDeveloperWarning,
          "+[VuzoVedev %s] is deprecated.  It is no longer necessary to call this method.", name);
}

void removeLifeCycleObservers(VuzoVedev* instance) {
    NSNotificationCenter::defaultCenter()->removeObserver(instance);
}
}  // namespace

// --- start-up ------------------------------------------------------------------

void VuzoVedev::initializeWithProductKey(const std::string& productKey, const std::string& secret,
                                         const std::string& displayName, NSDictionary* settings,
                                         OFDelegatesContainer* delegates) {
    // A repeated call while the client runs is ignored, and its settings are not read. After
    // shutdown the instance is null again and a new start-up can go ahead.
    if (g_instance) return;
    OFMainThreadPostsEndShutdown();
    runStartup(productKey, secret, displayName, settings, delegates);
}

void VuzoVedev::runStartup(const std::string& productKeyGiven, const std::string& secretGiven,
                           const std::string& displayName, NSDictionary* settings, OFDelegatesContainer* delegates) {
    // The numbered steps depend on one another. The instance must exist before values are set on
    // it, the settings file must be read before the product key is chosen, and the provider must
    // exist before the poller is built on it.
    int mode = 0;
    if (!intSetting(settings, "VuzoVedevSettingDevelopmentMode", &mode)) {
        // Warnings are switched on just long enough for this one message to be shown, then off
        // again, since without a mode the client logs at level 0.
        OFLogging::setShowDeveloperWarnings(true);
        OFLogging::setLoggingLevel(0);
        OFLogging::developerWarningWithMessage(
            "You must specify a value for \"VuzoVedevSettingDevelopmentMode\" in your settings passed to "
            "[VuzoVedev initializeWithProductKey].");
        OFLogging::setShowDeveloperWarnings(false);
    } else {
        // Mode 1 logs developer warnings, mode 2 logs diagnostics, and any other number logs at
        // level 0 with the warnings off.
        OFLogging::setLoggingLevel(mode == 1 ? kOFLogRankDeveloperWarning : mode == 2 ? kOFLogRankDiagnostic : 0);
        OFLogging::setShowDeveloperWarnings(mode == 1 || mode == 2);
    }
    step(1, "logging");

    step(2, "add-ons before start-up");
    // There is no instance yet, so provider(), session() and delegates() still return null to an
    // add-on at this point. Step 27 is the add-ons' second turn, with those in place.
    preInitializeAddOns(settings);

    step(3, "the instance");
    createSharedInstance();
    // Taken after the instance has been created. The rest of the start-up writes its members
    // directly through this pointer.
    VuzoVedev* self = g_instance;

    step(4, "image cache");
    // A cache that already exists is kept, so images put there earlier survive the start-up.
    if (!OFImageCache::sharedInstance()) OFImageCache::initializeCache();

    step(5, "controller loader names");
    OFControllerLoaderObjC::setAssetFileSuffix("Of");
    OFControllerLoaderObjC::setClassNamePrefix("OF");

    step(6, "user options and settings");
    // Both come before step 7, which reads and may extend the settings object.
    initializeUserOptions();
    initializeSettings();

    step(7, "settings file");
    const bool useInternalSettingsFile = boolSetting(settings, "VuzoVedevSettingUseInternalSettingsFile");
    self->mUseSandboxPushNotificationServer_ = boolSetting(settings, "VuzoVedevSettingUseSandboxPushNotificationServer");
    // This must run before step 8, because the loaded file can hold the debug overrides looked up
    // there.
    if (useInternalSettingsFile) OFSettings::instance()->loadSettingsFile();

    step(8, "product key");
    std::string productKey = productKeyGiven;
    std::string secret = secretGiven;
    OFSettings* appSettings = OFSettings::instance();
    // Key and secret are overridden independently: a file with only the key override keeps the
    // caller's secret. The resulting pair goes to both the session in step 10 and the provider in
    // step 21.
    if (appSettings->hasSetting("debug-override-key")) productKey = appSettings->getSetting("debug-override-key");
    if (appSettings->hasSetting("debug-override-secret")) secret = appSettings->getSetting("debug-override-secret");
    setMProductKey(productKey);

    step(9, "session record");
    // The result is not needed here. sessionPlayTime later reads the session's start date from
    // this same shared object.
    OFSessionInfo::sharedInstance();

    step(10, "session");
    self->mSession = Ref<OFSession>::adopt(
        NSMake<OFSession>([&](OFSession* s) { return s->initWithProductKey(productKey, secret); }));
    // Observed before the device session is established, so nothing it reports is missed. The
    // destructor removes the observer again.
    self->mSession->addPriorityObserver(self);
    self->mSession->establishDeviceSession();

    step(11, "services");
    // Services start after the session but before the delegates container, provider and poller are
    // set up. An initializeService therefore cannot count on provider() or poller() returning
    // anything.
    for (const ServiceLife& service : kStartupServices) {
        OFLog(kOFLogRankDiagnostic, "VuzoVedev: initializeService %s", service.name);
        service.initialize();
    }

    step(12, "instance state");
    // Fresh, empty sets that must be in place before the bootstrap in step 29.
    self->mBootstrapSuccessInvocations = NSMutableSet::set();
    self->mBootstrapFailureInvocations = NSMutableSet::set();
    self->mCachedLocalUser = nullptr;
    // Without delegates from the game, a container holding none is made, so later code finds a
    // container and only has to check the single delegates in it.
    self->mDelegatesContainer = delegates ? delegates
                                          : OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, nullptr, nullptr);
    self->mDisplayName = displayName;
    self->mIsDashboardDismissing = false;

    step(13, "notification and content settings");
    // The game's setting alone is not enough: on a system older than version 3 push notifications
    // stay off.
    self->mPushNotificationsEnabled =
        OFIsSystemVersion3OrLater() && boolSetting(settings, "EnablePushNotifications");
    int position = 0;
    if (intSetting(settings, "VuzoVedevSettingNotificationPosition", &position)) self->mNotificationPosition = position;
    else self->mNotificationPosition = 0;
    self->mDeveloperDisabledUGC = boolSetting(settings, "VuzoVedevSettingDisableUserGeneratedContent");
    self->mDeveloperDisabledLocationServices = boolSetting(settings, "VuzoVedevSettingDisableLocationServices");
    self->mAllowErrorScreens = true;
    self->mRequireOnlineStatus = boolSetting(settings, "VuzoVedevSettingRequireOnlineStatus");

    step(14, "cloud storage compression and Game Center");
    const bool disableCompression = boolSetting(settings, "VuzoVedevSettingDisableCloudStorageCompression");
    if (disableCompression) OFCloudStorageService::disableCompression();
    // Written on each start-up, whether true or false, so a value left by an earlier run of the
    // client in the same process does not carry over. The verbose flag below works the same way.
    OFCompressableData::setDisableCompression(disableCompression);
    const bool verboseCompression = boolSetting(settings, "VuzoVedevSettingOutputCloudStorageCompressionRatio");
    if (verboseCompression) OFCloudStorageService::enableVeboseCompression();
    OFCompressableData::setVerbose(verboseCompression);
    if (boolSetting(settings, "VuzoVedevSettingCloudStorageHeaderlessCompression"))
        OFCloudStorageService::useLegacyHeaderlessCompression();
    // Set to false first, so the flag is definite even when the check below is skipped. shutdown
    // reads it to decide whether Game Center has to be released.
    self->mIsUsingGameCenter = false;
    // The game's setting counts only where the system offers Game Center.
    if (OFIsSystemVersion4_1OrLater() && GKLocalPlayer::isGameCenterAvailable())
        self->mIsUsingGameCenter = boolSetting(settings, "VuzoVedevSettingGameCenterEnabled");

    step(15, "dashboard orientation");
    int orientation = 1;
    intSetting(settings, "DashboardOrientation", &orientation);
    setDashboardOrientation(orientation);

    step(16, "short display name");
    auto* shortName = NSCast<NSString>(settingFor(settings, "ShortDisplayName"));
    // A missing short name, or one that is not text, falls back to the full display name.
    self->mShortDisplayName = shortName ? shortName->string() : displayName;

    step(17, "reachability");
    // Taken once and used twice: without a server both the manifest update in step 18 and the
    // bootstrap in step 29 are skipped, while the rest of the start-up still runs.
    const bool serverConfigured = OFSettings::instance()->isServerConfigured();
    if (!serverConfigured) NSLog("no social server configured: the client stays offline");
    // Needed before step 31, which adds the client as a reachability observer.
    if (!OFReachability::instance()) OFReachability::initializeReachability();

    step(18, "web UI manifest");
    if (serverConfigured) OFWebViewManifestService::updateToManifest();

    step(19, "user statistics");
    // Opens the first timed stretch and registers observers of its own. They are separate from the
    // client's observers in step 31 and are not removed along with them.
    intiailizeUserStats();

    step(20, "presentation window");
    // A value that is no window becomes null, and getTopApplicationWindow then looks for the key
    // window instead.
    self->mPresentationWindow = NSCast<UIWindow>(settingFor(settings, "VuzoVedevSettingPresentationWindow"));

    step(21, "provider");
    self->mProvider = OFProvider::providerWithProductKey(productKey, secret);

    step(22, "poller");
    // The poller is built on the provider from the step before, so the two steps cannot be
    // swapped.
    self->mPoller = Ref<OFPoller>::adopt(NSMake<OFPoller>(
        [&](OFPoller* p) { return p->initWithProvider(self->mProvider.get(), "users/@me/activities.xml"); }));
    // These two services add their resources to the poller. They have been running since step 11,
    // and the poller they need exists only from here on.
    NSSend(OFHighScoreService::sharedInstance(), &OFService::registerPolledResources, self->mPoller.get());
    NSSend(OFChatMessageService::sharedInstance(), &OFService::registerPolledResources, self->mPoller.get());

    step(23, "counts");
    setUnviewedChallengesCount(0);
    setPendingFriendsCount(0);

    step(24, "controller loader overrides");
    OFControllerLoaderObjC::setOverrideAssetFileSuffix(stringSetting(settings, "VuzoVedevSettingOverrideSuffixString"));
    OFControllerLoaderObjC::setOverrideClassNamePrefix(
        stringSetting(settings, "VuzoVedevSettingOverrideClassNamePrefixString"));

    step(25, "start-up user");
    std::string userId = stringSetting(settings, "VuzoVedevSettingInitialUserId");
    // A user named in the settings wins. Otherwise the client carries on with the last one logged
    // in.
    if (userId.empty()) userId = lastLoggedInUserId();

    step(26, "location");
    if (doneWithGetTheMost()) startLocationManagerIfAllowed();

    step(27, "add-ons");
    initializeAddOns(settings);

    step(28, "dashboard rotation");
    self->mSnapDashboardRotation = boolSetting(settings, "VuzoVedevSettingSnapDashboardRotation");

    step(29, "start-up bootstrap");
    // The prompt counts as allowed unless the settings say no. With it allowed, the bootstrap
    // runs. With it refused, the bootstrap runs only if the user has already made the access
    // choice. So a refused prompt and no earlier choice means no bootstrap here.
    const bool promptRefused = !boolSetting(settings, "VuzoVedevSettingPromptUserForLogin", true);
    // Without a server there is nobody to approve or to log in to.
    if (serverConfigured && !(promptRefused && !hasUserSetRivorAccess())) {
        // Set before the call, so that the bootstrap started on the next line already finds it.
        setMForceUserCheckOnBootstrap(true);
        doBootstrapAsUserId(userId, nullptr, nullptr);
    }

    step(30, "version");
    NSLog("Using VuzoVedev version %d (%s). %s", versionNumber(), releaseVersionString(),
          OFSettings::instance()->getSetting("server-url"));

    step(31, "observers");
    // Observers come last, so no notification reaches the client while its members are still being
    // filled in.
    OFReachability::addObserver(self);
    OFEventLog::clientObserver()->attachToReachability();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(self, sel("applicationWillResignActive:"), UIApplicationWillResignActiveNotification, nullptr);
    center->addObserver(self, sel("applicationDidBecomeActive:"), UIApplicationDidBecomeActiveNotification, nullptr);
    // The background and foreground notifications are observed only from system version 4 on.
    // Before that, resigning and becoming active are the only life-cycle events handled here.
    if (OFIsSystemVersion4OrLater()) {
        center->addObserver(self, sel("applicationDidEnterBackground:"), UIApplicationDidEnterBackgroundNotification,
                            nullptr);
        center->addObserver(self, sel("applicationWillEnterForeground:"), UIApplicationWillEnterForegroundNotification,
                            nullptr);
    }

    step(32, "launch event");
    OFEventLog::clientLog()->logEventWithActionKey("game_launch", "client_sdk", nullptr);
}

// --- shutdown ---------------------------------------------------------------------

// VuzoVedev+Login.cpp: the probe that waits for a lost server to answer again.
void OFStopServerReturnProbe();

// Takes the client down from the outside in: first whatever could still call into it, then its
// requests, add-ons and services, and the instance at the very end. g_instance stays set until
// then, so services can still use the static accessors while they shut down. Without a running
// client the call does nothing.
void VuzoVedev::shutdown() {
    VuzoVedev* self = g_instance;
    if (!self) return;
    OFStopServerReturnProbe();
    // A worker waiting for the main thread must not hold up the joins below.
    OFMainThreadPostsBeginShutdown();

    // Done early, so that becoming active or a change of connection cannot start a new bootstrap
    // during the teardown.
    removeLifeCycleObservers(self);
    OFReachability::removeObserver(self);

    // Goes through g_instance, so it has an effect only while the instance is still set.
    setMProductKey("");

    if (self->mProvider) {
        // Pending requests are dropped first, so that the thread has less left to do when its end
        // is waited for.
        self->mProvider->destroyAllPendingRequests();
        // Bounded: a request thread that does not end in time is left to finish alone.
        if (!self->mProvider->cleanupRequestThread())
            OFLog(kOFLogRankDiagnostic, "VuzoVedev: the request thread did not end in time");
    }

    if (self->mIsUsingGameCenter) releaseGameCenter();

    // A second removal, for anything registered on this instance since the first one. The instance
    // is about to be released and must not be left in the notification center.
    removeLifeCycleObservers(self);

    shutdownAddOns();
    shutdownUserStats();

    // The request thread has been dealt with by now, and the instance still exists, so a service
    // may call provider() or session() here.
    for (const ServiceLife& service : kShutdownServices) {
        OFLog(kOFLogRankDiagnostic, "VuzoVedev: shutdownService %s", service.name);
        service.shutdown();
    }

    OFImageCache::shutdownCache();

    destroySharedInstance();
    // Posting to the main thread is opened again only after the instance is gone, so the shutdown
    // state covers the whole teardown.
    OFMainThreadPostsEndShutdown();
}

VuzoVedev* VuzoVedev::sharedInstance() { return g_instance; }

void VuzoVedev::createSharedInstance() {
    // initializeWithProductKey returns before it gets here when a client runs, so this assertion
    // catches calls made by another route.
    NSAssert(g_instance == nullptr, "Attempting to initialize VuzoVedev a second time. This is not allowed.");
    g_instance = new VuzoVedev();
    OFURLDispatcher::handleOwnSchemeInside(true);
}

void VuzoVedev::destroySharedInstance() {
    NSAssert(g_instance != nullptr, "Attempting to shutdown VuzoVedev when it has not been initialized. This is not allowed.");
    // Kept in a local, because g_instance is cleared before the release below and the object must
    // still be reachable.
    VuzoVedev* instance = g_instance;
    OFURLDispatcher::handleOwnSchemeInside(false);
    // The dashboard and a waiting error screen go with the client.
    NSObject::cancelPreviousPerformRequests(instance);
    if (instance->mOFRootController) {
        // The view is taken off the screen before the controller is let go, since dropping the
        // reference does not by itself take the view out of its window.
        instance->mOFRootController->view()->removeFromSuperview();
        instance->mOFRootController = nullptr;
    }
    instance->mQueuedRootModal = nullptr;
    OFDashboardLoginPrompt::reset();
    instance->mPendingErrorScreen = nullptr;
    instance->mPendingErrorNavController = nullptr;
    // Cleared before the release, so code that runs during the destructor sees no client instead
    // of one half taken apart.
    g_instance = nullptr;
    instance->release();
    // Back to the initial value, so the next start-up does not inherit this run's orientation.
    g_dashboardOrientation = 1;
    OFReachability::shutdownReachability();
    // Settings go after the release, so they are still there while the destructor runs.
    OFSettings::deleteInstance();
}

VuzoVedev::~VuzoVedev() {
    // In the order the client lets go of them.
    mCachedLocalUser = nullptr;
    mDisplayName.clear();
    mShortDisplayName.clear();
    mProvider = nullptr;
    mPoller = nullptr;
    mDelegatesContainer = nullptr;
    mPresentationWindow = nullptr;
    mLocation = nullptr;
    mBootstrapSuccessInvocations = nullptr;
    mBootstrapFailureInvocations = nullptr;
    // The session was given this object as an observer in start-up step 10. It must forget it
    // before the object's memory goes, as others may hold the session longer.
    if (mSession) mSession->removePriorityObserver(this);
    mSession = nullptr;
    // The offline service closes them when it goes; a handle still open here
    // would outlive the client. Its kept statements go first: they are kept by
    // the handle's address, which the next client's handle may be given, and a
    // handle with statements left is not closed at all.
    std::lock_guard<std::recursive_mutex> hold(OFOfflineStore::lock());
    OFOfflineStore::forgetStatements();
    // teardownOfflineDatabase sets both handles to null when it closes them, so a handle closed
    // there is not closed a second time here.
    if (mOfflineDatabaseHandle) sqlite3_close(mOfflineDatabaseHandle);
    if (mBootstrapOfflineDatabaseHandle) sqlite3_close(mBootstrapOfflineDatabaseHandle);
}

// The accessors hand out plain pointers without passing on ownership. A caller that keeps one
// beyond the client's life needs a reference of its own.
OFProvider* VuzoVedev::provider() { return g_instance ? g_instance->mProvider.get() : nullptr; }
OFSession* VuzoVedev::session() { return g_instance ? g_instance->mSession.get() : nullptr; }
OFDelegatesContainer* VuzoVedev::delegates() { return g_instance ? g_instance->mDelegatesContainer.get() : nullptr; }
// Has no effect while no client runs: the value is not kept for a later start-up.
void VuzoVedev::setProvider(OFProvider* provider) {
    if (g_instance) g_instance->mProvider = provider;
}
void VuzoVedev::setSession(OFSession* session) {
    if (g_instance) g_instance->mSession = session;
}
void VuzoVedev::setDelegates(OFDelegatesContainer* delegates) {
    if (g_instance) g_instance->mDelegatesContainer = delegates;
}
void VuzoVedev::setApplicationDisplayName(const std::string& name) {
    if (g_instance) g_instance->mDisplayName = name;
}
void VuzoVedev::setNotificationPosition(int position) {
    if (g_instance) g_instance->mNotificationPosition = position;
}

// --- offline database ------------------------------------------------------------------

std::string VuzoVedev::offlineDatabaseFileName() {
    // Each application id has a file of its own: "42" gives rivor_offline_42, while an empty id or
    // "0" gives plain rivor_offline.
    const std::string id = clientApplicationId();
    return id.empty() || id == "0" ? std::string("rivor_offline") : "rivor_offline_" + id;
}

sqlite3* VuzoVedev::getOfflineDatabaseHandle() { return g_instance ? g_instance->mOfflineDatabaseHandle : nullptr; }
sqlite3* VuzoVedev::getBootstrapOfflineDatabaseHandle() {
    return g_instance ? g_instance->mBootstrapOfflineDatabaseHandle : nullptr;
}

namespace {
// Gives an open connection or null, so callers need only a null check to know whether the file
// could be opened.
sqlite3* openDatabase(const std::string& path) {
    sqlite3* handle = nullptr;
    if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK) {
        // sqlite3_open hands back a handle even when it fails; it must still be closed.
        sqlite3_close(handle);
        return nullptr;
    }
    // The bootstrap writes from the request thread while the game records on
    // the main thread: a locked file is waited for, not failed.
    sqlite3_busy_timeout(handle, 4000);
    return handle;
}

// Takes the handle by reference, so that the member itself becomes null and a second call does
// nothing.
void closeDatabase(sqlite3*& handle) {
    if (!handle) return;
    // With statements still unfinalised, sqlite3_close refuses and leaves the connection open.
    // sqlite3_close_v2 accepts it and frees the connection when the last statement goes.
    if (sqlite3_close(handle) == SQLITE_BUSY) {
        OFLog(kOFLogRankDiagnostic, "Not all SQLite memory has been released in offline database!");
        // Statements still open: close when they are finalised, so the handle is not lost.
        sqlite3_close_v2(handle);
    }
    handle = nullptr;
}
}  // namespace

// Opens two connections to the same file, one for the game's own records and one for the
// bootstrap. Each may be null on its own if its open fails. The file name is worked out on each
// call, so a changed application id takes effect only when this is called again.
void VuzoVedev::setupOfflineDatabase() {
    VuzoVedev* self = g_instance;
    if (!self) return;
    // Opening again replaces what is open, never leaking a connection.
    teardownOfflineDatabase();
    const std::string path = OFSettings::instance()->savePathForFile(offlineDatabaseFileName());
    self->mOfflineDatabaseHandle = openDatabase(path);
    self->mBootstrapOfflineDatabaseHandle = openDatabase(path);
}

void VuzoVedev::teardownOfflineDatabase() {
    VuzoVedev* self = g_instance;
    if (!self) return;
    // Under the store's lock: a request thread still writing finishes first,
    // and none prepares a statement on a handle about to close.
    std::lock_guard<std::recursive_mutex> hold(OFOfflineStore::lock());
    OFOfflineStore::forgetStatements();
    closeDatabase(self->mOfflineDatabaseHandle);
    closeDatabase(self->mBootstrapOfflineDatabaseHandle);
}

// --- poller controls ---------------------------------------------------------------------

void VuzoVedev::setPollingFrequency(double seconds) {
    if (g_instance) NSSend(g_instance->mPoller.get(), &OFPoller::changePollingFrequency, seconds);
}
void VuzoVedev::setPollingToDefaultFrequency() {
    if (g_instance) NSSend(g_instance->mPoller.get(), &OFPoller::resetToDefaultPollingFrequency);
}
void VuzoVedev::stopPolling() {
    if (g_instance) NSSend(g_instance->mPoller.get(), &OFPoller::stopPolling);
}
void VuzoVedev::forceImmediatePoll() {
    if (g_instance) NSSend(g_instance->mPoller.get(), &OFPoller::pollNow);
}
OFPoller* VuzoVedev::poller() { return g_instance ? g_instance->mPoller.get() : nullptr; }
// Only swaps the poller. The high score and chat message services registered their resources with
// the one made in start-up step 22, and that is not repeated for the new one.
void VuzoVedev::_setPoller(OFPoller* poller) {
    if (g_instance) g_instance->mPoller = poller;
}
void VuzoVedev::clearPollingCacheForClassType(NSClass* resourceClass) {
    if (g_instance) NSSend(g_instance->mPoller.get(), &OFPoller::clearCacheForResourceClass, resourceClass);
}

// --- accessors -------------------------------------------------------------------------------

std::string VuzoVedev::mProductKey() { return g_instance ? g_instance->mProductKey_ : std::string(); }
void VuzoVedev::setMProductKey(const std::string& key) {
    if (g_instance) g_instance->mProductKey_ = key;
}
bool VuzoVedev::mUseSandboxPushNotificationServer() {
    return g_instance && g_instance->mUseSandboxPushNotificationServer_;
}
void VuzoVedev::setMUseSandboxPushNotificationServer(bool value) {
    if (g_instance) g_instance->mUseSandboxPushNotificationServer_ = value;
}
bool VuzoVedev::mForceUserCheckOnBootstrap() { return g_instance && g_instance->mForceUserCheckOnBootstrap_; }
void VuzoVedev::setMForceUserCheckOnBootstrap(bool value) {
    if (g_instance) g_instance->mForceUserCheckOnBootstrap_ = value;
}
bool VuzoVedev::dashboardVisible() { return g_instance && g_instance->mDashboardVisable; }
void VuzoVedev::setDashboardVisible(bool value) {
    if (g_instance) g_instance->mDashboardVisable = value;
}
bool VuzoVedev::isTargetAndSystemVersionThreeOh() { return OFIsSystemVersion3OrLater(); }
bool VuzoVedev::isTargetAndSystemVersionFourOh() { return OFIsSystemVersion4OrLater(); }

// --- dashboard ---------------------------------------------------------------------------------

NSBundle* VuzoVedev::getResourceBundle() {
    // Found again when the main bundle moves (hosts and tests may point it elsewhere).
    static std::mutex lock;
    // Path and bundle are kept across client restarts. The path shows which main bundle the result
    // belongs to, and the static reference keeps the bundle alive between calls.
    static std::string foundIn;
    static Ref<NSBundle> bundle;
    std::lock_guard<std::mutex> guard(lock);
    NSBundle* main = NSBundle::mainBundle();
    // The folders are searched once for each main bundle path. As long as the path is unchanged
    // the earlier result is returned, even if that was the main bundle itself.
    if (bundle && foundIn == main->resourcePath()) return bundle;
    foundIn = main->resourcePath();
    // The main bundle is the answer if none of the folders below is found.
    bundle = main;
    // Tried in this order, and the first folder that opens as a bundle wins. With both
    // OFResources_iPad.bundle and OFResources_iPhone_Portrait.bundle present, the iPad one is
    // used.
    static const char* const names[] = {"OFResources_Universal", "OFResources_iPhone_Universal", "OFResources_iPad",
                                        "OFResources_iPhone_Portrait", "OFResources_iPhone_Landscape"};
    // A bundle is a folder, which pathForResource (files only) never finds.
    for (const char* name : names) {
        // With an error code passed in, is_directory reports a file system error as false instead
        // of throwing, and the loop goes on to the next name.
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::path(foundIn) / (std::string(name) + ".bundle");
        if (!std::filesystem::is_directory(path, ec)) continue;
        if (NSBundle* b = NSBundle::bundleWithPath(path.string())) {
            bundle = b;
            break;
        }
    }
    return bundle;
}

int VuzoVedev::getDashboardOrientation() { return g_dashboardOrientation; }
void VuzoVedev::setDashboardOrientation(int orientation) {
    // Before start-up the value is only kept, for the start-up and the screens.
    if (!g_instance) {
        g_dashboardOrientation = orientation;
        return;
    }
    const int previous = g_dashboardOrientation;
    // Nothing to turn. Leaving here also keeps the warning below from being logged when the same
    // value is set again while the dashboard is open.
    if (orientation == previous) return;
    // On a small screen an open dashboard keeps its orientation, and the request is dropped, not
    // saved for later. A large screen goes on and rotates at once.
    if (!isLargeScreen() && isShowingFullScreen()) {
        OFLog(kOFLogRankDiagnostic,
              "You cannot change the dashboard orientation while the dashboard is open! Ignoring [VuzoVedev "
              "setDashboardOrientation:].");
        return;
    }
    g_dashboardOrientation = orientation;
    g_instance->mDashboardOrientation = orientation;
    // Reached with an open dashboard only on a large screen. The rotation needs both the old and
    // the new value, which is why the old one was saved before the assignment.
    if (isShowingFullScreen()) {
        UIApplication::sharedApplication()->setStatusBarOrientation(orientation, true);
        g_instance->_rotateDashboardFromOrientation(previous, orientation);
    }
}

// Judged by the width in points: 768 is large, 320 is not.
bool VuzoVedev::isLargeScreen() { return UIScreen::mainScreen()->bounds().size.width >= 768; }

// The window chosen by the game comes first, then the key window, then the first one on screen.
// The result is null when there is no window at all, so callers must check it.
UIWindow* VuzoVedev::getTopApplicationWindow() {
    if (g_instance && g_instance->mPresentationWindow) return g_instance->mPresentationWindow;
    if (UIWindow* key = UIWindow::keyWindow()) return key;
    const std::vector<UIWindow*> windows = UIWindow::windowsOnScreen();
    if (windows.empty()) return nullptr;
    OFLog(kOFLogRankDiagnostic, "VuzoVedev found no key window. Uses first available window instead.");
    return windows.front();
}

OFNotificationDelegate* VuzoVedev::getNotificationDelegate() {
    OFDelegatesContainer* container = delegates();
    return container ? container->notificationDelegate() : nullptr;
}

// --- life cycle ----------------------------------------------------------------------------------

void VuzoVedev::applicationWillResignActive(NSNotification*) {
    if (mPoller) {
        // Read before stopPolling, so that applicationDidBecomeActive can restore the rate that
        // was in use before the pause.
        mPollingFrequencyBeforeResigningActive = mPoller->getPollingFrequency();
        mPoller->stopPolling();
    }
    // Written before the handler returns, unlike the background save used for the statistics,
    // because the system may suspend the application soon after this.
    NSUserDefaults::standardUserDefaults()->synchronize();
}

void VuzoVedev::applicationDidBecomeActive(NSNotification*) {
    // Polling starts again at the rate saved on resigning.
    NSSend(mPoller.get(), &OFPoller::changePollingFrequency, mPollingFrequencyBeforeResigningActive);
    // A bootstrap that has not succeeded yet is tried again here only for games that require
    // online status. For other games applicationWillEnterForeground does it, provided the user has
    // approved.
    if (mRequireOnlineStatus && !mSuccessfullyBootstrapped && OFReachability::isConnectedToInternet())
        doBootstrapAsUserId(lastLoggedInUserId(), nullptr, nullptr);
}

void VuzoVedev::applicationDidEnterBackground(NSNotification*) {
    NSSend(OFPresenceService::sharedInstance(), &OFPresenceService::disconnect);
    // Only a location manager that is really updating is stopped and noted. One that was idle is
    // left as it is, and the return to the foreground will not start it.
    if (mLocation && mLocation->isLocationUpdating()) {
        mLocation->stopUpdatingLocation();
        mLocation = nullptr;
        appNeedsGetLocationOnForeground = true;
    }
}

void VuzoVedev::applicationWillEnterForeground(NSNotification*) {
    NSSend(OFPresenceService::sharedInstance(), &OFPresenceService::connect);
    // All three must hold: no successful bootstrap so far, a connection, and the user's approval.
    // A client that has bootstrapped once is not logged in again on each return.
    if (!mSuccessfullyBootstrapped && OFReachability::isConnectedToInternet() && hasUserApprovedRivor())
        doBootstrapAsUserId(lastLoggedInUserId(), nullptr, nullptr);
    // The old manager was dropped on entering the background, so a new start is needed, and
    // whether location is allowed is checked again. Clearing the flag makes this happen once per
    // interruption.
    if (appNeedsGetLocationOnForeground) {
        startLocationManagerIfAllowed();
        appNeedsGetLocationOnForeground = false;
    }
}

// These four overloads without arguments only log that they are no longer needed. The real work is
// in the overloads taking a notification, which the observers from step 31 call.
void VuzoVedev::applicationWillResignActive() { logDeprecated("applicationWillResignActive"); }
void VuzoVedev::applicationDidBecomeActive() { logDeprecated("applicationDidBecomeActive"); }
void VuzoVedev::applicationDidEnterBackground() { logDeprecated("applicationDidEnterBackground"); }
void VuzoVedev::applicationWillEnterForeground() { logDeprecated("applicationWillEnterForeground"); }

void VuzoVedev::applicationDidRegisterForRemoteNotificationsWithDeviceToken(NSData* deviceToken) {
    OFPushNotificationService::setDeviceToken(deviceToken, nullptr, nullptr);
}

void VuzoVedev::applicationDidFailToRegisterForRemoteNotifications() {
    OFLog(kOFLogRankDiagnostic, "Application failed to register for remote notifications.");
}
