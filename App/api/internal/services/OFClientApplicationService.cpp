/*
 * Registers users and game profile page infos as the resources this service recognises in replies,
 * using addKnownResource for each.
 */
#include "OFClientApplicationService.h"

#include "OFUser.h"
#include "OFGameProfilePageInfo.h"

NS_IMPLEMENT_CLASS(OFClientApplicationService, OFService)
OF_IMPLEMENT_SERVICE(OFClientApplicationService)

void OFClientApplicationService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
    addKnownResource<OFGameProfilePageInfo>(map);
}
