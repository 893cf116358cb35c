#pragma once
// Forums, topics and posts.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFForumService : public OFService {
    NS_CLASS(OFForumService, OFService)
    OF_SERVICE(OFForumService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
