#pragma once
// Subscriptions to forum topics and conversations.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFSubscriptionService : public OFService {
    NS_CLASS(OFSubscriptionService, OFService)
    OF_SERVICE(OFSubscriptionService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
