#pragma once
// Players' profiles and the games they play.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFProfileService : public OFService {
    NS_CLASS(OFProfileService, OFService)
    OF_SERVICE(OFProfileService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
