#pragma once
// Players by id and name.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFUserService : public OFService {
    NS_CLASS(OFUserService, OFService)
    OF_SERVICE(OFUserService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
