#include "OFChatRoomDefinitionService.h"

NS_IMPLEMENT_CLASS(OFChatRoomDefinitionService, OFService)
OF_IMPLEMENT_SERVICE(OFChatRoomDefinitionService)

void OFChatRoomDefinitionService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
