#pragma once
// A score's blob held in memory until the server has answered the score
// with upload parameters; one per leaderboard.
#include <cstdint>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Foundation/NSData.h"

class NSData;

class OFPendingBlob : public NSObject {
    NS_CLASS(OFPendingBlob, NSObject)

    bool initWithLeaderboardId(const std::string& leaderboardId, int64_t score, NSData* blob);

    std::string leaderboardId;
    int64_t score = 0;
    Ref<NSData> blob;
};
