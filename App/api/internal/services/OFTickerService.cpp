#include "OFTickerService.h"

NS_IMPLEMENT_CLASS(OFTickerService, OFService)
OF_IMPLEMENT_SERVICE(OFTickerService)

void OFTickerService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
