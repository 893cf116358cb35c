#pragma once
// Who the player follows and who follows the player.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFFriendsService : public OFService {
    NS_CLASS(OFFriendsService, OFService)
    OF_SERVICE(OFFriendsService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
