#include "OFSubscriptionService.h"

NS_IMPLEMENT_CLASS(OFSubscriptionService, OFService)
OF_IMPLEMENT_SERVICE(OFSubscriptionService)

void OFSubscriptionService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
