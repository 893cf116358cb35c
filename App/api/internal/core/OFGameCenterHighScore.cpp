/*
 * Sends one batch of high scores to the server, mirrors the mapped ones to Game Center and reports
 * a single outcome. submit asks Game Center first, because the dates it returns travel with the
 * server post. Each side has its own status; an accepted answer settles that side and then calls
 * completionTest, which holds back until neither side is pending. A side that was not asked stays
 * kNotInvolved and so never delays the outcome.
 */
#include "OFGameCenterHighScore.h"

#include "Foundation/NSDate.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFHighScoreBatchEntry.h"
#include "OFHighScoreService.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFOAuthURLResponse.h"
#include "VuzoVedev.h"
#include "VuzoVedevGameCenter.h"

// The selector strings must match those given to sel() in submit, which is how the server's reply
// finds these methods.
NS_IMPLEMENT_CLASS(OFGameCenterHighScore, NSObject,
    cls.method("vuzoVedevSuccess:", &OFGameCenterHighScore::vuzoVedevSuccess);
    cls.method("vuzoVedevFailure:", &OFGameCenterHighScore::vuzoVedevFailure);)

bool OFGameCenterHighScore::initWithSeries(NSArray* scores) {
    if (!NSObject::init()) return false;
    mScores = scores;
    return true;
}

OFRequestHandle* OFGameCenterHighScore::submit(OFInvocation* onSuccess, OFInvocation* onFailure,
                                               OFInvocation* onUploadBlob) {
    mSuccess = onSuccess;
    mFailure = onFailure;
    mUploadBlob = onUploadBlob;
    // An empty or null batch counts as done: success runs without a page, no request is made and
    // the caller gets nullptr. The message, which otherwise goes along with the post, is shown
    // here as a banner of category 4.
    if (!mScores || mScores->count() == 0) {
        mCompleted = true;
        if (mSuccess) mSuccess->invoke();
        if (!mSilently && !mMessage.empty()) {
            OFNotificationData* notice = OFNotificationData::dataWithText(mMessage, 4);
            notice->setNotificationType(4);
            OFNotification::sharedInstance()->showBackgroundNotice(notice);
        }
        return nullptr;
    }
    mVuzoVedevStatus = kNotInvolved;
    mGameCenterStatus = kNotInvolved;
    mGameCenterCount = 0;
    std::map<std::string, double> dates;
    // The Game Center callbacks copy this reference, so the object outlives its caller's interest
    // until the last of them is let go.
    Ref<OFGameCenterHighScore> keep(this);
    if (VuzoVedevGameCenter::isLoggedIntoGameCenter()) {
        std::vector<std::pair<OFHighScoreBatchEntry*, std::string>> mirrored;
        // Entries without a category are left out of the mirror only; the server still receives
        // the whole of mScores.
        for (unsigned i = 0; i < mScores->count(); ++i)
            if (auto* entry = dynamic_cast<OFHighScoreBatchEntry*>(mScores->objectAtIndex(i))) {
                const std::string category = VuzoVedevGameCenter::getGameCenterLeaderboardCategory(entry->leaderboardId);
                if (!category.empty()) mirrored.emplace_back(entry, category);
            }
        // Counted before any report: a report may answer at once, and the
        // server side is marked pending first so that an early Game Center
        // answer does not complete the batch alone.
        mGameCenterCount = static_cast<unsigned>(mirrored.size());
        if (!mirrored.empty()) mGameCenterStatus = kPending;
        mVuzoVedevStatus = kPending;
        // With two mapped scores the count runs 2, 1, 0. Even if both answers arrive inside this
        // loop, completionTest returns early because the server side is already pending.
        for (auto& [entry, category] : mirrored) {
            const std::string leaderboardId = entry->leaderboardId;
            // Keyed by leaderboard, so two entries for the same leaderboard leave the date of the
            // later one.
            dates[leaderboardId] = VuzoVedevGameCenter::submitScoreToGameCenter(
                entry->score, category,
                [keep, leaderboardId](const std::string& error) { keep->onGameCenterReported(leaderboardId, error); });
        }
    }
    // Needed for the path without Game Center, where the block above was skipped and the server's
    // reply alone decides.
    mVuzoVedevStatus = kPending;
    return OFHighScoreService::submitHighScoreBatchArray(
        mScores.get(), dates, mMessage.empty() ? std::string("Submitted High Scores") : mMessage, mSilently,
        OFInvocation::invocationForTarget(this, sel("vuzoVedevSuccess:")),
        OFInvocation::invocationForTarget(this, sel("vuzoVedevFailure:")));
}

void OFGameCenterHighScore::onGameCenterReported(const std::string& leaderboardId, const std::string& error) {
    // The count is unsigned, so the guard keeps an extra report from wrapping it round to a huge
    // value.
    if (mGameCenterCount > 0) --mGameCenterCount;
    if (!error.empty()) {
        OFLog(kOFLogRankDiagnostic, "Failed to submit leaderboard %s to GameCenter. Error %s", leaderboardId.c_str(),
              error.c_str());
        // One error settles this side for good: of three reports, if the first fails, the other
        // two only lower the count, since success below requires kPending.
        mGameCenterStatus = kFailed;
    } else if (mGameCenterCount == 0 && mGameCenterStatus == kPending) {
        mGameCenterStatus = kSucceeded;
        OFLog(kOFLogRankDiagnostic, "Leaderboard successful");
    }
    completionTest(nullptr, false);
}

void OFGameCenterHighScore::vuzoVedevSuccess(NSObject* reply) {
    // Only the first server reply is taken; a repeated one is logged and changes nothing.
    if (mVuzoVedevStatus != kPending) {
        OFLog(kOFLogRankDiagnostic, "High score state is invalid");
        return;
    }
    mVuzoVedevStatus = kSucceeded;
    // Runs on the server's success alone, whether Game Center is still pending or has failed.
    if (mUploadBlob) mUploadBlob->invokeWith(reply);
    completionTest(reply, true);
}

void OFGameCenterHighScore::vuzoVedevFailure(NSObject* reply) {
    if (mVuzoVedevStatus != kPending) {
        OFLog(kOFLogRankDiagnostic, "High score state is invalid");
        return;
    }
    mVuzoVedevStatus = kFailed;
    // A 2xx status line means the server stored the batch, even when the
    // body after it was cut or unreadable: left pending, the next login
    // would post every score in it a second time.
    auto* loader = dynamic_cast<OFOAuthAPIRequestLoader*>(reply);
    NSHTTPURLResponse* response = loader ? loader->oauthResponse()->urlResponse() : nullptr;
    // Settling does not alter the outcome: a 200 with an unreadable body settles the scores and
    // still runs mFailure.
    if (response && response->statusCode() >= 200 && response->statusCode() <= 299)
        OFHighScoreService::settlePostedHighScores(mScores.get(), VuzoVedev::lastLoggedInUserId());
    completionTest(reply, true);
}

void OFGameCenterHighScore::completionTest(NSObject* reply, bool serverLast) {
    // If the server succeeds while Game Center is pending, this returns; the last Game Center
    // report then comes back here and runs mSuccess without a page. mCompleted keeps later reports
    // from running a second outcome.
    if (mCompleted || mVuzoVedevStatus == kPending || mGameCenterStatus == kPending) return;
    mCompleted = true;
    if (mVuzoVedevStatus == kFailed || mGameCenterStatus == kFailed) {
        if (mFailure) mFailure->invokeWith(reply);
    } else if (mSuccess) {
        if (serverLast) mSuccess->invokeWith(reply);
        else mSuccess->invoke();
    }
}
