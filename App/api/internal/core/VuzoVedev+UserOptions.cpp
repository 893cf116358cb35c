// The client's small persistent state in the user defaults, and the values
// the instance holds beside it (location, content permissions, banners).
#include <mutex>

#include "CoreLocation/CLLocation.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSValueConversions.h"
#include "NSString+VuzoVedev.h"
#include "OFAnnouncementService.h"
#include "OFGameProfilePageInfo.h"
#include "OFLocation.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "OFUserOptionsKeys.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

namespace {
NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }

// Keys of type "number bool": written as a number, read as an object (missing: NO).
bool numberBool(const char* key) {
    return NSBoolValue(defaults()->objectForKey(key));
}
void setNumberBool(const char* key, bool value) { defaults()->setObject(NSNumber::numberWithBool(value), key); }

std::string stringValue(const char* key) { return defaults()->stringForKey(key); }
void setStringValue(const char* key, const std::string& value) {
    defaults()->setObject(NSString::stringWithString(value), key);
}

std::mutex g_identifierLock;
std::string g_gameSpecificDeviceIdentifier;
}  // namespace

// --- registered defaults ---------------------------------------------------

void VuzoVedev::initializeUserOptions() {
    NSMutableDictionary* registered = NSMutableDictionary::dictionary();
    registered->setObject(NSString::stringWithString("YES"), kOFUserOptionShouldAutomaticallyPromptLogin);
    registered->setObject(NSKeyedArchiver::archivedDataWithRootObject(OFUser::invalidUser()), kOFUserOptionLocalUser);
    registered->setObject(NSKeyedArchiver::archivedDataWithRootObject(
                              OFGameProfilePageInfo::defaultInfo(applicationDisplayName(), applicationShortDisplayName())),
                          kOFUserOptionLocalGameInfo);
    defaults()->registerDefaults(registered);
}

void VuzoVedev::initializeSettings() {
    NSMutableDictionary* registered = NSMutableDictionary::dictionary();
    registered->setObject(NSString::stringWithString("30"), kOFUserOptionPollingFrequencyDefault);
    registered->setObject(NSString::stringWithString("3"), kOFUserOptionPollingFrequencyChat);
    defaults()->registerDefaults(registered);
}

// --- approval and prompts --------------------------------------------------

bool VuzoVedev::shouldAutomaticallyPromptLogin() {
    return NSBoolValue(defaults()->objectForKey(kOFUserOptionShouldAutomaticallyPromptLogin));
}
void VuzoVedev::setDontAutomaticallyPromptLogin() { setStringValue(kOFUserOptionShouldAutomaticallyPromptLogin, "NO"); }

bool VuzoVedev::hasUserApprovedRivor() { return stringValue(kOFUserOptionUserRivorApproval) == "YES"; }
bool VuzoVedev::hasUserSetRivorAccess() { return defaults()->objectForKey(kOFUserOptionUserRivorApproval) != nullptr; }
// The player's answer is written at once: a game killed after a log-out
// must not bring a withdrawn approval back at its next start.
void VuzoVedev::setUserApprovedRivor() {
    setStringValue(kOFUserOptionUserRivorApproval, "YES");
    defaults()->synchronize();
}
void VuzoVedev::setUserDeniedRivor() {
    setStringValue(kOFUserOptionUserRivorApproval, "NO");
    defaults()->synchronize();
}
void VuzoVedev::_resetHasUserSetRivorAccess() {
    defaults()->removeObjectForKey(kOFUserOptionUserRivorApproval);
    defaults()->synchronize();
}

void VuzoVedev::setShouldWarnOnIncompleteDelegates(bool value) {
    defaults()->setBool(value, kOFUserOptionShouldWarnOnIncompleteDelegates);
}

// --- local user and game ---------------------------------------------------

OFUser* VuzoVedev::storedLocalUser() {
    auto* data = NSCast<NSData>(defaults()->objectForKey(kOFUserOptionLocalUser));
    return data ? NSCast<OFUser>(NSKeyedUnarchiver::unarchiveObjectWithData(data)) : nullptr;
}

OFGameProfilePageInfo* VuzoVedev::storedLocalGameProfileInfo() {
    auto* data = NSCast<NSData>(defaults()->objectForKey(kOFUserOptionLocalGameInfo));
    return data ? NSCast<OFGameProfilePageInfo>(NSKeyedUnarchiver::unarchiveObjectWithData(data)) : nullptr;
}

OFUser* VuzoVedev::localUser() {
    VuzoVedev* instance = sharedInstance();
    if (!instance) return nullptr;
    Ref<OFUser> user;
    {
        std::lock_guard<std::mutex> hold(instance->mLocalUserLock);
        user = instance->mCachedLocalUser;
    }
    if (!user) {
        // A stored archive that no longer reads stands for no user at all:
        // the invalid user, as on a fresh installation.
        OFUser* stored = storedLocalUser();
        user = stored ? stored : OFUser::invalidUser();
        std::lock_guard<std::mutex> hold(instance->mLocalUserLock);
        if (instance->mCachedLocalUser) user = instance->mCachedLocalUser;
        else instance->mCachedLocalUser = user;
    }
    // Autoreleased, so that a player replaced on the bootstrap thread stays
    // alive for the caller on this one.
    user->retain()->autorelease();
    return user.get();
}

void VuzoVedev::setLocalUser(OFUser* user) {
    Ref<OFUser> previous = localUser();
    if (user) defaults()->setObject(NSKeyedArchiver::archivedDataWithRootObject(user), kOFUserOptionLocalUser);
    else defaults()->removeObjectForKey(kOFUserOptionLocalUser);
    if (VuzoVedev* instance = sharedInstance()) {
        std::lock_guard<std::mutex> hold(instance->mLocalUserLock);
        instance->mCachedLocalUser = user;
    }
    postUserChangedNotificationFromUser(previous, user);
}

OFGameProfilePageInfo* VuzoVedev::localGameProfileInfo() {
    OFGameProfilePageInfo* info = storedLocalGameProfileInfo();
    return info ? info : OFGameProfilePageInfo::defaultInfo(applicationDisplayName(), applicationShortDisplayName());
}

void VuzoVedev::setLocalGameProfileInfo(OFGameProfilePageInfo* info) {
    if (!info) return;
    defaults()->setObject(NSKeyedArchiver::archivedDataWithRootObject(info), kOFUserOptionLocalGameInfo);
    setClientApplicationId(info->resourceId());
}

std::string VuzoVedev::lastLoggedInUserId() {
    OFUser* user = localUser();
    if (!user) user = storedLocalUser();
    return user ? user->resourceId() : std::string("0");
}
std::string VuzoVedev::lastLoggedInUserName() { return NSSend(localUser(), &OFUser::name); }
std::string VuzoVedev::lastLoggedInUserProfilePictureUrl() { return NSSend(localUser(), &OFUser::profilePictureUrl); }
bool VuzoVedev::lastLoggedInUserUsesFacebookProfilePicture() {
    return NSSend(localUser(), &OFUser::usesFacebookProfilePicture);
}

void VuzoVedev::loggedInUserChangedNameTo(const std::string& name) {
    setLoggedInUserHasSetName(true);
    OFUser* user = localUser();
    if (!user) return;
    user->setName(name);
    setLocalUser(user);
}

bool VuzoVedev::appHasAchievements() { return NSSend(localGameProfileInfo(), &OFGameProfilePageInfo::hasAchievements); }
bool VuzoVedev::appHasChallenges() { return NSSend(localGameProfileInfo(), &OFGameProfilePageInfo::hasChallenges); }
bool VuzoVedev::appHasLeaderboards() { return NSSend(localGameProfileInfo(), &OFGameProfilePageInfo::hasLeaderboards); }
bool VuzoVedev::appHasFeaturedApplication() {
    return NSSend(localGameProfileInfo(), &OFGameProfilePageInfo::hasFeaturedApplication);
}

// --- flags of the last logged-in user ----------------------------------------

bool VuzoVedev::lastLoggedInUserHasSetName() { return numberBool(kOFUserOptionLastLoggedInUserHasSetName); }
void VuzoVedev::setLoggedInUserHasSetName(bool v) { setNumberBool(kOFUserOptionLastLoggedInUserHasSetName, v); }
bool VuzoVedev::lastLoggedInUserHadFriendsOnBootup() { return numberBool(kOFUserOptionLastLoggedInUserHadFriends); }
void VuzoVedev::setLoggedInUserHadFriendsOnBootup(bool v) { setNumberBool(kOFUserOptionLastLoggedInUserHadFriends, v); }
bool VuzoVedev::loggedInUserSharesOnlineStatus() { return numberBool(kOFUserOptionLoggedInUserSharesOnlineStatus); }
void VuzoVedev::setLoggedInUserSharesOnlineStatus(bool v) {
    setNumberBool(kOFUserOptionLoggedInUserSharesOnlineStatus, v);
}
bool VuzoVedev::loggedInUserHasNonDeviceCredential() { return numberBool(kOFUserOptionHasNonDeviceCredential); }
void VuzoVedev::setLoggedInUserHasNonDeviceCredential(bool v) { setNumberBool(kOFUserOptionHasNonDeviceCredential, v); }
bool VuzoVedev::loggedInUserHasHttpBasicCredential() { return numberBool(kOFUserOptionHasHttpBasicCredential); }
void VuzoVedev::setLoggedInUserHasHttpBasicCredential(bool v) { setNumberBool(kOFUserOptionHasHttpBasicCredential, v); }
bool VuzoVedev::loggedInUserHasFbconnectCredential() { return numberBool(kOFUserOptionHasFbconnectCredential); }
void VuzoVedev::setLoggedInUserHasFbconnectCredential(bool v) { setNumberBool(kOFUserOptionHasFbconnectCredential, v); }
bool VuzoVedev::loggedInUserHasTwitterCredential() { return numberBool(kOFUserOptionHasTwitterCredential); }
void VuzoVedev::setLoggedInUserHasTwitterCredential(bool v) { setNumberBool(kOFUserOptionHasTwitterCredential, v); }
bool VuzoVedev::loggedInUserIsNewUser() { return numberBool(kOFUserOptionIsNewUser); }
void VuzoVedev::setLoggedInUserIsNewUser(bool v) { setNumberBool(kOFUserOptionIsNewUser, v); }

// --- the game's identity on the server ---------------------------------------

std::string VuzoVedev::clientApplicationId() { return stringValue(kOFUserOptionClientApplicationId); }
void VuzoVedev::setClientApplicationId(const std::string& id) { setStringValue(kOFUserOptionClientApplicationId, id); }
std::string VuzoVedev::initialDashboardScreen() { return stringValue(kOFUserOptionInitialDashboardScreen); }
void VuzoVedev::setInitialDashboardScreen(const std::string& s) { setStringValue(kOFUserOptionInitialDashboardScreen, s); }
NSObject* VuzoVedev::initialDashboardModalContentURL() {
    return defaults()->objectForKey(kOFUserOptionInitialDashboardModalContentURL);
}
void VuzoVedev::setInitialDashboardModalContentURL(NSObject* url) {
    defaults()->setObject(url, kOFUserOptionInitialDashboardModalContentURL);
}
std::string VuzoVedev::clientApplicationIconUrl() { return stringValue(kOFUserOptionClientApplicationIconUrl); }
void VuzoVedev::setClientApplicationIconUrl(const std::string& url) {
    setStringValue(kOFUserOptionClientApplicationIconUrl, url);
}

// --- counts and their notifications ------------------------------------------

namespace {
// Counts never go below 0 when read back (a stored negative reads as 0).
long count(const char* key) {
    const long n = defaults()->integerForKey(key);
    return n < 0 ? 0 : n;
}
void setCount(const char* key, long n) { defaults()->setInteger(n < 0 ? 0 : n, key); }
}  // namespace

long VuzoVedev::unviewedChallengesCount() { return count(kOFUserOptionUnviewedChallengesCount); }
void VuzoVedev::setUnviewedChallengesCount(long n) {
    setCount(kOFUserOptionUnviewedChallengesCount, n);
    postUnviewedChallengeCountChangedTo(unviewedChallengesCount());
    updateApplicationBadge();
}

long VuzoVedev::pendingFriendsCount() { return count(kOFUserOptionPendingFriendsCount); }
void VuzoVedev::setPendingFriendsCount(long n) {
    setCount(kOFUserOptionPendingFriendsCount, n);
    postPendingFriendsCountChangedTo(pendingFriendsCount());
}

long VuzoVedev::unreadIMCount() { return count(kOFUserOptionUnreadIMCount); }
void VuzoVedev::setUnreadIMCount(long n) {
    setCount(kOFUserOptionUnreadIMCount, n);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadIMCountChangedTo(unreadIMCount());
}

long VuzoVedev::unreadPostCount() { return count(kOFUserOptionUnreadPostCount); }
void VuzoVedev::setUnreadPostCount(long n) {
    setCount(kOFUserOptionUnreadPostCount, n);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadPostCountChangedTo(unreadPostCount());
}

long VuzoVedev::unreadInviteCount() { return count(kOFUserOptionUnreadInviteCount); }
void VuzoVedev::setUnreadInviteCount(long n) {
    setCount(kOFUserOptionUnreadInviteCount, n);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadInviteCountChangedTo(unreadInviteCount());
}

void VuzoVedev::setUnreadIMCount(long im, long post, long invite) {
    setCount(kOFUserOptionUnreadIMCount, im);
    setCount(kOFUserOptionUnreadPostCount, post);
    setCount(kOFUserOptionUnreadInviteCount, invite);
    postUnreadInboxCountChangedTo(unreadInboxTotal());
    postUnreadIMCountChangedTo(unreadIMCount());
    postUnreadPostCountChangedTo(unreadPostCount());
    postUnreadInviteCountChangedTo(unreadInviteCount());
}

long VuzoVedev::unreadAccouncementCount() { return count(kOFUserOptionUnreadAnnouncementCount); }
void VuzoVedev::setUnreadAnnouncementCount(long n) {
    setCount(kOFUserOptionUnreadAnnouncementCount, n);
    postUnreadAnnouncementCountChangedTo(unreadAccouncementCount());
}

long VuzoVedev::unreadInboxTotal() { return unreadIMCount() + unreadPostCount() + unreadInviteCount(); }

std::string VuzoVedev::nowPlayingBadge() {
    return NSFormat("%u", static_cast<unsigned>(unviewedChallengesCount() + OFAnnouncementService::unreadAnnouncements()));
}
std::string VuzoVedev::myRivorBadge() {
    return NSFormat("%u", static_cast<unsigned>(pendingFriendsCount() + unreadInboxTotal()));
}

void VuzoVedev::updateApplicationBadge() {
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(unviewedChallengesCount());
}

// --- choices of the player -----------------------------------------------------

bool VuzoVedev::userHasRememberedChoiceForNotifications() {
    return defaults()->boolForKey(kOFUserOptionUserHasRememberedChoiceForNotifications);
}
void VuzoVedev::setUserHasRememberedChoiceForNotifications(bool v) {
    defaults()->setBool(v, kOFUserOptionUserHasRememberedChoiceForNotifications);
}
bool VuzoVedev::userAllowsNotifications() { return defaults()->boolForKey(kOFUserOptionUserAllowsNotifications); }
void VuzoVedev::setUserAllowsNotifications(bool v) { defaults()->setBool(v, kOFUserOptionUserAllowsNotifications); }

long VuzoVedev::userDistanceUnit() { return defaults()->integerForKey(kOFUserOptionDistanceUnit); }
void VuzoVedev::setUserDistanceUnit(long unit) {
    defaults()->setInteger(allowLocationServices() ? unit : 1, kOFUserOptionDistanceUnit);
    defaults()->synchronize();
}

namespace {
std::string announcementKey() { return std::string(kOFUserOptionLastAnnouncementDatePrefix) + VuzoVedev::lastLoggedInUserId(); }
}  // namespace

NSDate* VuzoVedev::lastAnnouncementDateForLocalUser() {
    const std::string key = announcementKey();
    if (auto* date = NSCast<NSDate>(defaults()->objectForKey(key))) return date;
    NSDate* past = NSDate::distantPast();
    defaults()->setObject(past, key);
    return past;
}

void VuzoVedev::setLastAnnouncementDateForLocalUser(NSDate* date) {
    if (!date) return;
    if (date->timeIntervalSince1970() > lastAnnouncementDateForLocalUser()->timeIntervalSince1970())
        defaults()->setObject(date, announcementKey());
}

NSObject* VuzoVedev::suggestionsForumId() { return defaults()->objectForKey(kOFUserOptionSuggestionsForumId); }
void VuzoVedev::setSuggestionsForumId(NSObject* id) { defaults()->setObject(id, kOFUserOptionSuggestionsForumId); }
bool VuzoVedev::doneWithGetTheMost() { return defaults()->boolForKey(kOFUserOptionDoneWithGetTheMost); }
void VuzoVedev::setDoneWithGetTheMost(bool v) { defaults()->setBool(v, kOFUserOptionDoneWithGetTheMost); }
bool VuzoVedev::isDisabled() { return defaults()->boolForKey(kOFUserOptionIsDisabled); }
void VuzoVedev::setDisabled(bool v) { defaults()->setBool(v, kOFUserOptionIsDisabled); }
bool VuzoVedev::isSynchedWithGameCenterAchievements() {
    return defaults()->boolForKey(kOFUserOptionSynchedWithGameCenterAchievements);
}
void VuzoVedev::setSynchWithGameCenterAchievements(bool v) {
    defaults()->setBool(v, kOFUserOptionSynchedWithGameCenterAchievements);
}
bool VuzoVedev::isSynchedWithGameCenterLeaderboards() {
    return defaults()->boolForKey(kOFUserOptionSynchedWithGameCenterLeaderboards);
}
void VuzoVedev::setSynchWithGameCenterLeaderboards(bool v) {
    defaults()->setBool(v, kOFUserOptionSynchedWithGameCenterLeaderboards);
}

namespace {
// The registered polling defaults are text, the stored ones int numbers.
long seconds(const char* key) {
    return NSIntValue(defaults()->objectForKey(key));
}
}  // namespace

long VuzoVedev::getPollingFrequencyDefault() { return seconds(kOFUserOptionPollingFrequencyDefault); }
void VuzoVedev::storePollingFrequencyDefault(long s) {
    defaults()->setObject(NSNumber::numberWithInt(static_cast<int>(s)), kOFUserOptionPollingFrequencyDefault);
}
long VuzoVedev::getPollingFrequencyInChat() { return seconds(kOFUserOptionPollingFrequencyChat); }
void VuzoVedev::storePollingFrequencyInChat(long s) {
    defaults()->setObject(NSNumber::numberWithInt(static_cast<int>(s)), kOFUserOptionPollingFrequencyChat);
}

// --- instance-held values -------------------------------------------------------

std::string VuzoVedev::applicationDisplayName() {
    VuzoVedev* instance = sharedInstance();
    return instance ? instance->mDisplayName : std::string();
}
std::string VuzoVedev::applicationShortDisplayName() {
    VuzoVedev* instance = sharedInstance();
    return instance ? instance->mShortDisplayName : std::string();
}

namespace {
bool parentalControlsOn() {
    OFSession* session = VuzoVedev::session();
    return session && session->parentalControlsEnabled();
}
}  // namespace

bool VuzoVedev::developerAllowsUserGeneratedContent() {
    VuzoVedev* instance = sharedInstance();
    return instance && !instance->mDeveloperDisabledUGC;
}
void VuzoVedev::_setDeveloperDisabledUserGeneratedContent(bool disabled) {
    if (VuzoVedev* instance = sharedInstance()) instance->mDeveloperDisabledUGC = disabled;
}
bool VuzoVedev::allowUserGeneratedContent() { return developerAllowsUserGeneratedContent() && !parentalControlsOn(); }
bool VuzoVedev::allowLocationServices() {
    VuzoVedev* instance = sharedInstance();
    return instance && !parentalControlsOn() && !instance->mDeveloperDisabledLocationServices;
}

int VuzoVedev::notificationPosition() {
    VuzoVedev* instance = sharedInstance();
    return instance ? instance->mNotificationPosition : 1;
}
bool VuzoVedev::invertNotifications() {
    VuzoVedev* instance = sharedInstance();
    return instance && (instance->mNotificationPosition == 0 || instance->mNotificationPosition == 2);
}

CLLocation* VuzoVedev::getUserLocation() {
    VuzoVedev* instance = sharedInstance();
    return instance ? NSSend(instance->mLocation.get(), &OFLocation::userLocation) : nullptr;
}

void VuzoVedev::setUserLocation(OFLocation* location) {
    if (VuzoVedev* instance = sharedInstance()) instance->mLocation = location;
}

void VuzoVedev::startLocationManagerIfAllowed() {
    VuzoVedev* instance = sharedInstance();
    if (!instance || userDistanceUnit() == 1 || !hasUserApprovedRivor()) return;
    instance->mLocation = Ref<OFLocation>::adopt(NSMake<OFLocation>([](OFLocation* l) { return l->init(); }));
}

std::string VuzoVedev::gameSpecificDeviceIdentifier() {
    std::lock_guard<std::mutex> hold(g_identifierLock);
    if (!g_gameSpecificDeviceIdentifier.empty()) return g_gameSpecificDeviceIdentifier;
    std::string applicationId = OFSettings::instance()->getSetting("client-application-id");
    if (applicationId.empty()) applicationId = clientApplicationId();
    if (applicationId.empty() || applicationId == "0") return "";
    g_gameSpecificDeviceIdentifier =
        OFStringSha1(NSFormat("OFGSDI.%s.%s", applicationId, UIDevice::currentDevice()->uniqueIdentifier()));
    return g_gameSpecificDeviceIdentifier;
}

void VuzoVedev::resetGameSpecificDeviceIdentifier() {
    std::lock_guard<std::mutex> hold(g_identifierLock);
    g_gameSpecificDeviceIdentifier.clear();
}
