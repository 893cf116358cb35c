#pragma once
// Posts to the player's social networks, and where the game's notification
// images live. A service singleton: initializeService at start-up,
// shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFSocialNotification;

class OFSocialNotificationService : public OFService {
    NS_CLASS(OFSocialNotificationService, OFService)
    OF_SERVICE(OFSocialNotificationService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Success receives a series holding an OFImageUrl.
    static void getImageUrlForNotificationImageNamed(const std::string& imageName, OFInvocation* onSuccess,
                                                     OFInvocation* onFailure);
    // Publishes the post to its networks (0 "Fbconnect", 1 "Twitter", others skipped).
    static void sendSocialNotification(OFSocialNotification* notification, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);
};
