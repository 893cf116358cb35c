/*
 * Sends one Game Center report per achievement and joins the answers into a single outcome. The
 * ids are first translated to Game Center ids; those that have one are counted in mOutstanding and
 * then sent. Each answer comes back through onReported, which counts down and, at zero, invokes
 * success or failure. mEncounteredAnError remembers that some part failed, and mSentFailure lets
 * reportFailureOnce invoke the failure a single time.
 */
#include "OFSubmitAchievementToGameCenterOnly.h"

#include "OFLogging.h"
#include "VuzoVedevGameCenter.h"

NS_IMPLEMENT_CLASS(OFSubmitAchievementToGameCenterOnly, NSObject)

void OFSubmitAchievementToGameCenterOnly::submitToGameCenterOnlyWithIds(const std::vector<std::string>& ids,
                                                                      const std::vector<double>& percents,
                                                                      OFInvocation* onSuccess, OFInvocation* onFailure) {
    mSuccess = onSuccess;
    mFailure = onFailure;
    // The lists are parallel, percents[i] belonging to ids[i], so unequal lengths are refused
    // before anything is sent.
    if (ids.size() != percents.size() || !VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
        if (onFailure) onFailure->invoke();
        return;
    }
    mEncounteredAnError = false;
    if (ids.empty()) return;
    // Counted before any report: a report may answer at once.
    std::vector<std::pair<std::string, double>> mapped;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string gameCenterId = VuzoVedevGameCenter::getGameCenterAchievementId(ids[i]);
        if (gameCenterId.empty()) {
            // The mapped ids are still sent; this flag makes their last answer take the failure
            // branch instead of announcing success.
            mEncounteredAnError = true;
            reportFailureOnce();
            continue;
        }
        mapped.emplace_back(gameCenterId, percents[i]);
    }
    mOutstanding += static_cast<unsigned>(mapped.size());
    // Each callback holds its own reference, so the object lives until the last answer even if its
    // caller lets go.
    Ref<OFSubmitAchievementToGameCenterOnly> keep(this);
    for (const auto& [gameCenterId, percent] : mapped) {
        const std::string id = gameCenterId;
        VuzoVedevGameCenter::submitAchievementToGameCenter(
            id, percent, [keep, id](const std::string& error) { keep->onReported(id, error); });
    }
}

void OFSubmitAchievementToGameCenterOnly::reportFailureOnce() {
    if (mSentFailure) return;
    mSentFailure = true;
    if (mFailure) mFailure->invoke();
}

void OFSubmitAchievementToGameCenterOnly::onReported(const std::string& gameCenterId, const std::string& error) {
    if (mOutstanding > 0) --mOutstanding;
    if (!error.empty()) {
        OFLog(kOFLogRankDiagnostic, "Failed to submit %s to GameCenter.  Error %s", gameCenterId.c_str(), error.c_str());
        mEncounteredAnError = true;
    }
    // With three reports out, the answers bring the count to 2, 1 and 0, and only the third goes
    // on to an invocation.
    if (mOutstanding != 0) return;
    if (!mEncounteredAnError) {
        if (mSuccess) mSuccess->invoke();
    } else {
        reportFailureOnce();
    }
}
