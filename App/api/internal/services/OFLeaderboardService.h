#pragma once
// The game's leaderboards.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFLeaderboardService : public OFService {
    NS_CLASS(OFLeaderboardService, OFService)
    OF_SERVICE(OFLeaderboardService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
