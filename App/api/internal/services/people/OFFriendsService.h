/*
 * Declares static calls that change or list follow relations, each taking a success and a failure
 * invocation. They work on the single service instance, and when it does not exist the failure
 * invocation runs instead of a request. Calls that return a handle give the caller a hold on the
 * request; the void ones report through the invocations alone.
 */
#pragma once
// Who the player follows and who follows the player. A missing user id
// means the signed-in player ("me").
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFQueryStringWriter;

class OFFriendsService : public OFService {
    NS_CLASS(OFFriendsService, OFService)
    OF_SERVICE(OFFriendsService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Success receives an NSNumber: YES when the player follows anyone.
    static void isLocalUserFollowingAnyone(OFInvocation* onSuccess, OFInvocation* onFailure);
    // Ends the other user's following of the player; makeLocalUserStopFollowing works in the
    // opposite direction.
    static void removeLocalUsersFollower(const std::string& followerId, OFInvocation* onSuccess, OFInvocation* onFailure);
    // Returns null, after invoking onFailure, when the service is not running.
    static OFRequestHandle* makeLocalUserStopFollowing(const std::string& userId, OFInvocation* onSuccess,
                                                       OFInvocation* onFailure);
    static OFRequestHandle* makeLocalUserFollow(const std::string& userId, OFInvocation* onSuccess,
                                                OFInvocation* onFailure);
    // Pages through followers; the flag adds a filter to the query and is left out when false.
    static void getUsersFollowingUser(const std::string& userId, bool excludeUsersFollowedByTarget, int page,
                                      OFInvocation* onSuccess, OFInvocation* onFailure);
    // Mind the order: page comes before the flag here, and after it in getUsersFollowingUser.
    static void getUsersFollowingLocalUser(int page, bool excludeUsersFollowedByTarget, OFInvocation* onSuccess,
                                           OFInvocation* onFailure);
    // An empty application id means the running game.
    static void getUsersWithAppFollowedByUser(const std::string& applicationId, const std::string& userId, int page,
                                              OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getUsersWithAppFollowedByLocalUser(const std::string& applicationId, int page,
                                                   OFInvocation* onSuccess, OFInvocation* onFailure);
    // The writer may be null. One that is passed in gets user_id and scope added to it.
    static OFRequestHandle* getUsersFollowedByUser(const std::string& userId, OFQueryStringWriter* params,
                                                   OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getUsersFollowedByUser(const std::string& userId, int page, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);
    static void getUsersFollowedByLocalUser(int page, OFInvocation* onSuccess, OFInvocation* onFailure);
    static OFRequestHandle* getAllUsersFollowedByUserAlphabetical(const std::string& userId, OFInvocation* onSuccess,
                                                                  OFInvocation* onFailure);
    static OFRequestHandle* getAllUsersWithAppFollowedByUserAlphabetical(const std::string& applicationId,
                                                                         const std::string& userId,
                                                                         OFInvocation* onSuccess,
                                                                         OFInvocation* onFailure);
    static void getInvitableFriends(int page, OFInvocation* onSuccess, OFInvocation* onFailure);

    // Public because it is registered as a selector and called by an invocation. It turns the
    // reply into the number given to next.
    void onIsLocalUserFollowingAnyoneSuccess(OFPaginatedSeries* reply, OFInvocation* next);
};
