/*
 * Loads one page of a leaderboard at a time and keeps the latest scores and page numbers. Page
 * changes go through setCurrentPage, which clears the held scores and asks OFHighScoreService for
 * the new page; pageWithCurrentUser asks without naming a page. Both kinds of request end in
 * _onScoresDownloaded or _onScoresFailed, which update the state and then tell the shared
 * delegate. The total page count stays 0 until a reply brings one, and jumpToPage uses that as its
 * sign that nothing has arrived yet.
 */
#include "OFScoreEnumerator.h"

#include <algorithm>
#include <atomic>

#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFLeaderboard.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"

NS_IMPLEMENT_CLASS(OFScoreEnumerator, NSObject,
    cls.method("_onScoresDownloaded:", &OFScoreEnumerator::_onScoresDownloaded);
    cls.method("_onScoresFailed:", &OFScoreEnumerator::_onScoresFailed);)

namespace {
// Holds a plain pointer and does not own the delegate, so the owner must set it to nullptr before
// destroying the delegate.
std::atomic<OFScoreEnumeratorDelegate*> g_scoreEnumeratorDelegate{nullptr};
}

OFScoreEnumerator* OFScoreEnumerator::scoreEnumeratorForLeaderboard(OFLeaderboard* leaderboard, int pageSize,
                                                                   int filter) {
    if (!leaderboard) return nullptr;
    return NSMakeAutoreleased<OFScoreEnumerator>([&](OFScoreEnumerator* e) {
        return e->initWithLeaderboardId(leaderboard->resourceId(), pageSize, filter);
    });
}

bool OFScoreEnumerator::initWithLeaderboardId(const std::string& leaderboardId, int pageSize, int filter) {
    if (!NSObject::init()) return false;
    mLeaderboardId = leaderboardId;
    mPageSize = pageSize;
    mFilter = filter;
    mTotalPages = 0;
    mScores = nullptr;
    // mCurrentPage still has its initial 0 here, so asking for page 1 counts as a change and sends
    // the first request. The id, page size and filter must be set before this line because the
    // request reads them.
    setCurrentPage(1);
    return true;
}

OFScoreEnumerator::~OFScoreEnumerator() { setActiveRequest(nullptr); }

void OFScoreEnumerator::setDelegate(OFScoreEnumeratorDelegate* delegate) { g_scoreEnumeratorDelegate = delegate; }
OFScoreEnumeratorDelegate* OFScoreEnumerator::delegate() { return g_scoreEnumeratorDelegate; }

// Cancels the request it replaces. The callers pass a request that has already been created, so
// the new one exists before the old one is cancelled.
void OFScoreEnumerator::setActiveRequest(OFRequestHandle* request) {
    if (mActiveRequest.get() == request) return;
    if (mActiveRequest) mActiveRequest->cancel();
    mActiveRequest = request;
}

void OFScoreEnumerator::setCurrentPage(int page) {
    if (page == mCurrentPage) return;
    mCurrentPage = page;
    mIsCurrentUserPage = false;
    mScores = nullptr;
    setActiveRequest(OFHighScoreService::getPage(
        page, mPageSize, mLeaderboardId, {}, mFilter == 1, true, 0,
        OFInvocation::invocationForTarget(this, sel("_onScoresDownloaded:")),
        OFInvocation::invocationForTarget(this, sel("_onScoresFailed:"))));
}

void OFScoreEnumerator::jumpToPage(int page) {
    if (mTotalPages == 0) {
        OFLog(kOFLogRankDiagnostic, "Cannot change pages until initial data is downloaded!");
        return;
    }
    setCurrentPage(page);
}

// The result is worked out before the jump, because the jump changes mCurrentPage. On page 2 of 3
// it asks for page 3 and returns true; on page 3 of 3 the target is clamped back to 3, nothing is
// requested and it returns false.
bool OFScoreEnumerator::nextPage() {
    const bool moves = mCurrentPage < mTotalPages;
    jumpToPage(std::min(mCurrentPage + 1, mTotalPages));
    return moves;
}

bool OFScoreEnumerator::previousPage() {
    const bool moves = mCurrentPage > 1;
    jumpToPage(std::max(mCurrentPage - 1, 1));
    return moves;
}

void OFScoreEnumerator::pageWithCurrentUser() {
    mIsCurrentUserPage = false;
    mScores = nullptr;
    setActiveRequest(OFHighScoreService::getPageWithLoggedInUserWithPageSize(
        mPageSize, mLeaderboardId, true, OFInvocation::invocationForTarget(this, sel("_onScoresDownloaded:")),
        OFInvocation::invocationForTarget(this, sel("_onScoresFailed:"))));
}

void OFScoreEnumerator::setPageSize(int pageSize) {
    if (pageSize == mPageSize) return;
    mPageSize = pageSize;
    mTotalPages = 0;
    setCurrentPage(1);
}

void OFScoreEnumerator::_onScoresDownloaded(NSObject* reply) {
    auto* page = dynamic_cast<OFPaginatedSeries*>(reply);
    // A sectioned reply shows its scores in the last section.
    if (page && page->count() > 0)
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(page->objectAtIndex(0))) {
            auto* last = dynamic_cast<OFTableSectionDescription*>(page->objectAtIndex(page->count() - 1));
            page = last ? last->page() : section->page();
        }
    NSMutableArray* scores = NSMutableArray::array();
    bool mine = false;
    if (page)
        for (NSObject* o : *page->objects()) {
            scores->addObject(o);
            if (auto* score = dynamic_cast<OFHighScore*>(o); score && score->user && score->user->isLocalUser())
                mine = true;
        }
    mIsCurrentUserPage = mine;
    if (page && page->header()) {
        // After pageWithCurrentUser only the reply knows which page was sent, so the position is
        // taken from its header.
        mCurrentPage = page->header()->currentPage();
        mTotalPages = page->header()->totalPages();
    }
    mScores = scores;
    // Cleared directly rather than through setActiveRequest, which would cancel a request that has
    // already finished.
    mActiveRequest = nullptr;
    // The delegate is told last, so it sees the new scores and page numbers and may ask for
    // another page from inside the call.
    if (OFScoreEnumeratorDelegate* d = delegate()) d->didReceiveScoresOFScoreEnumerator(this);
}

void OFScoreEnumerator::_onScoresFailed(NSObject*) {
    mActiveRequest = nullptr;
    if (OFScoreEnumeratorDelegate* d = delegate()) d->didFailReceiveScoresOFScoreEnumerator(this);
}
