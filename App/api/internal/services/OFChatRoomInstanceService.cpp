#include "OFChatRoomInstanceService.h"

NS_IMPLEMENT_CLASS(OFChatRoomInstanceService, OFService)
OF_IMPLEMENT_SERVICE(OFChatRoomInstanceService)

void OFChatRoomInstanceService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
