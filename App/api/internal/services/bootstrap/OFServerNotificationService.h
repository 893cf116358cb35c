#pragma once
// The service of the notices the server attaches to any reply
// ("server_notification"): it issues no request of its own; it is where the
// notice's resource class is known, so that a notice read from a reply
// belongs to a service like every other resource.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFServerNotificationService : public OFService {
    NS_CLASS(OFServerNotificationService, OFService)
    OF_SERVICE(OFServerNotificationService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
