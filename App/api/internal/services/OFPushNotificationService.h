#pragma once
// The device's push-notification token on the server. Registering it comes
// with the feature; until then setDeviceToken only logs (level 100).
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class NSData;

class OFPushNotificationService : public OFService {
    NS_CLASS(OFPushNotificationService, OFService)
    OF_SERVICE(OFPushNotificationService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void setDeviceToken(NSData* deviceToken, OFInvocation* onSuccess, OFInvocation* onFailure);
};
