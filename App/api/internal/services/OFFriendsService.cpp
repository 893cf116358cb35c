/*
 * Registers users as the resource this service recognises in replies.
 */
#include "OFFriendsService.h"

#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFFriendsService, OFService)
OF_IMPLEMENT_SERVICE(OFFriendsService)

void OFFriendsService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUser>(map);
}
