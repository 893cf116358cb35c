#include "OFPushNotificationService.h"

#include "Foundation/NSData.h"
#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFPushNotificationService, OFService)
OF_IMPLEMENT_SERVICE(OFPushNotificationService)

void OFPushNotificationService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}

void OFPushNotificationService::setDeviceToken(NSData* deviceToken, OFInvocation*, OFInvocation*) {
    // The token itself is not logged: it addresses this device.
    OFLog(kOFLogRankDiagnostic, "OFPushNotificationService: device token of %u bytes not registered: no server yet",
          static_cast<unsigned>(deviceToken ? deviceToken->length() : 0));
}
