#pragma once
// A game's profile page, alone or compared with another player.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFClientApplicationService : public OFService {
    NS_CLASS(OFClientApplicationService, OFService)
    OF_SERVICE(OFClientApplicationService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
