#include "OFSocialNotificationService.h"

NS_IMPLEMENT_CLASS(OFSocialNotificationService, OFService)
OF_IMPLEMENT_SERVICE(OFSocialNotificationService)

void OFSocialNotificationService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
