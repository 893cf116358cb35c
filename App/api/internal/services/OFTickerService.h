#pragma once
// The dashboard's news ticker.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFTickerService : public OFService {
    NS_CLASS(OFTickerService, OFService)
    OF_SERVICE(OFTickerService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
