#pragma once
// Messages of a chat room; polled while a room is open.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChatMessageService : public OFService {
    NS_CLASS(OFChatMessageService, OFService)
    OF_SERVICE(OFChatMessageService)

    void populateKnownResourceMap(OFResourceMap& map) override;
};
