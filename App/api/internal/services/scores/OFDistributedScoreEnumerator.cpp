/*
 * Pages through a leaderboard's scores, keeping each downloaded page in a map and telling one
 * shared delegate about every outcome. setCurrentPage drives it: a kept page is delivered at once,
 * another one is requested and arrives in _onScoresDownloaded, which stores it and delivers it. At
 * most one request is held at a time, and replies are filed under the current page, so moving on
 * has to cancel the previous request.
 */
#include "OFDistributedScoreEnumerator.h"

#include <algorithm>
#include <atomic>

#include "Foundation/NSMutableArray.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFLeaderboard.h"
#include "OFPaginatedSeries.h"

NS_IMPLEMENT_CLASS(OFDistributedScoreEnumerator, NSObject,
    cls.method("_onScoresDownloaded:", &OFDistributedScoreEnumerator::_onScoresDownloaded);
    cls.method("_onScoresFailed:", &OFDistributedScoreEnumerator::_onScoresFailed);)

namespace {
// Shared by all enumerators: creating one with a new delegate redirects the callbacks of those
// already running.
std::atomic<OFDistributedScoreEnumeratorDelegate*> g_distributedScoreEnumeratorDelegate{nullptr};
}

OFDistributedScoreEnumerator* OFDistributedScoreEnumerator::scoreEnumeratorForLeaderboard(
    OFLeaderboard* leaderboard, int pageSize, int scoreDelta, int startScore,
    OFDistributedScoreEnumeratorDelegate* delegate) {
    if (!leaderboard) return nullptr;
    return NSMakeAutoreleased<OFDistributedScoreEnumerator>([&](OFDistributedScoreEnumerator* e) {
        return e->initWithLeaderboardId(leaderboard->resourceId(), pageSize, scoreDelta, startScore, delegate);
    });
}

bool OFDistributedScoreEnumerator::initWithLeaderboardId(const std::string& leaderboardId, int pageSize,
                                                        int scoreDelta, int startScore,
                                                        OFDistributedScoreEnumeratorDelegate* delegate) {
    if (!NSObject::init()) return false;
    mLeaderboardId = leaderboardId;
    mPageSize = pageSize;
    mScoreDelta = scoreDelta;
    mStartScore = startScore;
    // INT_MAX stands for "no end found yet", so nextPage is not held back until an empty page
    // turns up.
    mLastPage = INT_MAX;
    setDelegate(delegate);
    // Has to come last, since it starts the first request with the fields set above. mCurrentPage
    // is still 0 here, so page 1 counts as a change.
    setCurrentPage(1);
    return true;
}

// The request's invocations target this object, so a pending one is cancelled before the object
// goes away.
OFDistributedScoreEnumerator::~OFDistributedScoreEnumerator() { setActiveRequest(nullptr); }

void OFDistributedScoreEnumerator::setDelegate(OFDistributedScoreEnumeratorDelegate* delegate) { g_distributedScoreEnumeratorDelegate = delegate; }
OFDistributedScoreEnumeratorDelegate* OFDistributedScoreEnumerator::delegate() {
    return g_distributedScoreEnumeratorDelegate;
}

void OFDistributedScoreEnumerator::setActiveRequest(OFRequestHandle* request) {
    if (mActiveRequest.get() == request) return;
    if (mActiveRequest) mActiveRequest->cancel();
    mActiveRequest = request;
}

// nullptr means the page has not arrived, while an empty array means it arrived without scores;
// deliver relies on the difference.
NSArray* OFDistributedScoreEnumerator::scores() const {
    auto it = mPages.find(mCurrentPage);
    return it == mPages.end() ? nullptr : it->second.get();
}

void OFDistributedScoreEnumerator::setCurrentPage(int page) {
    // Asking for the current page again does nothing, even after its download failed.
    if (page < 1 || page == mCurrentPage) return;
    mCurrentPage = page;
    if (mPages.count(page)) {
        setActiveRequest(nullptr);
        deliver();
        return;
    }
    setActiveRequest(OFHighScoreService::getDistributedHighScoresAtPage(
        page, mPageSize, mScoreDelta, mStartScore, mLeaderboardId,
        OFInvocation::invocationForTarget(this, sel("_onScoresDownloaded:")),
        OFInvocation::invocationForTarget(this, sel("_onScoresFailed:"))));
}

bool OFDistributedScoreEnumerator::nextPage() {
    // mLastPage is the first empty page, not the last one with scores: if page 4 was empty, page 2
    // may move to 3, but 3 stays.
    if (mCurrentPage + 1 >= mLastPage) return false;
    setCurrentPage(mCurrentPage + 1);
    return true;
}

bool OFDistributedScoreEnumerator::previousPage() {
    const bool moves = mCurrentPage > 1;
    setCurrentPage(std::max(mCurrentPage - 1, 1));
    return moves;
}

void OFDistributedScoreEnumerator::_onScoresDownloaded(NSObject* reply) {
    NSMutableArray* scores = NSMutableArray::array();
    // A reply of another type leaves the array empty, which deliver treats as the end.
    if (auto* page = dynamic_cast<OFPaginatedSeries*>(reply))
        for (NSObject* o : *page->objects()) scores->addObject(o);
    mPages[mCurrentPage] = scores;
    // Assigned directly because setActiveRequest would cancel the finished request, and before
    // deliver so that a delegate may turn the page from its callback.
    mActiveRequest = nullptr;
    deliver();
}

void OFDistributedScoreEnumerator::_onScoresFailed(NSObject*) {
    mActiveRequest = nullptr;
    if (OFDistributedScoreEnumeratorDelegate* d = delegate()) d->didFailReceiveScoresOFDistributedScoreEnumerator(this);
}

void OFDistributedScoreEnumerator::deliver() {
    OFDistributedScoreEnumeratorDelegate* d = delegate();
    if (!d) return;
    NSArray* page = scores();
    if (page && page->count() == 0) {
        // The smaller value wins: an empty page 7 followed by an empty page 5 sets the end to 5.
        mLastPage = std::min(mCurrentPage, mLastPage);
        d->didReachLastPageOFDistributedScoreEnumerator(this);
    } else {
        d->didReceiveScoresOFDistributedScoreEnumerator(this);
    }
}
