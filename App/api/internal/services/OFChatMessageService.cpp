#include "OFChatMessageService.h"

NS_IMPLEMENT_CLASS(OFChatMessageService, OFService)
OF_IMPLEMENT_SERVICE(OFChatMessageService)

void OFChatMessageService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
