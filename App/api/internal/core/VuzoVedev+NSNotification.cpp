/*
 * Turns events in the client into notifications with a fixed name and, where there is something to
 * tell, a user-info dictionary. Each VuzoVedev method picks its name constant, boxes plain numbers
 * as NSNumber and strings as NSString, builds the dictionary through userInfo and hands both to
 * post, the one place here that reaches OFPostNotificationOnMainThreadName. Nothing is remembered
 * between calls, so the caller decides whether a value has really changed. The name and key
 * constants are defined here too, once for the whole program, and the header makes them visible to
 * observers.
 */
#include "VuzoVedev+NSNotification.h"

#include <initializer_list>
#include <utility>

#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "NSNotificationCenter+VuzoVedev.h"
#include "OFUser.h"
#include "VuzoVedev.h"

// The header included above declares these extern, and that matters: a const pointer at namespace
// scope is otherwise private to its own file, and observers elsewhere would fail to link. Being
// plain pointers to literals, they are set before any constructor of a global object runs.
const char* const OFNSNotificationUserChanged = "OFNSNotificationUserChanged";
// A key inside the user info, not a notification: the constants with Info in their name are the
// dictionary keys for the notifications beside them.
const char* const OFNSNotificationInfoPreviousUser = "OFNSNotificationInfoPreviousUser";
const char* const OFNSNotificationInfoCurrentUser = "OFNSNotificationInfoCurrentUser";
const char* const OFNSNotificationUnviewedChallengeCountChanged = "OFNSNotificationUnviewedChallengeCountChanged";
const char* const OFNSNotificationInfoUnviewedChallengeCount = "OFNSNotificationInfoUnviewedChallengeCount";
const char* const OFNSNotificationPendingFriendCountChanged = "OFNSNotificationPendingFriendCountChanged";
const char* const OFNSNotificationInfoPendingFriendCount = "OFNSNotificationInfoPendingFriendCount";
const char* const OFNSNotificationAddFriend = "OFNSNotificationAddFriend";
const char* const OFNSNotificationRemoveFriend = "OFNSNotificationRemoveFriend";
const char* const OFNSNotificationInfoFriend = "OFNSNotificationInfoFriend";
const char* const OFNSNotificationUnreadAnnouncementCountChanged = "OFNSNotificationUnreadAnnouncementCountChanged";
const char* const OFNSNotificationInfoUnreadAnnouncementCount = "OFNSNotificationInfoUnreadAnnouncementCount";
const char* const OFNSNotificationUnreadInboxCountChanged = "OFNSNotificationUnreadInboxCountChanged";
const char* const OFNSNotificationInfoUnreadInboxCount = "OFNSNotificationInfoUnreadInboxCount";
const char* const OFNSNotificationUnreadIMCountChanged = "OFNSNotificationUnreadIMCountChanged";
const char* const OFNSNotificationInfoUnreadIMCount = "OFNSNotificationInfoUnreadIMCount";
const char* const OFNSNotificationUnreadPostCountChanged = "OFNSNotificationUnreadPostCountChanged";
const char* const OFNSNotificationInfoUnreadPostCount = "OFNSNotificationInfoUnreadPostCount";
const char* const OFNSNotificationUnreadInviteCountChanged = "OFNSNotificationUnreadInviteCountChanged";
const char* const OFNSNotificationInfoUnreadInviteCount = "OFNSNotificationInfoUnreadInviteCount";
const char* const OFNSNotificationDashboardOrientationChanged = "OFNSNotificationDashboardOrientationChanged";
const char* const OFNSNotificationInfoNewOrientation = "OFNSNotificationInfoNewOrientation";
const char* const OFNSNotificationInfoOldOrientation = "OFNSNotificationInfoOldOrientation";
const char* const OFNSNotificationDashboardWillAppear = "OFNSNotificationDashboardWillAppear";
const char* const OFNSNotificationDashboardWillDisappear = "OFNSNotificationDashboardWillDisappear";
const char* const OFNSNotificationBootstrapBegan = "OFNSNotificationBootstrapBegan";
// Despite its form this is a key as well: postBootstrapBegan stores the user's id under it, and
// nothing here posts it as a name.
const char* const OFNSNotificationBootstrapBeganUserId = "OFNSNotificationBootstrapBeganUserId";
const char* const OFNSNotificationBootstrapSucceeded = "OFNSNotificationBootstrapSucceeded";
const char* const OFNSNotificationBootstrapFailed = "OFNSNotificationBootstrapFailed";
const char* const OFNSNotificationBootstrapCompleted = "OFNSNotificationBootstrapCompleted";
const char* const OFNSNotificationUserCreated = "OFNSNotificationUserCreated";
const char* const OFNSNotificationExistingUserLoggedIn = "OFNSNotificationExistingUserLoggedIn";
const char* const OFNSNotificationXPUserSessionCompletedSuccessfully = "OFNSNotificationXPUserSessionCompletedSuccessfully";
const char* const OFNSNotificationXPUserSessionFailed = "OFNSNotificationXPUserSessionFailed";
const char* const OFNSNotificationParentalControlsChanged = "OFNSNotificationParentalControlsChanged";
const char* const OFNSNotificationAnnouncementRead = "OFNSNotificationAnnouncementRead";
const char* const OFNSNotificationApprovalScreenDidAppear = "OFNSNotificationApprovalScreenDidAppear";
const char* const OFNSNotificationApprovalScreenDidDisappear = "OFNSNotificationApprovalScreenDidDisappear";
const char* const OFNSNotificationFriendPresenceChanged = "OFNSNotificationFriendPresenceChanged";
// This key and the next have short values that differ from their constant names, so an observer
// that spells the text out must use "user" and "presence".
const char* const OFNSNotificationInfoUser = "user";
const char* const OFNSNotificationInfoPresence = "presence";
// No method here posts the online and offline names. VuzoVedev::switchToOnlineDashboard and
// switchToOfflineDashboard post them, without user info, when the dashboard changes mode.
const char* const OFNSNotificationUserOnline = "OFNSNotificationUserOnline";
const char* const OFNSNotificationUserOffline = "OFNSNotificationUserOffline";
const char* const OFNSNotificationFullscreenFrameOff = "OFNSNotificationFullscreenFrameOff";

namespace {
// The user info from its entries in order, up to the first missing object.
NSDictionary* userInfo(std::initializer_list<std::pair<NSObject*, const char*>> entries) {
    // Made before the entries are looked at, so the result is an empty dictionary rather than null
    // when the very first object is missing.
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    for (const auto& [object, key] : entries) {
        // Stops instead of skipping, so the order of the entries matters: with {null, previous
        // key} and {current, current key} the current user is left out too, while a null second
        // object still leaves the first in place.
        if (!object) break;
        info->setObject(object, key);
    }
    return info;
}

// The null between name and info is the sender: observers cannot tell from it who posted. Without
// a second argument the notification carries no dictionary at all, which differs from an empty
// one.
void post(const char* name, NSDictionary* info = nullptr) { OFPostNotificationOnMainThreadName(name, nullptr, info); }

// The count travels as an NSNumber, because the dictionary holds objects only. Zero is boxed like
// any other count, so it does not end the entries the way a null object would.
void postCount(const char* name, const char* key, unsigned long count) {
    post(name, userInfo({{NSNumber::numberWithUnsignedLongLong(count), key}}));
}
}  // namespace

// The previous user comes first, so when it is null the dictionary is empty even if there is a
// current user. With a previous user and a null current one, only the previous user is in it.
void VuzoVedev::postUserChangedNotificationFromUser(OFUser* previous, OFUser* current) {
    post(OFNSNotificationUserChanged,
         userInfo({{previous, OFNSNotificationInfoPreviousUser}, {current, OFNSNotificationInfoCurrentUser}}));
}

// This and the other count posters send the new total, not the difference, and post even when it
// equals the last one sent.
void VuzoVedev::postUnviewedChallengeCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationUnviewedChallengeCountChanged, OFNSNotificationInfoUnviewedChallengeCount, count);
}

void VuzoVedev::postPendingFriendsCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationPendingFriendCountChanged, OFNSNotificationInfoPendingFriendCount, count);
}

// Shares its key with postRemoveFriend, so one observer can read the friend the same way for both
// names.
void VuzoVedev::postAddFriend(OFUser* user) {
    post(OFNSNotificationAddFriend, userInfo({{user, OFNSNotificationInfoFriend}}));
}

void VuzoVedev::postRemoveFriend(OFUser* user) {
    post(OFNSNotificationRemoveFriend, userInfo({{user, OFNSNotificationInfoFriend}}));
}

void VuzoVedev::postUnreadAnnouncementCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationUnreadAnnouncementCountChanged, OFNSNotificationInfoUnreadAnnouncementCount, count);
}

void VuzoVedev::postUnreadInboxCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationUnreadInboxCountChanged, OFNSNotificationInfoUnreadInboxCount, count);
}

void VuzoVedev::postUnreadIMCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationUnreadIMCountChanged, OFNSNotificationInfoUnreadIMCount, count);
}

void VuzoVedev::postUnreadPostCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationUnreadPostCountChanged, OFNSNotificationInfoUnreadPostCount, count);
}

void VuzoVedev::postUnreadInviteCountChangedTo(unsigned long count) {
    postCount(OFNSNotificationUnreadInviteCountChanged, OFNSNotificationInfoUnreadInviteCount, count);
}

// Both arguments are plain ints, so swapping them would compile unnoticed: the new orientation
// comes first, the reverse of _rotateDashboardFromOrientation, which takes from and then to.
void VuzoVedev::postDashboardOrientationChangedTo(int newOrientation, int oldOrientation) {
    post(OFNSNotificationDashboardOrientationChanged,
         userInfo({{NSNumber::numberWithInt(newOrientation), OFNSNotificationInfoNewOrientation},
                   {NSNumber::numberWithInt(oldOrientation), OFNSNotificationInfoOldOrientation}}));
}

void VuzoVedev::postDashboardWillAppear() { post(OFNSNotificationDashboardWillAppear); }
void VuzoVedev::postDashboardWillDisappear() { post(OFNSNotificationDashboardWillDisappear); }

// A null pointer means that no user id is known: the notification then has no user info, and an
// observer must allow for that before looking up the id.
void VuzoVedev::postBootstrapBegan(const std::string* userId) {
    post(OFNSNotificationBootstrapBegan,
         userId ? userInfo({{NSString::stringWithString(*userId), OFNSNotificationBootstrapBeganUserId}}) : nullptr);
}

void VuzoVedev::postBootstrapSucceeded() {
    // The outcome goes out before the completed notification, as in postBootstrapFailed, so code
    // that only waits for the end can watch one name for both results.
    post(OFNSNotificationBootstrapSucceeded);
    post(OFNSNotificationBootstrapCompleted);
}

void VuzoVedev::postBootstrapFailed() {
    post(OFNSNotificationBootstrapFailed);
    post(OFNSNotificationBootstrapCompleted);
}

void VuzoVedev::postUserCreated() { post(OFNSNotificationUserCreated); }
void VuzoVedev::postExistingUserLoggedIn() { post(OFNSNotificationExistingUserLoggedIn); }
// Only the name tells the outcome; there is no user info with a reason for a failure.
void VuzoVedev::postXPUserSessionCompleted(bool success) {
    post(success ? OFNSNotificationXPUserSessionCompletedSuccessfully : OFNSNotificationXPUserSessionFailed);
}

void VuzoVedev::postParentalControlsChanged() { post(OFNSNotificationParentalControlsChanged); }
void VuzoVedev::postAnnouncementRead() { post(OFNSNotificationAnnouncementRead); }
void VuzoVedev::postApprovalScreenDidAppear() { post(OFNSNotificationApprovalScreenDidAppear); }
void VuzoVedev::postApprovalScreenDidDisappear() { post(OFNSNotificationApprovalScreenDidDisappear); }

void VuzoVedev::postFriendPresenceChanged(OFUser* user, NSObject* presence) {
    // Logged on the calling thread before the post. The cast gives the first %@ an NSObject
    // pointer, as presence already is.
    NSLog("User: %@, Presence: %@", static_cast<NSObject*>(user), presence);
    // The user leads the entries: without a presence the user is still sent, but without a user
    // the presence is dropped as well.
    post(OFNSNotificationFriendPresenceChanged,
         userInfo({{user, OFNSNotificationInfoUser}, {presence, OFNSNotificationInfoPresence}}));
}
