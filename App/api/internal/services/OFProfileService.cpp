/*
 * Makes OFUser the resource type this service recognises in a reply.
 */
#include "OFProfileService.h"

#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFProfileService, OFService)
OF_IMPLEMENT_SERVICE(OFProfileService)

void OFProfileService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
}
