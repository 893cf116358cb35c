/*
 * Builds the requests about games and the player's relation to them. The static calls first get
 * the shared instance through one helper, which also reports failure, then fill in defaults for
 * empty ids, write the query and send it. Several public calls are thin forms of another: the
 * profile page is a comparison with nobody, and favouriting and unfavouriting share one request.
 * One case, the running game's own page, is answered locally without reaching the server.
 */
#include "OFClientApplicationService.h"

#include "OFGameProfilePageComparisonInfo.h"
#include "OFGameProfilePageInfo.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFPlayerReview.h"
#include "OFInvocation.h"
#include "OFPlayedGame.h"
#include "OFQueryStringWriter.h"
#include "OFUser.h"
#include "OFUserGameStat.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFClientApplicationService, OFService)
OF_IMPLEMENT_SERVICE(OFClientApplicationService)

namespace {
// Returns the shared instance, or null after invoking onFailure if there is one. On null the
// caller should just return; reporting the failure again would invoke it twice.
OFClientApplicationService* runningClientApplicationService(OFInvocation* onFailure) {
    OFClientApplicationService* s = OFClientApplicationService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
// Replaces an empty id with the running game's own: "" becomes the client application id, while
// "42" stays "42".
std::string orOwn(const std::string& applicationId) {
    return applicationId.empty() ? VuzoVedev::clientApplicationId() : applicationId;
}
}  // namespace

// Lists the resource types that replies to this service may hold. A new call that answers with
// another type needs its class added here.
void OFClientApplicationService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFPlayedGame>(map);
    addKnownResource<OFUserGameStat>(map);
    addKnownResource<OFUser>(map);
    addKnownResource<OFGameProfilePageInfo>(map);
    addKnownResource<OFGameProfilePageComparisonInfo>(map);
    addKnownResource<OFPlayerReview>(map);
}

void OFClientApplicationService::getPlayerReviewForGame(const std::string& applicationId, const std::string& userId,
                                                        OFInvocation* onSuccess, OFInvocation* onFailure) {
    // No else branch is needed, as the helper has already reported the failure. With game "12" and
    // player "7" the path is client_applications/12/users/7.xml.
    if (auto* s = runningClientApplicationService(onFailure))
        s->getAction("client_applications/" + orOwn(applicationId) + "/users/" +
                         (userId.empty() ? VuzoVedev::lastLoggedInUserId() : userId) + ".xml",
                     nullptr, onSuccess, onFailure, 2, OFNotificationData::foreGroundDataWithText("Downloading"));
}

void OFClientApplicationService::getGameProfilePageComparisonInfo(const std::string& applicationId,
                                                                  const std::string& comparedToUserId,
                                                                  OFInvocation* onSuccess, OFInvocation* onFailure) {
    // Checked before the local shortcut below, so even the answer that needs no request fails when
    // the service is not running.
    auto* s = runningClientApplicationService(onFailure);
    if (!s) return;
    // Only a page without a compared player can come from the local profile; a comparison goes to
    // the server even for the running game.
    if (comparedToUserId.empty()) {
        OFGameProfilePageInfo* own = VuzoVedev::localGameProfileInfo();
        // If the own profile's id is "12", then "" and "12" are both answered here, while "13"
        // falls through to the request for apps/13.xml.
        if (applicationId.empty() || (own && applicationId == own->resourceId())) {
            // onSuccess runs before this method returns, so a caller must have its state ready
            // beforehand. The profile is wrapped in a series, so the handler gets a series here
            // too.
            if (onSuccess) onSuccess->invokeWith(OFPaginatedSeries::paginatedSeriesWithObject(own));
            return;
        }
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("game_profile_page_info", true);
    // Left out altogether when no player is compared, so the server is not sent an empty id.
    if (!comparedToUserId.empty()) w->ioNSStringToKey("compared_user_id", comparedToUserId);
    s->getAction("apps/" + orOwn(applicationId) + ".xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                 onFailure, 2, OFNotificationData::foreGroundDataWithText("Downloading Game Information"));
}

void OFClientApplicationService::getGameProfilePageInfo(const std::string& applicationId, OFInvocation* onSuccess,
                                                        OFInvocation* onFailure) {
    // The empty user id selects the page without a comparison, and with it the local shortcut for
    // the running game.
    getGameProfilePageComparisonInfo(applicationId, "", onSuccess, onFailure);
}

void OFClientApplicationService::getPlayedGamesInScope(const std::string& scope, int page, OFInvocation* onSuccess,
                                                       OFInvocation* onFailure) {
    auto* s = runningClientApplicationService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioIntToKey("page", page);
    // The scope string is passed through unchecked, so it has to be one the server knows.
    w->ioNSStringToKey("scope", scope);
    s->getAction("apps.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Game Information"));
}

void OFClientApplicationService::getPlayedGamesForLocalUsersFriends(int page, OFInvocation* onSuccess,
                                                                    OFInvocation* onFailure) {
    // Page 2 here becomes apps.xml with page 2 and the scope "people-of-interest".
    getPlayedGamesInScope("people-of-interest", page, onSuccess, onFailure);
}

// Shared by makeGameFavorite and unfavoriteGame. Returns the request's handle, or null when the
// service is not running, in which case onFailure has already been invoked.
OFRequestHandle* OFClientApplicationService::setGameIsFavorite(const std::string& applicationId, bool favorite,
                                                   const std::string& review, OFInvocation* onSuccess,
                                                   OFInvocation* onFailure) {
    auto* s = runningClientApplicationService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The review and the flag are both written between pushScope and popScope, which places them
    // under client_application_user; a parameter added after popScope would fall outside it.
    w->pushScope("client_application_user", false);
    // An empty review is omitted, so the request says nothing about a review instead of sending a
    // blank one.
    if (!review.empty()) w->ioNSStringToKey("review", review);
    w->ioBoolToKey("favorite", favorite);
    w->popScope();
    return s->postAction("client_applications/" + orOwn(applicationId) + "/users/review.xml",
                  w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2, nullptr);
}

OFRequestHandle* OFClientApplicationService::makeGameFavorite(const std::string& applicationId,
                                                              const std::string& reviewText, OFInvocation* onSuccess,
                                                              OFInvocation* onFailure) {
    return setGameIsFavorite(applicationId, true, reviewText, onSuccess, onFailure);
}

void OFClientApplicationService::unfavoriteGame(const std::string& applicationId, OFInvocation* onSuccess,
                                                OFInvocation* onFailure) {
    // The empty text keeps the review out of the request. The handle is dropped, so callers cannot
    // get at this request as they can with makeGameFavorite.
    setGameIsFavorite(applicationId, false, "", onSuccess, onFailure);
}

void OFClientApplicationService::viewedFanClub(const std::string& applicationId) {
    // There is no callback to report to: if the service is not running the call does nothing, and
    // the outcome of the request is not passed on either.
    auto* s = runningClientApplicationService(nullptr);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("client_application_id", orOwn(applicationId));
    s->getAction("client_application_users/fan_club", w->getQueryParametersAsOFURLRequestParameters(), nullptr, nullptr,
                 3, nullptr);
}

void OFClientApplicationService::removeGameFromLocalUsersList(const std::string& applicationId,
                                                              OFInvocation* onSuccess, OFInvocation* onFailure) {
    // The id is used as given, without the orOwn default, so the caller has to name the game.
    if (auto* s = runningClientApplicationService(onFailure))
        s->deleteAction("profile/games/" + applicationId, nullptr, onSuccess, onFailure, 3, nullptr);
}
