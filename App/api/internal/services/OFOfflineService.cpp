/*
 * Ties the offline database to the service's lifetime: init sets it up and the destructor tears it
 * down.
 */
#include "OFOfflineService.h"

#include "OFGameProfilePageInfo.h"
#include "OFUser.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFOfflineService, OFService)
OF_IMPLEMENT_SERVICE(OFOfflineService)

bool OFOfflineService::init() {
    if (!OFService::init()) return false;
    // Reached only after the base init succeeds, so a failed start opens nothing.
    VuzoVedev::setupOfflineDatabase();
    return true;
}

OFOfflineService::~OFOfflineService() { VuzoVedev::teardownOfflineDatabase(); }

void OFOfflineService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFGameProfilePageInfo>(map);
    addKnownResource<OFUser>(map);
}
