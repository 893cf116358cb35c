#pragma once
// Store descriptions of games.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFApplicationDescriptionService : public OFService {
    NS_CLASS(OFApplicationDescriptionService, OFService)
    OF_SERVICE(OFApplicationDescriptionService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    void getShowWithId(const std::string& applicationId, OFInvocation* onSuccess, OFInvocation* onFailure) override;
};
