#pragma once
// Achievement progress to the server and, for mapped achievements when the
// player is signed in there, to Game Center. It completes once both sides
// have answered (the server's reply is written to the offline store when
// it arrives): the success invocation runs (with the reply page) unless a side failed,
// when the failure invocation runs instead. With neither side to ask it
// completes at once with success: the progress is in the offline store and
// goes out with the next synchronisation.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"

class OFRequestHandle;

class OFGameCenterAchievement : public NSObject {
    NS_CLASS(OFGameCenterAchievement, NSObject)

    enum Status : unsigned { kNotInvolved = 0, kPending = 1, kSucceeded = 2, kFailed = 3 };

    void setAchievementIds(const std::vector<std::string>& ids) { mAchievementIds = ids; }
    void setPercentsComplete(const std::vector<double>& percents) { mPercentsComplete = percents; }
    void setBatch(bool batch) { mBatch = batch; }
    void setSync(bool sync) { mSync = sync; }

    // The server request's handle, or nullptr when the server is not asked.
    OFRequestHandle* submit(OFInvocation* onSuccess, OFInvocation* onFailure);

    unsigned vuzoVedevStatus() const { return mVuzoVedevStatus; }
    unsigned gameCenterStatus() const { return mGameCenterStatus; }
    unsigned gameCenterCount() const { return mGameCenterCount; }

    // The server's ends (invocation targets).
    void onVuzoVedevSuccess(NSObject* page);
    void onVuzoVedevFailure(NSObject* page);

private:
    void onGameCenterReported(const std::string& gameCenterId, const std::string& error);
    void completionTest();

    std::vector<std::string> mAchievementIds;
    std::vector<double> mPercentsComplete;
    bool mBatch = false, mSync = false, mCompleted = false;
    Ref<NSObject> mVuzoVedevPage;
    Ref<OFInvocation> mSuccess, mFailure;
    unsigned mVuzoVedevStatus = kNotInvolved, mGameCenterStatus = kNotInvolved, mGameCenterCount = 0;
};
