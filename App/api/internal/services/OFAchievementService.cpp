#include "OFAchievementService.h"

#include "Foundation/NSStringFormat.h"
#include "OFAchievement.h"
#include "OFClientCallRecord.h"
#include "OFUnlockedAchievement.h"

NS_IMPLEMENT_CLASS(OFAchievementService, OFService)
OF_IMPLEMENT_SERVICE(OFAchievementService)

void OFAchievementService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFAchievement>(map);
    addKnownResource<OFUnlockedAchievement>(map);
}

void OFAchievementService::updateAchievement(const std::string& achievementId, double percentComplete,
                                             bool showNotification) {
    OFClientCallRecord::record("updateAchievement:andPercentComplete:andShowNotification:",
                               {achievementId, NSFormat("%.1f", percentComplete), showNotification ? "YES" : "NO"});
}
