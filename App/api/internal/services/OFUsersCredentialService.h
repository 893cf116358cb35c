#pragma once
// The player's credentials with social networks.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFUsersCredentialService : public OFService {
    NS_CLASS(OFUsersCredentialService, OFService)
    OF_SERVICE(OFUsersCredentialService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
