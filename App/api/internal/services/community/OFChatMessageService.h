#pragma once
// Messages of a chat room: not requested but polled while a room is open.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChatMessageService : public OFService {
    NS_CLASS(OFChatMessageService, OFService)
    OF_SERVICE(OFChatMessageService)

    void populateKnownResourceMap(OFResourceMap& map) override;
    void registerPolledResources(OFPoller* poller) override;

    // No request: success at once, with nothing.
    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);
    // Forgets the polled messages and polls at once (a room was entered).
    static void clearCacheAndPollNow();
};
