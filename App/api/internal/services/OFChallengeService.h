#pragma once
// Challenges between players.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChallengeService : public OFService {
    NS_CLASS(OFChallengeService, OFService)
    OF_SERVICE(OFChallengeService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
