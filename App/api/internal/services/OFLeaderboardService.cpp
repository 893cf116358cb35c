#include "OFLeaderboardService.h"

NS_IMPLEMENT_CLASS(OFLeaderboardService, OFService)
OF_IMPLEMENT_SERVICE(OFLeaderboardService)

void OFLeaderboardService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
