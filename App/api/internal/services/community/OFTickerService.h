#pragma once
// The news ticker's lines.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFTickerService : public OFService {
    NS_CLASS(OFTickerService, OFService)
    OF_SERVICE(OFTickerService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void getPage(int page, OFInvocation* onSuccess, OFInvocation* onFailure);
};
