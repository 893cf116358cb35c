/*
 * Fetches an application's leaderboards from the server, or hands the request to the local list
 * when that is not possible. Both routes take the same success and failure invocations.
 */
#include "OFLeaderboardService.h"

#include "OFLeaderboard.h"
#include "OFNotificationData.h"
#include "OFQueryStringWriter.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFLeaderboardService, OFService)
OF_IMPLEMENT_SERVICE(OFLeaderboardService)

void OFLeaderboardService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFLeaderboard>(map); }

void OFLeaderboardService::getLeaderboardsForApplication(const std::string& applicationId,
                                                         const std::string& comparedToUserId, OFInvocation* onSuccess,
                                                         OFInvocation* onFailure) {
    OFLeaderboardService* self = sharedInstance();
    // A null service takes the local route too, because getAction below is called on it. Neither
    // id is passed on, so the local result does not depend on them.
    if (!self || !VuzoVedev::isOnline()) {
        getLeaderboardsLocalInvocation(onSuccess, onFailure);
        return;
    }
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    if (!comparedToUserId.empty()) params->ioNSStringToKey("compared_user_id", comparedToUserId);
    OFNotificationData* notice = OFNotificationData::dataWithText("Downloaded Leaderboards", 5);
    notice->setNotificationType(2);
    // An id of "12" requests client_applications/12/leaderboards.xml, an empty one
    // client_applications/@me/leaderboards.xml.
    const std::string app = applicationId.empty() ? std::string("@me") : applicationId;
    self->getAction("client_applications/" + app + "/leaderboards.xml",
                    params->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2, notice);
}
