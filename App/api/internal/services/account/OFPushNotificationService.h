#pragma once
// The device's push-notification token, registered with the server.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class NSData;

class OFPushNotificationService : public OFService {
    NS_CLASS(OFPushNotificationService, OFService)
    OF_SERVICE(OFPushNotificationService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Sends the token with the environment the client's sandbox switch
    // names ("sandbox" when on) and the device's identifier; a nil token
    // fails at once.
    static void setDeviceToken(NSData* deviceToken, OFInvocation* onSuccess, OFInvocation* onFailure);
};
