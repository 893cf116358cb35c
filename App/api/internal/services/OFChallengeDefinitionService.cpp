#include "OFChallengeDefinitionService.h"

NS_IMPLEMENT_CLASS(OFChallengeDefinitionService, OFService)
OF_IMPLEMENT_SERVICE(OFChallengeDefinitionService)

void OFChallengeDefinitionService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
