#pragma once
// Posts to the player's social networks.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFSocialNotificationService : public OFService {
    NS_CLASS(OFSocialNotificationService, OFService)
    OF_SERVICE(OFSocialNotificationService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
