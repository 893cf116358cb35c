#pragma once
// Achievement progress for Game Center alone. Every id must be mapped: an
// unmapped one fails the submission at once (once); otherwise the success
// or failure invocation runs when the last report has answered.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"

class OFSubmitAchievementToGameCenterOnly : public NSObject {
    NS_CLASS(OFSubmitAchievementToGameCenterOnly, NSObject)

    void submitToGameCenterOnlyWithIds(const std::vector<std::string>& achievementIds,
                                       const std::vector<double>& percentCompletes, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);

    unsigned achievementStillToRecieveCallbackCount() const { return mOutstanding; }
    bool encounteredAnError() const { return mEncounteredAnError; }
    bool sentFailure() const { return mSentFailure; }

private:
    void reportFailureOnce();
    void onReported(const std::string& gameCenterId, const std::string& error);

    unsigned mOutstanding = 0;
    bool mEncounteredAnError = false, mSentFailure = false;
    Ref<OFInvocation> mSuccess, mFailure;
};
