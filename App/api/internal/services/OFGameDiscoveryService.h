#pragma once
// Lists of games to discover.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFGameDiscoveryService : public OFService {
    NS_CLASS(OFGameDiscoveryService, OFService)
    OF_SERVICE(OFGameDiscoveryService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
