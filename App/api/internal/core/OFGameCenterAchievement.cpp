/*
 * Sends achievement progress to the server and to Game Center and gives the caller one combined
 * outcome. Each side has its own status: submit marks those taking part as pending, their
 * callbacks settle them, and completionTest runs after each settled answer. It waits while either
 * side is pending, then invokes success or failure once per submit. A side left at kNotInvolved
 * holds nothing up.
 */
#include "OFGameCenterAchievement.h"

#include <cstdlib>

#include "OFAchievementService.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "VuzoVedev.h"
#include "VuzoVedevGameCenter.h"

NS_IMPLEMENT_CLASS(OFGameCenterAchievement, NSObject,
    cls.method("onVuzoVedevSuccess:", &OFGameCenterAchievement::onVuzoVedevSuccess);
    cls.method("onVuzoVedevFailure:", &OFGameCenterAchievement::onVuzoVedevFailure);)

OFRequestHandle* OFGameCenterAchievement::submit(OFInvocation* onSuccess, OFInvocation* onFailure) {
    mSuccess = onSuccess;
    mFailure = onFailure;
    mVuzoVedevStatus = kNotInvolved;
    mGameCenterStatus = kNotInvolved;
    mGameCenterCount = 0;
    mCompleted = false;

    // Both sides are marked before either is asked: an answer may come at once.
    const bool toServer = std::atoll(VuzoVedev::lastLoggedInUserId().c_str()) > 0 && !mAchievementIds.empty() &&
                          VuzoVedev::isOnline();
    // Collected before anything is sent, so the count is complete when the first answer arrives.
    // Percentages 100, 0 and 50, all with Game Center ids, give two entries and a count of 2.
    std::vector<std::pair<std::string, double>> mirrored;
    if (VuzoVedevGameCenter::isLoggedIntoGameCenter())
        for (std::size_t i = 0; i < mAchievementIds.size() && i < mPercentsComplete.size(); ++i) {
            const std::string gameCenterId = VuzoVedevGameCenter::getGameCenterAchievementId(mAchievementIds[i]);
            if (!gameCenterId.empty() && mPercentsComplete[i] != 0) mirrored.emplace_back(gameCenterId, mPercentsComplete[i]);
        }
    if (toServer) mVuzoVedevStatus = kPending;
    if (!mirrored.empty()) {
        mGameCenterStatus = kPending;
        mGameCenterCount = static_cast<unsigned>(mirrored.size());
    }

    OFRequestHandle* handle = nullptr;
    if (toServer) {
        std::vector<OFAchievementService::PendingProgress> entries;
        // Entries at 0 percent go to the server, though they are left out of the Game Center list.
        for (std::size_t i = 0; i < mAchievementIds.size() && i < mPercentsComplete.size(); ++i)
            entries.push_back({mAchievementIds[i], mPercentsComplete[i]});
        handle = OFAchievementService::updateAchievements(
            entries, OFInvocation::invocationForTarget(this, sel("onVuzoVedevSuccess:")),
            OFInvocation::invocationForTarget(this, sel("onVuzoVedevFailure:")));
    }
    Ref<OFGameCenterAchievement> keep(this);
    for (const auto& [gameCenterId, percent] : mirrored) {
        // Copied for the callback, which may run after the mirrored list is gone.
        const std::string id = gameCenterId;
        VuzoVedevGameCenter::submitAchievementToGameCenter(
            id, percent, [keep, id](const std::string& error) { keep->onGameCenterReported(id, error); });
    }
    // With neither side involved no callback will come, so this call reports success at once.
    completionTest();
    return handle;
}

void OFGameCenterAchievement::onGameCenterReported(const std::string& gameCenterId, const std::string& error) {
    if (mGameCenterCount > 0) --mGameCenterCount;
    if (!error.empty()) {
        OFLog(kOFLogRankDiagnostic, "Failed to submit %s to GameCenter.  Error %s", gameCenterId.c_str(), error.c_str());
        // One error fails the whole side without waiting for the rest. A later success cannot undo
        // it, because the branch below requires kPending.
        mGameCenterStatus = kFailed;
    } else if (mGameCenterCount == 0 && mGameCenterStatus == kPending) {
        mGameCenterStatus = kSucceeded;
    }
    completionTest();
}

void OFGameCenterAchievement::onVuzoVedevSuccess(NSObject* page) {
    if (mVuzoVedevStatus != kPending) {
        OFLog(kOFLogRankDiagnostic, "Achievement state is invalid");
        return;
    }
    // Kept because Game Center may answer last, and the caller's invocation is given this page
    // then.
    mVuzoVedevPage = page;
    mVuzoVedevStatus = kSucceeded;
    // Settled as soon as the server has it, whether or not Game Center ever answers.
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(page)) OFAchievementService::syncOfflineAchievements(series->objects());
    completionTest();
}

void OFGameCenterAchievement::onVuzoVedevFailure(NSObject* page) {
    if (mVuzoVedevStatus != kPending) {
        OFLog(kOFLogRankDiagnostic, "Achievement state is invalid");
        return;
    }
    mVuzoVedevPage = page;
    mVuzoVedevStatus = kFailed;
    completionTest();
}

void OFGameCenterAchievement::completionTest() {
    if (mCompleted || mVuzoVedevStatus == kPending || mGameCenterStatus == kPending) return;
    // Set before invoking, so a Game Center report arriving after the outcome does not notify the
    // caller again.
    mCompleted = true;
    // Only the server's answer settles rows (on arrival, above); Game Center
    // alone never does, or progress the server has not had would stop being
    // pending and never reach it.
    if (mVuzoVedevStatus == kSucceeded) OFAchievementService::finishAchievementsPage(mVuzoVedevPage.get(), mSync, mBatch);
    // Failure on either side wins: if the server succeeds and Game Center fails, mFailure runs
    // with the server's page.
    if (mVuzoVedevStatus == kFailed || mGameCenterStatus == kFailed) {
        if (mFailure) mFailure->invokeWith(mVuzoVedevPage.get());
    } else if (mSuccess) {
        mSuccess->invokeWith(mVuzoVedevPage.get());
    }
}
