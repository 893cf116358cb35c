/*
 * Keeps a score, its blob and the leaderboard id together by storing what it is given.
 */
#include "OFPendingBlob.h"

#include "Foundation/NSData.h"

NS_IMPLEMENT_CLASS(OFPendingBlob, NSObject)

bool OFPendingBlob::initWithLeaderboardId(const std::string& id, int64_t s, NSData* b) {
    if (!NSObject::init()) return false;
    leaderboardId = id;
    score = s;
    blob = b;
    return true;
}
