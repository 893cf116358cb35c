#pragma once
// The kinds of chat room.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFChatRoomDefinitionService : public OFService {
    NS_CLASS(OFChatRoomDefinitionService, OFService)
    OF_SERVICE(OFChatRoomDefinitionService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // The page is not sent: the server answers every kind at once.
    static OFRequestHandle* getPage(int page, bool includeGlobalRooms, bool includeDeveloperRooms,
                                    bool includeApplicationRooms, bool includeLastVisitedRoom, OFInvocation* onSuccess,
                                    OFInvocation* onFailure);
    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);
};
