#include "OFConversationService.h"

NS_IMPLEMENT_CLASS(OFConversationService, OFService)
OF_IMPLEMENT_SERVICE(OFConversationService)

void OFConversationService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
