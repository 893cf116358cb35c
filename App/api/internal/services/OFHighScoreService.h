#pragma once
// The client's leaderboards: a service singleton (initializeService at
// start-up, shutdownService at shutdown). INTERIM (see OFClientCallRecord.h):
// score submissions are recorded and logged until the high-score feature is
// built; neither invocation is called yet.
#include <cstdint>
#include <string>

#include "OFService.h"

class OFInvocation;

class OFHighScoreService : public OFService {
    NS_CLASS(OFHighScoreService, OFService)
    OF_SERVICE(OFHighScoreService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void setHighScore(int64_t score, const std::string& displayText, const std::string& leaderboardId,
                             bool silently, OFInvocation* onSuccess, OFInvocation* onFailure);
};
