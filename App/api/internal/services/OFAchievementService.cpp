#include "OFAchievementService.h"

#include "Foundation/NSStringFormat.h"
#include "OFClientCallRecord.h"

NS_IMPLEMENT_CLASS(OFAchievementService, NSObject)

void OFAchievementService::updateAchievement(const std::string& achievementId, double percentComplete,
                                             bool showNotification) {
    OFClientCallRecord::record("updateAchievement:andPercentComplete:andShowNotification:",
                               {achievementId, NSFormat("%.1f", percentComplete), showNotification ? "YES" : "NO"});
}
