#pragma once
// The bootstrap of a user: the request that logs the player in and fills the
// user options. It comes with the login flow; until then the client starts no
// bootstrap.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFBootstrapService : public OFService {
    NS_CLASS(OFBootstrapService, OFService)
    OF_SERVICE(OFBootstrapService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
