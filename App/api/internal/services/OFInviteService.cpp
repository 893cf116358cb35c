#include "OFInviteService.h"

NS_IMPLEMENT_CLASS(OFInviteService, OFService)
OF_IMPLEMENT_SERVICE(OFInviteService)

void OFInviteService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
