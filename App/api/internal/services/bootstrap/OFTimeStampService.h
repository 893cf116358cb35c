#pragma once
// The server's time.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFTimeStampService : public OFService {
    NS_CLASS(OFTimeStampService, OFService)
    OF_SERVICE(OFTimeStampService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static OFRequestHandle* getServerTime(OFInvocation* onSuccess, OFInvocation* onFailure);
};
