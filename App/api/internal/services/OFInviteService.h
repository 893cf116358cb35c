#pragma once
// Invitations to play a game.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFInviteService : public OFService {
    NS_CLASS(OFInviteService, OFService)
    OF_SERVICE(OFInviteService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
