/*
 * Walks a batch of score entries and sends each one whose leaderboard maps to a Game Center
 * category, skipping the rest silently. The reports are independent: no outcome is collected for
 * the caller, and a failed one leaves only a diagnostic log line.
 */
#include "OFSubmitHighScoreToGameCenterOnly.h"

#include "OFHighScoreBatchEntry.h"
#include "OFLogging.h"
#include "VuzoVedevGameCenter.h"

NS_IMPLEMENT_CLASS(OFSubmitHighScoreToGameCenterOnly, NSObject)

void OFSubmitHighScoreToGameCenterOnly::submitToGameCenterOnlyWithScores(NSArray* scores) {
    // A null array ends the loop before count() is called.
    for (unsigned i = 0; scores && i < scores->count(); ++i) {
        auto* entry = dynamic_cast<OFHighScoreBatchEntry*>(scores->objectAtIndex(i));
        if (!entry) continue;
        const std::string category = VuzoVedevGameCenter::getGameCenterLeaderboardCategory(entry->leaderboardId);
        if (category.empty()) continue;
        // Copied into the callback, which may run after the entry and its array are gone.
        const std::string leaderboardId = entry->leaderboardId;
        VuzoVedevGameCenter::submitScoreToGameCenter(entry->score, category, [leaderboardId](const std::string& error) {
            if (!error.empty())
                OFLog(kOFLogRankDiagnostic, "Failed to submit leaderboard %s to GameCenter. Error %s",
                      leaderboardId.c_str(), error.c_str());
        });
    }
}
