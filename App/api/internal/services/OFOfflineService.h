#pragma once
// The offline store's service: it opens the client's offline database when
// it starts and closes it when it goes. The schema, the bundle's offline
// configuration and the synchronisation come with the offline store.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFOfflineService : public OFService {
    NS_CLASS(OFOfflineService, OFService)
    OF_SERVICE(OFOfflineService)

    bool init() override;
    ~OFOfflineService() override;
    void populateKnownResourceMap(OFResourceMap& map) override;
};
