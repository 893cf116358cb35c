/*
 * Builds the requests for profiles, game lists and gamerscores under the "profiles/" path. The
 * request methods get the singleton from runningProfileService, which reports the failure when
 * there is none. Game lists and profiles then use pathUser to choose between "me" and another
 * player's id, and that choice also decides whether a comparison with the signed-in player is
 * asked for. Replies go straight to the caller's invocations.
 */
#include "OFProfileService.h"

#include "OFGamerscore.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFPlayedGame.h"
#include "OFQueryStringWriter.h"
#include "OFUser.h"
#include "OFUserGameStat.h"
#include "OFUsersCredential.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFProfileService, OFService)
OF_IMPLEMENT_SERVICE(OFProfileService)

namespace {
// When this returns nullptr, onFailure, if given, has already run; callers should simply return.
OFProfileService* runningProfileService(OFInvocation* onFailure) {
    OFProfileService* s = OFProfileService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
// "me" for the signed-in player; whether another player is asked about.
std::string pathUser(const std::string& userId, bool& other) {
    // With "42" signed in, "" and "42" both give "me" and set other to false, while "77" gives
    // "77" and sets it to true. The flag is written on every call, whatever it held before.
    other = !userId.empty() && userId != VuzoVedev::lastLoggedInUserId();
    return other ? userId : std::string("me");
}
}  // namespace

void OFProfileService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFPlayedGame>(map);
    addKnownResource<OFGamerscore>(map);
    addKnownResource<OFUserGameStat>(map);
    addKnownResource<OFUser>(map);
    addKnownResource<OFUsersCredential>(map);
}

void OFProfileService::getPlayedGamesForUser(const std::string& userId, bool favoriteGamesOnly, int page, int perPage,
                                             OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningProfileService(onFailure);
    if (!s) return;
    bool other = false;
    const std::string who = pathUser(userId, other);
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    w->ioIntToKey("per_page", perPage);
    // For player "77" the path is "profiles/77/list_games" and the comparison names "me"; for
    // one's own list the parameter is left out.
    if (other) w->ioNSStringToKey("compared_to_user_id", "me");
    // Sent only when wanted; an unfiltered list leaves the key out instead of sending false.
    if (favoriteGamesOnly) w->ioBoolToKey("only_favorites", true);
    s->getAction("profiles/" + who + "/list_games", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                 onFailure, 2, OFNotificationData::foreGroundDataWithText("Downloaded Game Information"));
}

void OFProfileService::getProfileForUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningProfileService(onFailure);
    if (!s) return;
    bool other = false;
    const std::string who = pathUser(userId, other);
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    if (other) w->ioNSStringToKey("compared_to_user_id", "me");
    s->getAction("profiles/" + who + "/", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 0,
                 nullptr);
}

void OFProfileService::getLocalPlayerProfile(OFInvocation* onSuccess, OFInvocation* onFailure) {
    // The empty id becomes "me" in the path, so the caller need not know the player's id.
    getProfileForUser("", onSuccess, onFailure);
}

// Only an empty id becomes "me" here; a given id goes into the path as it is, and no comparison is
// requested.
void OFProfileService::getGamerscoreForUser(const std::string& userId, OFInvocation* onSuccess,
                                            OFInvocation* onFailure) {
    if (auto* s = runningProfileService(onFailure))
        s->getAction("profiles/" + (userId.empty() ? std::string("me") : userId) + "/gamerscore", nullptr, onSuccess,
                     onFailure, 0, nullptr);
}

// Sent without invocations: neither success nor failure is reported, and without a running service
// the call does nothing.
void OFProfileService::viewedOwnProfilePage() {
    if (auto* s = runningProfileService(nullptr))
        s->getAction("profiles/viewed_own", nullptr, nullptr, nullptr, 3, nullptr);
}
