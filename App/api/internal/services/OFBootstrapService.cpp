#include "OFBootstrapService.h"

NS_IMPLEMENT_CLASS(OFBootstrapService, OFService)
OF_IMPLEMENT_SERVICE(OFBootstrapService)

void OFBootstrapService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
