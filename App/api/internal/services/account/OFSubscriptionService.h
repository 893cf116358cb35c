#pragma once
// The forum threads and conversations the player follows.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFSubscriptionService : public OFService {
    NS_CLASS(OFSubscriptionService, OFService)
    OF_SERVICE(OFSubscriptionService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void getSubscriptionsPage(int page, OFInvocation* onSuccess, OFInvocation* onFailure);
};
