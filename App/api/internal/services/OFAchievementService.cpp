#include "OFAchievementService.h"

#include <cstdlib>

#include "Foundation/NSStringFormat.h"
#include "OFAchievement.h"
#include "OFClientCallRecord.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "VuzoVedev.h"
#include "OFUnlockedAchievement.h"

NS_IMPLEMENT_CLASS(OFAchievementService, OFService,
    cls.method("onAchievementUpdated:", &OFAchievementService::onAchievementUpdated);)
OF_IMPLEMENT_SERVICE(OFAchievementService)

void OFAchievementService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFAchievement>(map);
    addKnownResource<OFUnlockedAchievement>(map);
}

double OFAchievementService::clampPercent(double percent) {
    if (!(percent < 100.0)) percent = 100.0;
    if (percent < 0.0) percent = 0.0;
    return percent;
}

OFRequestHandle* OFAchievementService::updateAchievement(const std::string& achievementId, double percentComplete,
                                                         bool showNotification, OFInvocation* onSuccess,
                                                         OFInvocation* onFailure) {
    // The call record is how the game's tests see what the game asked for.
    OFClientCallRecord::record("updateAchievement:andPercentComplete:andShowNotification:",
                               {achievementId, NSFormat("%.1f", percentComplete), showNotification ? "YES" : "NO"});
    // Game Center is not on this platform: a player who has not approved the
    // network has nowhere for progress to go.
    if (!VuzoVedev::hasUserApprovedRivor()) return nullptr;
    const double p = clampPercent(percentComplete);
    const std::string userId = VuzoVedev::lastLoggedInUserId();
    if (getPercentComplete(achievementId, userId) >= p) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    // Before the first login the progress is kept under "0" and adopted by
    // the first player who logs in, instead of being dropped.
    if (!localUpdateAchievement(achievementId, userId, p)) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFRequestHandle* handle = nullptr;
    if (p == 100.0 && std::atoll(userId.c_str()) > 0 && VuzoVedev::isOnline()) {
        OFAchievementService* self = sharedInstance();
        handle = updateAchievements({{achievementId, static_cast<double>(static_cast<float>(p))}},
                                    self ? OFInvocation::invocationForTarget(self, sel("onAchievementUpdated:"), onSuccess)
                                         : onSuccess,
                                    onFailure);
    }
    if (showNotification)
        OFNotification::sharedInstance()->showAchievementNotice(getAchievementLocalWithUnlockInfo(achievementId), p);
    return handle;
}

void OFAchievementService::onAchievementUpdated(NSObject* reply, OFInvocation* next) {
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(reply)) syncOfflineAchievements(series->objects());
    if (next) next->invokeWith(reply);
}
