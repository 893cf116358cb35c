#pragma once
// The game's challenge types and the local player's record per type.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFChallengeDefinitionService : public OFService {
    NS_CLASS(OFChallengeDefinitionService, OFService)
    OF_SERVICE(OFChallengeDefinitionService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);
    // An empty id fails at once, without a request. With `callerTellsFailure`
    // an ordinary refusal shows no error of the request layer: the caller
    // says what went wrong.
    static OFRequestHandle* getChallengeDefinitionWithId(const std::string& id, OFInvocation* onSuccess,
                                                         OFInvocation* onFailure, bool callerTellsFailure = false);
    // An empty application id means the game's own.
    static void getChallengeDefinitionStatsForLocalUser(unsigned page, const std::string& applicationId,
                                                        const std::string& comparedToUserId, OFInvocation* onSuccess,
                                                        OFInvocation* onFailure);
};
