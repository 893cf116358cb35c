#pragma once
// The client's leaderboards. INTERIM (see OFClientCallRecord.h): calls are
// recorded and logged until the client core is built; neither invocation is
// called yet.
#include <cstdint>
#include <string>

#include "Foundation/NSObject.h"

class OFInvocation;

class OFHighScoreService : public NSObject {
    NS_CLASS(OFHighScoreService, NSObject)

    static void setHighScore(int64_t score, const std::string& displayText, const std::string& leaderboardId,
                             bool silently, OFInvocation* onSuccess, OFInvocation* onFailure);
};
