#pragma once
// The client's achievements. INTERIM (see OFClientCallRecord.h): calls are
// recorded and logged until the client core is built.
#include <string>

#include "Foundation/NSObject.h"

class OFAchievementService : public NSObject {
    NS_CLASS(OFAchievementService, NSObject)

    // Progress of an achievement; 100.0 unlocks it.
    static void updateAchievement(const std::string& achievementId, double percentComplete, bool showNotification);
};
