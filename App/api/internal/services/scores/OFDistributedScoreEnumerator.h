#pragma once
// Walks a leaderboard by score value: page p holds the scores from
// startScore + (p - 1) * scoreDelta on. Pages once fetched are kept and
// shown again without a request; the first empty page marks the end.
#include <climits>
#include <map>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFRequestHandle.h"

class OFLeaderboard;
class OFDistributedScoreEnumerator;

class OFDistributedScoreEnumeratorDelegate {
public:
    virtual ~OFDistributedScoreEnumeratorDelegate() = default;
    virtual void didReceiveScoresOFDistributedScoreEnumerator(OFDistributedScoreEnumerator*) {}
    virtual void didReachLastPageOFDistributedScoreEnumerator(OFDistributedScoreEnumerator*) {}
    virtual void didFailReceiveScoresOFDistributedScoreEnumerator(OFDistributedScoreEnumerator*) {}
};

class OFDistributedScoreEnumerator : public NSObject {
    NS_CLASS(OFDistributedScoreEnumerator, NSObject)

    // Autoreleased; the delegate becomes the one for every enumerator.
    static OFDistributedScoreEnumerator* scoreEnumeratorForLeaderboard(OFLeaderboard* leaderboard, int pageSize,
                                                                       int scoreDelta, int startScore,
                                                                       OFDistributedScoreEnumeratorDelegate* delegate);
    bool initWithLeaderboardId(const std::string& leaderboardId, int pageSize, int scoreDelta, int startScore,
                               OFDistributedScoreEnumeratorDelegate* delegate);
    ~OFDistributedScoreEnumerator() override;

    static void setDelegate(OFDistributedScoreEnumeratorDelegate* delegate);
    static OFDistributedScoreEnumeratorDelegate* delegate();

    int pageSize() const { return mPageSize; }
    int currentPage() const { return mCurrentPage; }
    int scoreDelta() const { return mScoreDelta; }
    int startScore() const { return mStartScore; }
    int lastPage() const { return mLastPage; }
    const std::string& leaderboardId() const { return mLeaderboardId; }
    // The current page's scores, nullptr until it has arrived.
    NSArray* scores() const;
    bool hasScores() const { return scores() != nullptr; }
    OFRequestHandle* activeRequest() const { return mActiveRequest.get(); }

    // Pages from 1; a kept page is delivered at once.
    void setCurrentPage(int page);
    void jumpToPage(int page) { setCurrentPage(page); }
    // NO without moving when the next page is past the end found so far.
    bool nextPage();
    bool previousPage();

    void _onScoresDownloaded(NSObject* reply);
    void _onScoresFailed(NSObject* reply);

private:
    void setActiveRequest(OFRequestHandle* request);
    void deliver();

    int mPageSize = 0, mCurrentPage = 0, mScoreDelta = 0, mStartScore = 0, mLastPage = INT_MAX;
    std::string mLeaderboardId;
    std::map<int, Ref<NSArray>> mPages;
    Ref<OFRequestHandle> mActiveRequest;
};
