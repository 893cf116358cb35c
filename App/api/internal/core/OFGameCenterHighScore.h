#pragma once
// A batch of scores to the server and, for each leaderboard with a Game
// Center category when the player is signed in there, to Game Center. It
// completes once both sides have answered: a failure on either side runs
// the failure invocation; otherwise the success invocation runs (with the
// server's reply page when the server answered last). The server's reply
// goes to the upload-blob invocation first.
#include <map>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"

class OFRequestHandle;

class OFGameCenterHighScore : public NSObject {
    NS_CLASS(OFGameCenterHighScore, NSObject)

    enum Status : unsigned { kNotInvolved = 0, kPending = 1, kSucceeded = 2, kFailed = 3 };

    // An array of OFHighScoreBatchEntry.
    bool initWithSeries(NSArray* scores);
    void setSilently(bool silently) { mSilently = silently; }
    void setMessage(const std::string& message) { mMessage = message; }

    // The server request's handle, or nullptr (no scores, no request).
    OFRequestHandle* submit(OFInvocation* onSuccess, OFInvocation* onFailure, OFInvocation* onUploadBlob);

    unsigned vuzoVedevStatus() const { return mVuzoVedevStatus; }
    unsigned gameCenterStatus() const { return mGameCenterStatus; }
    unsigned gameCenterCount() const { return mGameCenterCount; }

    // The server's ends (invocation targets).
    void vuzoVedevSuccess(NSObject* reply);
    void vuzoVedevFailure(NSObject* reply);

private:
    void onGameCenterReported(const std::string& leaderboardId, const std::string& error);
    void completionTest(NSObject* reply, bool serverLast);

    Ref<NSArray> mScores;
    bool mSilently = false;
    std::string mMessage;
    Ref<OFInvocation> mSuccess, mFailure, mUploadBlob;
    unsigned mVuzoVedevStatus = kNotInvolved, mGameCenterStatus = kNotInvolved, mGameCenterCount = 0;
    bool mCompleted = false;
};
