#include "OFUserService.h"

#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFUserService, OFService)
OF_IMPLEMENT_SERVICE(OFUserService)

void OFUserService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
}
