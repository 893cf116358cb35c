#pragma once
// Chat rooms the player is in.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChatRoomInstanceService : public OFService {
    NS_CLASS(OFChatRoomInstanceService, OFService)
    OF_SERVICE(OFChatRoomInstanceService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
