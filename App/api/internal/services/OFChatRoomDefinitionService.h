#pragma once
// The chat rooms a game offers.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChatRoomDefinitionService : public OFService {
    NS_CLASS(OFChatRoomDefinitionService, OFService)
    OF_SERVICE(OFChatRoomDefinitionService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
