#include "OFUsersCredentialService.h"

NS_IMPLEMENT_CLASS(OFUsersCredentialService, OFService)
OF_IMPLEMENT_SERVICE(OFUsersCredentialService)

void OFUsersCredentialService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
