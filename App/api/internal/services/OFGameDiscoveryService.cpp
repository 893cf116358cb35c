#include "OFGameDiscoveryService.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryService, OFService)
OF_IMPLEMENT_SERVICE(OFGameDiscoveryService)

void OFGameDiscoveryService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
