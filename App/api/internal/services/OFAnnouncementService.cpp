#include "OFAnnouncementService.h"

NS_IMPLEMENT_CLASS(OFAnnouncementService, OFService)
OF_IMPLEMENT_SERVICE(OFAnnouncementService)

void OFAnnouncementService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
