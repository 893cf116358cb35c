#pragma once
// The game's and the network's announcements.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "OFService.h"

class OFAnnouncementService : public OFService {
    NS_CLASS(OFAnnouncementService, OFService)
    OF_SERVICE(OFAnnouncementService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Announcements the player has not read: none until the service loads them.
    static unsigned unreadAnnouncements() { return 0; }
};
