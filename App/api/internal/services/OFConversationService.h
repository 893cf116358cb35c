#pragma once
// Instant-message conversations.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFConversationService : public OFService {
    NS_CLASS(OFConversationService, OFService)
    OF_SERVICE(OFConversationService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
