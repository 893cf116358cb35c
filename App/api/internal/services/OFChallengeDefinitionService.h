#pragma once
// The challenges a game defines.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChallengeDefinitionService : public OFService {
    NS_CLASS(OFChallengeDefinitionService, OFService)
    OF_SERVICE(OFChallengeDefinitionService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
