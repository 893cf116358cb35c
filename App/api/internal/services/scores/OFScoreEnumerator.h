#pragma once
// Walks a leaderboard's scores a page at a time. One request at most is
// active; a new page or the enumerator's end cancels it. The first page is
// asked for at creation; page changes wait until it has arrived.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFRequestHandle.h"

class OFLeaderboard;
class OFScoreEnumerator;

class OFScoreEnumeratorDelegate {
public:
    virtual ~OFScoreEnumeratorDelegate() = default;
    virtual void didReceiveScoresOFScoreEnumerator(OFScoreEnumerator*) {}
    virtual void didFailReceiveScoresOFScoreEnumerator(OFScoreEnumerator*) {}
};

class OFScoreEnumerator : public NSObject {
    NS_CLASS(OFScoreEnumerator, NSObject)

    // Autoreleased; filter 1 is friends only.
    static OFScoreEnumerator* scoreEnumeratorForLeaderboard(OFLeaderboard* leaderboard, int pageSize, int filter);
    bool initWithLeaderboardId(const std::string& leaderboardId, int pageSize, int filter);
    ~OFScoreEnumerator() override;

    // One delegate for every enumerator.
    static void setDelegate(OFScoreEnumeratorDelegate* delegate);
    static OFScoreEnumeratorDelegate* delegate();

    bool isCurrentUserPage() const { return mIsCurrentUserPage; }
    int pageSize() const { return mPageSize; }
    int currentPage() const { return mCurrentPage; }
    int totalPages() const { return mTotalPages; }
    int filter() const { return mFilter; }
    const std::string& leaderboardId() const { return mLeaderboardId; }
    NSArray* scores() const { return mScores.get(); }
    bool hasScores() const { return static_cast<bool>(mScores); }
    OFRequestHandle* activeRequest() const { return mActiveRequest.get(); }

    // A new page clears what is held and asks for it; the same page does nothing.
    void setCurrentPage(int page);
    // Refused until the first page has arrived.
    void jumpToPage(int page);
    bool nextPage();
    bool previousPage();
    // The page that holds the signed-in player, whichever it is.
    void pageWithCurrentUser();
    // Starts again from page 1.
    void setPageSize(int pageSize);

    // The download's ends (invocation targets).
    void _onScoresDownloaded(NSObject* reply);
    void _onScoresFailed(NSObject* reply);

private:
    void setActiveRequest(OFRequestHandle* request);

    bool mIsCurrentUserPage = false;
    int mPageSize = 0, mCurrentPage = 0, mTotalPages = 0, mFilter = 0;
    std::string mLeaderboardId;
    Ref<NSArray> mScores;
    Ref<OFRequestHandle> mActiveRequest;
};
