/*
 * Builds the requests that list the challenge types, fetch one by id, or page through the local
 * player's record per type. Each request method looks up the shared service first; without one it
 * invokes the failure invocation, if given, and sends nothing. Otherwise the two invocations
 * travel with the request and receive its outcome.
 */
#include "OFChallengeDefinitionService.h"

#include "OFActionRequest.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionStats.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFQueryStringWriter.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChallengeDefinitionService, OFService)
OF_IMPLEMENT_SERVICE(OFChallengeDefinitionService)

void OFChallengeDefinitionService::populateKnownResourceMap(OFResourceMap& map) {
    // The plain list and the stats list are both read from challenge_definitions.xml, so both
    // resource types are registered for this service.
    addKnownResource<OFChallengeDefinition>(map);
    addKnownResource<OFChallengeDefinitionStats>(map);
}

OFRequestHandle* OFChallengeDefinitionService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    if (!s) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    return s->getAction("challenge_definitions.xml", nullptr, onSuccess, onFailure, 0, nullptr);
}

OFRequestHandle* OFChallengeDefinitionService::getChallengeDefinitionWithId(const std::string& id,
                                                                            OFInvocation* onSuccess,
                                                                            OFInvocation* onFailure,
                                                                            bool callerTellsFailure) {
    auto* s = sharedInstance();
    // An empty id would build the path "challenge_definitions/.xml". The failure invocation runs
    // before this method returns, so a caller must be ready for its callback inside the call,
    // ahead of the null handle.
    if (!s || id.empty()) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    return s->getAction("challenge_definitions/" + id + ".xml", nullptr, onSuccess, onFailure, OFActionRequestSilent,
                        nullptr, callerTellsFailure);
}

void OFChallengeDefinitionService::getChallengeDefinitionStatsForLocalUser(unsigned page,
                                                                           const std::string& applicationId,
                                                                           const std::string& comparedToUserId,
                                                                           OFInvocation* onSuccess,
                                                                           OFInvocation* onFailure) {
    auto* s = sharedInstance();
    if (!s) {
        if (onFailure) onFailure->invoke();
        return;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // This flag sets the request apart from getIndex, which uses the same path without parameters.
    w->ioBoolToKey("challenge_definition_stats", true);
    w->ioIntToKey("per_page", 20);
    w->ioUIntToKey("page", page);
    // The application id is sent in every case, whereas an empty compared user id leaves its key
    // out, which asks for the local player's record alone.
    w->ioNSStringToKey("client_application_id", applicationId.empty() ? VuzoVedev::clientApplicationId() : applicationId);
    if (!comparedToUserId.empty()) w->ioNSStringToKey("compared_user_id", comparedToUserId);
    s->getAction("challenge_definitions.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloading Challenge Information"));
}
