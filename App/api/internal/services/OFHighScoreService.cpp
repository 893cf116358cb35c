/*
 * Records score submissions and holds blobs waiting to go with a score. Pending blobs live in an
 * array of the service instance, at most one per leaderboard, and the static methods reach it
 * through sharedInstance. Without an instance, storing and removing do nothing and a lookup gives
 * null.
 */
#include "OFHighScoreService.h"

#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "OFClientCallRecord.h"
#include "OFHighScore.h"
#include "OFInvocation.h"
#include "OFPendingBlob.h"

NS_IMPLEMENT_CLASS(OFHighScoreService, OFService)
OF_IMPLEMENT_SERVICE(OFHighScoreService)

bool OFHighScoreService::init() {
    if (!OFService::init()) return false;
    mPendingBlobs = NSMutableArray::array();
    return true;
}

void OFHighScoreService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFHighScore>(map); }

void OFHighScoreService::setHighScore(int64_t score, const std::string& displayText, const std::string& leaderboardId,
                                      bool silently, OFInvocation* onSuccess, OFInvocation* onFailure) {
    // The cast makes the argument match %lld on platforms where int64_t is long. Of the
    // invocations only their presence is recorded.
    OFClientCallRecord::record(
        "setHighScore:withDisplayText:forLeaderboard:silently:onSuccessInvocation:onFailureInvocation:",
        {NSFormat("%lld", static_cast<long long>(score)), displayText, leaderboardId, silently ? "YES" : "NO",
         onSuccess ? "invocation" : "nil", onFailure ? "invocation" : "nil"});
}

NSMutableArray* OFHighScoreService::pendingBlobs() { return mPendingBlobs.get(); }

void OFHighScoreService::setPendingBlob(NSData* blob, const std::string& leaderboardId, int64_t score) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return;
    // Keeps one entry per leaderboard: storing score 50 and then 70 for the same board leaves only
    // the 70, and a lookup for 50 then gives null.
    removePendingBlob(leaderboardId);
    self->pendingBlobs()->addObject(
        NSMakeAutoreleased<OFPendingBlob>([&](OFPendingBlob* p) { return p->initWithLeaderboardId(leaderboardId, score, blob); }));
}

NSData* OFHighScoreService::getPendingBlob(const std::string& leaderboardId, int64_t score) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return nullptr;
    for (NSObject* o : *self->pendingBlobs()) {
        auto* p = static_cast<OFPendingBlob*>(o);
        // Both score and leaderboard must match. The pointer is borrowed from the entry, so a
        // caller keeping it past a removal needs its own reference.
        if (p->score == score && p->leaderboardId == leaderboardId) return p->blob.get();
    }
    return nullptr;
}

void OFHighScoreService::removePendingBlob(const std::string& leaderboardId) {
    OFHighScoreService* self = sharedInstance();
    if (!self) return;
    NSMutableArray* blobs = self->pendingBlobs();
    for (unsigned i = 0; i < blobs->count(); ++i)
        if (static_cast<OFPendingBlob*>(blobs->objectAtIndex(i))->leaderboardId == leaderboardId) {
            // Returning at once is enough, as a board has one entry, and it avoids walking on over
            // shifted indexes.
            blobs->removeObjectAtIndex(i);
            return;
        }
}
