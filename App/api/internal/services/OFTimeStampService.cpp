#include "OFTimeStampService.h"

NS_IMPLEMENT_CLASS(OFTimeStampService, OFService)
OF_IMPLEMENT_SERVICE(OFTimeStampService)

void OFTimeStampService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
