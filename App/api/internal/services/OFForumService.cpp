#include "OFForumService.h"

NS_IMPLEMENT_CLASS(OFForumService, OFService)
OF_IMPLEMENT_SERVICE(OFForumService)

void OFForumService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
