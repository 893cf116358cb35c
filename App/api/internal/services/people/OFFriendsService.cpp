/*
 * Builds the requests about who follows whom and issues them on the running service instance. The
 * static methods reach that instance through runningFriendsService, directly or by way of another
 * method here, then fill a query writer and send a get, post or delete. The lists of followed
 * users share one overload of getUsersFollowedByUser, except for the paged list restricted to a
 * game, which builds its own query. Replies go straight to the caller's invocations; only
 * isLocalUserFollowingAnyone routes its reply through a method of this class first.
 */
#include "OFFriendsService.h"

#include "Foundation/NSNumber.h"
#include "OFGamePlayer.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFQueryStringWriter.h"
#include "OFUser.h"
#include "OFUsersCredential.h"
#include "VuzoVedev.h"

// The selector text must stay identical to the one passed to sel() in isLocalUserFollowingAnyone,
// because the invocation finds its method by that name.
NS_IMPLEMENT_CLASS(OFFriendsService, OFService,
                   cls.method("onIsLocalUserFollowingAnyoneSuccess:nextCall:",
                              &OFFriendsService::onIsLocalUserFollowingAnyoneSuccess);)
OF_IMPLEMENT_SERVICE(OFFriendsService)

namespace {
// Returns null when the service has no instance, and by then onFailure has already been invoked.
// Callers therefore just return and must not report the failure again. The failure arrives before
// the calling method returns, so a caller must be ready for it at once.
OFFriendsService* runningFriendsService(OFInvocation* onFailure) {
    OFFriendsService* s = OFFriendsService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
// An empty id becomes "me", while an id such as "42" passes unchanged.
std::string orMe(const std::string& userId) { return userId.empty() ? std::string("me") : userId; }
// An empty id becomes the client application id of the running game; any other id is used as
// given.
std::string orOwnGame(const std::string& applicationId) {
    return applicationId.empty() ? VuzoVedev::clientApplicationId() : applicationId;
}
NSArray* friendsParamsOf(OFQueryStringWriter* w) { return w->getQueryParametersAsOFURLRequestParameters(); }
}  // namespace

void OFFriendsService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
    addKnownResource<OFGamePlayer>(map);
    // Who plays a game comes with the networks not linked yet as the list's metadata.
    addKnownResource<OFUsersCredential>(map);
}

// Asks for page 1 with one entry per page, since a single followed user is enough to answer yes. A
// player who follows 200 people still gets a reply of at most one entry, so the count must not be
// read as a total.
void OFFriendsService::isLocalUserFollowingAnyone(OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", 1);
    w->ioIntToKey("per_page", 1);
    w->ioNSStringToKey("user_id", "me");
    w->ioNSStringToKey("scope", "people-of-interest");
    // The caller's onSuccess is handed over as the chained call and comes back as the next
    // argument of onIsLocalUserFollowingAnyoneSuccess. A failure skips that step and goes directly
    // to onFailure.
    s->getAction("users.xml", friendsParamsOf(w),
                 OFInvocation::invocationForTarget(s, sel("onIsLocalUserFollowingAnyoneSuccess:nextCall:"), onSuccess),
                 onFailure, 0, nullptr);
}

// Reduces the list to a boolean number: one entry gives YES, an empty or null series gives NO.
// Without a next invocation the answer is dropped.
void OFFriendsService::onIsLocalUserFollowingAnyoneSuccess(OFPaginatedSeries* reply, OFInvocation* next) {
    if (next) next->invokeWith(NSNumber::numberWithBool(reply && reply->count() > 0));
}

void OFFriendsService::removeLocalUsersFollower(const std::string& followerId, OFInvocation* onSuccess,
                                                OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The path is the same one makeLocalUserStopFollowing deletes, so this parameter is what sets
    // the two apart. Without it the request would end the player's following of that user instead
    // of removing the user as a follower.
    w->ioNSStringToKey("follower", "yes");
    s->deleteAction("users/" + followerId + "/following.xml", friendsParamsOf(w), onSuccess, onFailure, 2,
                    OFNotificationData::foreGroundDataWithText("Removed Follower"));
}

// The id goes into the path as it is, with no fallback to "me", so the caller must supply a real
// one. A null handle means the service was not running and onFailure has already been invoked.
OFRequestHandle* OFFriendsService::makeLocalUserStopFollowing(const std::string& userId, OFInvocation* onSuccess,
                                                              OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    return s ? s->deleteAction("users/" + userId + "/following.xml", nullptr, onSuccess, onFailure, 2,
                               OFNotificationData::foreGroundDataWithText("Stopped Following"))
             : nullptr;
}

// Uses the same path as makeLocalUserStopFollowing; only the post instead of the delete makes it a
// follow.
OFRequestHandle* OFFriendsService::makeLocalUserFollow(const std::string& userId, OFInvocation* onSuccess,
                                                       OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    return s ? s->postAction("users/" + userId + "/following.xml", nullptr, onSuccess, onFailure, 2,
                             OFNotificationData::foreGroundDataWithText("Followed"))
             : nullptr;
}

void OFFriendsService::getUsersFollowingUser(const std::string& userId, bool excludeUsersFollowedByTarget, int page,
                                             OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    // An empty id sends no user_id at all, unlike the lists of followed users, which send "me"
    // through orMe.
    if (!userId.empty()) w->ioNSStringToKey("user_id", userId);
    w->ioNSStringToKey("scope", "followers");
    // The filter is sent only when wanted; false leaves the key out instead of sending a false
    // value.
    if (excludeUsersFollowedByTarget) w->ioBoolToKey("im-not-following", true);
    s->getAction("users.xml", friendsParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Followers"));
}

// Takes page and flag in the opposite order to getUsersFollowingUser. An int and a bool convert
// into each other silently, so swapped arguments would still compile.
void OFFriendsService::getUsersFollowingLocalUser(int page, bool excludeUsersFollowedByTarget, OFInvocation* onSuccess,
                                                  OFInvocation* onFailure) {
    getUsersFollowingUser("", excludeUsersFollowedByTarget, page, onSuccess, onFailure);
}

// Both ids have their own fallback: with both empty, the request lists the people the signed-in
// player follows, narrowed to the running game.
void OFFriendsService::getUsersWithAppFollowedByUser(const std::string& applicationId, const std::string& userId,
                                                     int page, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    w->ioNSStringToKey("user_id", orMe(userId));
    w->ioNSStringToKey("scope", "people-of-interest");
    w->ioNSStringToKey("with_client_application", orOwnGame(applicationId));
    s->getAction("users.xml", friendsParamsOf(w), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Friends"));
}

void OFFriendsService::getUsersWithAppFollowedByLocalUser(const std::string& applicationId, int page,
                                                          OFInvocation* onSuccess, OFInvocation* onFailure) {
    getUsersWithAppFollowedByUser(applicationId, "", page, onSuccess, onFailure);
}

// Common end of the followed-user lists. It adds user_id and scope to the caller's own writer, so
// the writer is changed by the call and should not already hold those keys. With null params a
// fresh writer is used and the request carries neither a page nor a filter.
OFRequestHandle* OFFriendsService::getUsersFollowedByUser(const std::string& userId, OFQueryStringWriter* params,
                                                          OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = params ? params : OFQueryStringWriter::writer();
    w->ioNSStringToKey("user_id", orMe(userId));
    w->ioNSStringToKey("scope", "people-of-interest");
    return s->getAction("users.xml", friendsParamsOf(w), onSuccess, onFailure, 2,
                        OFNotificationData::foreGroundDataWithText("Downloaded Friends"));
}

void OFFriendsService::getUsersFollowedByUser(const std::string& userId, int page, OFInvocation* onSuccess,
                                              OFInvocation* onFailure) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    // The handle is dropped here, so a caller who needs it has to use the overload that takes a
    // writer.
    getUsersFollowedByUser(userId, w, onSuccess, onFailure);
}

void OFFriendsService::getUsersFollowedByLocalUser(int page, OFInvocation* onSuccess, OFInvocation* onFailure) {
    getUsersFollowedByUser("", page, onSuccess, onFailure);
}

// Sends the full-list flag in place of a page number, so there is no paging to drive from the
// caller.
OFRequestHandle* OFFriendsService::getAllUsersFollowedByUserAlphabetical(const std::string& userId,
                                                                         OFInvocation* onSuccess,
                                                                         OFInvocation* onFailure) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("full_alphabetical_list", true);
    return getUsersFollowedByUser(userId, w, onSuccess, onFailure);
}

// The same full list narrowed to one game, with not_sectioned added. The extra keys go into the
// writer before the shared overload appends user_id and scope.
OFRequestHandle* OFFriendsService::getAllUsersWithAppFollowedByUserAlphabetical(const std::string& applicationId,
                                                                                const std::string& userId,
                                                                                OFInvocation* onSuccess,
                                                                                OFInvocation* onFailure) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("full_alphabetical_list", true);
    w->ioNSStringToKey("with_client_application", orOwnGame(applicationId));
    w->ioNSStringToKey("not_sectioned", "yes");
    return getUsersFollowedByUser(userId, w, onSuccess, onFailure);
}

// Concerns the signed-in player only, as no user id is sent. Like isLocalUserFollowingAnyone it
// passes no notification data, where the other requests here supply a text.
void OFFriendsService::getInvitableFriends(int page, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningFriendsService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    s->getAction("invites/new/invitable_friends", friendsParamsOf(w), onSuccess, onFailure, 0, nullptr);
}
