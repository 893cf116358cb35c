/*
 * Adds the server notification's class to the resources this service knows; nothing else happens
 * here.
 */
#include "OFServerNotificationService.h"

#include "OFServerNotification.h"

NS_IMPLEMENT_CLASS(OFServerNotificationService, OFService)
OF_IMPLEMENT_SERVICE(OFServerNotificationService)

void OFServerNotificationService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFServerNotification>(map);
}
