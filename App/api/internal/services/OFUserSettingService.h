#pragma once
// The player's settings on the server.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFUserSettingService : public OFService {
    NS_CLASS(OFUserSettingService, OFService)
    OF_SERVICE(OFUserSettingService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
