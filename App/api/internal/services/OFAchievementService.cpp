#include "OFAchievementService.h"

#include "Foundation/NSStringFormat.h"
#include "OFClientCallRecord.h"

NS_IMPLEMENT_CLASS(OFAchievementService, OFService)
OF_IMPLEMENT_SERVICE(OFAchievementService)

void OFAchievementService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}

void OFAchievementService::updateAchievement(const std::string& achievementId, double percentComplete,
                                             bool showNotification) {
    OFClientCallRecord::record("updateAchievement:andPercentComplete:andShowNotification:",
                               {achievementId, NSFormat("%.1f", percentComplete), showNotification ? "YES" : "NO"});
}
