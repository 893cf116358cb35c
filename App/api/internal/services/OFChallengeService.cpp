#include "OFChallengeService.h"

NS_IMPLEMENT_CLASS(OFChallengeService, OFService)
OF_IMPLEMENT_SERVICE(OFChallengeService)

void OFChallengeService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
