/*
 * Fills a leaderboard from a server resource or a row of the local database, and passes score
 * reads and submissions to OFHighScoreService under its own resource id. A download goes out
 * through downloadHighScoresWithFilter, comes back to one of two callbacks looked up by selector
 * name, and ends at the delegate. That delegate is one pointer shared by the whole process, so
 * each callback passes the leaderboard along to tell the listener which one answered.
 */
#include "OFLeaderboard.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFHighScore.h"
#include "OFLeaderboardService.h"
#include "OFResourceField.h"
#include "OFSqlQuery.h"
#include "Foundation/NSArray.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "OFTableSectionDescription.h"
#include "VuzoVedev.h"

#include <atomic>

// The strings must match those given to sel() in dataDictionary and downloadHighScoresWithFilter,
// since setters and callbacks are named there by selector, not by pointer.
NS_IMPLEMENT_CLASS(OFLeaderboard, OFResource,
    cls.method("_downloadHighScoresSuccess:", &OFLeaderboard::_downloadHighScoresSuccess);
    cls.method("_downloadHighScoresFailure", &OFLeaderboard::_downloadHighScoresFailure);
    cls.method("setName:", &OFLeaderboard::setName);
    cls.method("setDescendingSortOrder:", &OFLeaderboard::setDescendingSortOrder);
    cls.method("setCurrentUserScore:", &OFLeaderboard::setCurrentUserScore);
    cls.method("setComparedUserScore:", &OFLeaderboard::setComparedUserScore);)

OFService* OFLeaderboard::service() const { return OFLeaderboardService::sharedInstance(); }

NSDictionary* OFLeaderboard::dataDictionary() const {
    // Built on the first call and shared by every leaderboard after that; the retain keeps the map
    // alive for the later calls.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setName:")), "name");
        m->setObject(OFResourceField::fieldSetter(sel("setDescendingSortOrder:")), "descending_sort_order");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setCurrentUserScore:"), nullptr,
                                                           OFHighScore::staticClass()),
                     "current_user_high_score");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setComparedUserScore:"), nullptr,
                                                           OFHighScore::staticClass()),
                     "compared_user_high_score");
        return m;
    }();
    return map;
}

// Either score may be null. A non-null comparedScore is what makes isComparison() true.
bool OFLeaderboard::initWithLocalSQL(OFSqlQuery* row, OFHighScore* localUserScore, OFHighScore* comparedScore) {
    if (!OFResource::init()) return false;
    name = row->stringValue("name");
    setResourceId(row->stringValue("id"));
    descendingScoreOrder = row->intValue("descending_sort_order") != 0;
    currentUserScore = localUserScore;
    comparedUserScore = comparedScore;
    return true;
}

void OFLeaderboard::setCurrentUserScore(OFHighScore* s) { currentUserScore = s; }
void OFLeaderboard::setComparedUserScore(OFHighScore* s) { comparedUserScore = s; }

namespace {
std::atomic<OFLeaderboardDelegate*> g_leaderboardDelegate{nullptr};
}  // namespace

void OFLeaderboard::setDelegate(OFLeaderboardDelegate* delegate) {
    g_leaderboardDelegate = delegate;
    // Works only for handles registered under the same class key, as downloadHighScoresWithFilter
    // does. The pointer is cleared first, so a callback that still runs finds no delegate.
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}
OFLeaderboardDelegate* OFLeaderboard::delegate() { return g_leaderboardDelegate; }

OFLeaderboard* OFLeaderboard::leaderboard(const std::string& leaderboardId) {
    return OFLeaderboardService::getLeaderboard(leaderboardId);
}
NSArray* OFLeaderboard::leaderboards() { return OFLeaderboardService::getLeaderboardsLocal(); }

void OFLeaderboard::submitScore(OFHighScore* score) {
    if (!score) return;
    // The nullptr is the blob, so one held by the score is not sent; the two false values mean not
    // silent and not deferred.
    OFHighScoreService::setHighScore(score->score, score->displayText(), score->customData, nullptr, resourceId(), false,
                                     false, nullptr, nullptr);
}

OFHighScore* OFLeaderboard::highScoreForCurrentUser() {
    return OFHighScoreService::getHighScoreForUser(VuzoVedev::localUser(), resourceId(), descendingScoreOrder);
}
NSArray* OFLeaderboard::locallySubmittedScores() { return OFHighScoreService::getHighScoresLocal(resourceId()); }

OFRequestHandle* OFLeaderboard::downloadHighScoresWithFilter(int f) {
    filter = f;
    // Asks for page 1 with 25 scores, silently. Only f == 1 limits it to friends: 0 or 2 both ask
    // for everyone.
    OFRequestHandle* handle = OFHighScoreService::getPage(
        1, 25, resourceId(), {}, f == 1, true, 0, OFInvocation::invocationForTarget(this, sel("_downloadHighScoresSuccess:")),
        OFInvocation::invocationForTarget(this, sel("_downloadHighScoresFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFLeaderboard::_downloadHighScoresSuccess(NSObject* page) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(page);
    NSArray* scores = series ? series->objects() : NSArray::array();
    // Sectioned answers (Game Center merged in) carry the scores in their last section.
    if (series && series->count() > 0)
        if (dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0))) {
            // With two sections, count() is 2 and index 1 is read; a last section without a page
            // gives an empty array.
            auto* last = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(series->count() - 1));
            scores = last && last->page() ? last->page()->objects() : NSArray::array();
        }
    // Reads the delegate once, so the check and the call use the same pointer. A reply that is not
    // a series still reports success, with an empty array.
    if (auto* d = delegate()) d->didDownloadHighScores(scores, this);
}
void OFLeaderboard::_downloadHighScoresFailure() {
    if (auto* d = delegate()) d->didFailDownloadHighScoresOFLeaderboard(this);
}
