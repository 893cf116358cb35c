#include "OFHighScoreService.h"

#include "Foundation/NSStringFormat.h"
#include "OFClientCallRecord.h"
#include "OFInvocation.h"

NS_IMPLEMENT_CLASS(OFHighScoreService, OFService)
OF_IMPLEMENT_SERVICE(OFHighScoreService)

void OFHighScoreService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}

void OFHighScoreService::setHighScore(int64_t score, const std::string& displayText, const std::string& leaderboardId,
                                      bool silently, OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFClientCallRecord::record(
        "setHighScore:withDisplayText:forLeaderboard:silently:onSuccessInvocation:onFailureInvocation:",
        {NSFormat("%lld", static_cast<long long>(score)), displayText, leaderboardId, silently ? "YES" : "NO",
         onSuccess ? "invocation" : "nil", onFailure ? "invocation" : "nil"});
}
