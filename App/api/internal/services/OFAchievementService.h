#pragma once
// The client's achievements: a service singleton (initializeService at
// start-up, shutdownService at shutdown). INTERIM (see OFClientCallRecord.h):
// updates are recorded and logged until the achievement feature is built.
#include <string>

#include "OFService.h"

class OFAchievementService : public OFService {
    NS_CLASS(OFAchievementService, OFService)
    OF_SERVICE(OFAchievementService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Progress of an achievement; 100.0 unlocks it.
    static void updateAchievement(const std::string& achievementId, double percentComplete, bool showNotification);
};
