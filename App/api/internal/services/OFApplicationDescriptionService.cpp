#include "OFApplicationDescriptionService.h"

NS_IMPLEMENT_CLASS(OFApplicationDescriptionService, OFService)
OF_IMPLEMENT_SERVICE(OFApplicationDescriptionService)

void OFApplicationDescriptionService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
