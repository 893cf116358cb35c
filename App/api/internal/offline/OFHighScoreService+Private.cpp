// The high-score service's side of the offline store: the recording rule
// that decides which scores must be sent, the ten best per player and
// leaderboard, aggregate totals, and the pending rows sent after login.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <sqlite3.h>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "OFHighScore.h"
#include "OFHighScoreBatchEntry.h"
#include "OFHighScoreService.h"
#include "VuzoVedevGameCenter.h"
#include "Foundation/NSDictionary.h"
#include "OFInvocation.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFLogging.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"
#include "OFPaginatedSeries.h"
#include "OFSqlQuery.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "VuzoVedev.h"

namespace {
constexpr const char* kPendingRows =
    "SELECT leaderboard_id, score, display_text, custom_data, blob FROM high_scores WHERE user_id = :user_id AND "
    "server_sync_at IS NULL";
// Rows with a different score get a sync time and so drop out of kPendingRows. This is how a board
// is brought down to one score still waiting to be sent.
constexpr const char* kSettleOthers =
    "UPDATE high_scores SET server_sync_at = :server_sync_at WHERE user_id = :user_id AND leaderboard_id = "
    ":leaderboard_id AND score != :score AND server_sync_at IS NULL";
// The blob test leaves a row pending while it still holds data to upload. kSettlePosted has no
// such test and settles the row with or without a blob.
constexpr const char* kSettleHeld =
    "UPDATE high_scores SET server_sync_at = :server_sync_at WHERE user_id = :user_id AND leaderboard_id = "
    ":leaderboard_id AND score = :score AND server_sync_at IS NULL AND blob IS NULL";
constexpr const char* kSettlePosted =
    "UPDATE high_scores SET server_sync_at = :server_sync_at WHERE user_id = :user_id AND leaderboard_id = "
    ":leaderboard_id AND score = :score AND server_sync_at IS NULL";
constexpr const char* kSettledRow =
    "SELECT COUNT(*) AS n FROM high_scores WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id AND score = "
    ":score AND server_sync_at IS NOT NULL";
constexpr const char* kHighScoreAdoptRows =
    "UPDATE high_scores SET user_id = :user_id WHERE user_id IS NULL or user_id = 0";
constexpr const char* kUnownedBoards =
    "SELECT DISTINCT(leaderboard_id) FROM high_scores WHERE user_id IS NULL or user_id = 0";

// The boards whose aggregates are being fed on this thread, outermost first.
thread_local std::vector<std::string> t_feeding;

std::string scoreText(int64_t score) { return NSFormat("%lld", static_cast<long long>(score)); }
std::string nowText() { return OFOfflineStore::secondsText(nullptr); }

// An empty id is bound as NULL, and in SQL a comparison with NULL is never true. Lookups,
// deletions and updates that test user_id = :user_id therefore touch no row for such a player.
void bindUser(OFSqlQuery* q, const std::string& userId) {
    if (userId.empty()) q->bindNull("user_id");
    else q->bind("user_id", userId);
}
constexpr auto bindOptionalHighScoreField = &OFOfflineStore::bindOptional;

// The board's sort order puts the best score first, so one row is enough. When none is found, best
// keeps the value the caller gave it, and it may be null.
bool bestOf(sqlite3* db, const std::string& leaderboardId, const std::string& userId, bool descending, int64_t* best) {
    OFSqlQuery* q = OFOfflineStore::statement(db, OFHighScoreService::buildGetHighScoresQuery(descending, 1));
    q->bind("leaderboard_id", leaderboardId);
    bindUser(q, userId);
    const bool found = q->execute();
    if (found && best) *best = q->int64Value("score");
    q->reset();
    return found;
}

void settleOthers(sqlite3* db, const std::string& userId, const std::string& leaderboardId, int64_t score,
                  const std::string& syncTime) {
    OFSqlQuery* q = OFOfflineStore::statement(db, kSettleOthers);
    q->bind("server_sync_at", syncTime);
    bindUser(q, userId);
    q->bind("leaderboard_id", leaderboardId);
    q->bind("score", scoreText(score));
    q->execute();
    q->reset();
}
}  // namespace

std::string OFHighScoreService::buildGetHighScoresQuery(bool descending, int limit) {
    return NSFormat("SELECT * FROM high_scores WHERE leaderboard_id = :leaderboard_id AND user_id = :user_id ORDER BY "
                    "score %s LIMIT %i",
                    descending ? "DESC" : "ASC", limit);
}

// Looks at the ten best scores of one player on one board. With 120, 110 and so on down to 10 on a
// descending board, the ten best end at 30, so keep_score is 30 and high_score is 120. An
// ascending board swaps min and max. With no scores at all the aggregates still return one row,
// holding NULLs, which the caller has to test for.
std::string OFHighScoreService::buildScoreToKeepQuery(bool descending) {
    return NSFormat("SELECT %s(x.score) AS keep_score, %s(x.score) AS high_score FROM (SELECT score FROM high_scores "
                    "WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id ORDER BY score %s LIMIT 10) AS x",
                    descending ? "min" : "max", descending ? "max" : "min", descending ? "DESC" : "ASC");
}

// Removes only scores strictly worse than the one bound, so the tenth best itself stays. Following
// the example above, 30 is bound and 20 and 10 go. With fewer than ten rows the bound score is the
// worst one, and nothing is deleted.
std::string OFHighScoreService::buildDeleteScoresQuery(bool descending) {
    return NSFormat("DELETE FROM high_scores WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id AND score "
                    "%s :score",
                    descending ? "<" : ">");
}

// The two forms differ only when the player already has this very score on the board, because the
// table is unique on board, player and score. REPLACE renews that row, while INSERT OR IGNORE
// keeps the old one and changes nothing.
std::string OFHighScoreService::buildSetHighScoreQuery(bool overrideExisting) {
    return std::string(overrideExisting ? "REPLACE " : "INSERT OR IGNORE ") +
           "INTO high_scores (user_id, leaderboard_id, score, display_text, custom_data, blob, server_sync_at) "
           "VALUES(:user_id, :leaderboard_id, :score, :display_text, :custom_data, :blob, :server_sync_at)";
}

// Version 1 runs through both steps below, gaining custom_data and then blob, while version 2
// gains only blob. For other versions the CREATE applies, and it leaves an existing table as it
// is. SQLite refuses the display_text ALTER when the column is already there or the table is
// missing, so that statement often has no effect.
void OFHighScoreService::setupOfflineSupport(bool dropTables) {
    sqlite3* db = OFOfflineStore::generalConnection();
    if (dropTables) OFOfflineStore::execute(db, "DROP TABLE IF EXISTS high_scores");
    OFOfflineStore::execute(db, "ALTER TABLE high_scores ADD COLUMN display_text TEXT DEFAULT NULL", false);
    int version = OFOfflineService::getTableVersion("high_scores");
    if (version == 1) {
        OFOfflineStore::execute(db, "ALTER TABLE high_scores ADD COLUMN custom_data TEXT DEFAULT NULL");
        version = 2;
    }
    if (version == 2) {
        OFOfflineStore::execute(db, "ALTER TABLE high_scores ADD COLUMN blob BLOB DEFAULT NULL");
    } else {
        OFOfflineStore::execute(
            db,
            "CREATE TABLE IF NOT EXISTS high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score "
            "INTEGER DEFAULT 0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER "
            "DEFAULT NULL,blob BLOB DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score))");
        OFOfflineStore::execute(db, "CREATE INDEX IF NOT EXISTS high_scores_index ON high_scores (user_id, leaderboard_id)");
    }
    OFOfflineService::setTableVersion("high_scores", 3);
}

namespace {
// One record and everything it changes: its row, the ten kept, the others
// settled and the aggregates fed. SQL failures are thrown, so the caller's
// transaction undoes the whole record, the aggregates' part included.
bool recordScore(sqlite3* db, int64_t score, const std::string& leaderboardId, const std::string& userId,
                 const std::string& displayText, const std::string& customData, NSData* blob, NSDate* serverDate,
                 bool addToExisting, bool& submit, bool overrideExisting) {
    OFLeaderboard_Sync* details = OFLeaderboardService::getLeaderboardDetails(leaderboardId);
    if (!details) {
        // Kept pending until the definitions arrive, so the score is not
        // lost when it cannot reach the server now.
        if (leaderboardId.empty()) return false;
        OFSqlQuery* q = OFOfflineStore::statement(db, OFHighScoreService::buildSetHighScoreQuery(overrideExisting));
        bindUser(q, userId);
        q->bind("leaderboard_id", leaderboardId);
        q->bind("score", scoreText(score));
        bindOptionalHighScoreField(q, "display_text", displayText);
        bindOptionalHighScoreField(q, "custom_data", customData);
        if (blob && blob->length()) q->bind("blob", blob->bytes(), static_cast<int>(blob->length()));
        else q->bindNull("blob");
        if (serverDate)
            q->bind("server_sync_at", OFOfflineStore::secondsText(serverDate));
        else q->bindNull("server_sync_at");
        q->execute();
        const bool ok = q->lastStepResult() == 0 && sqlite3_changes(db) > 0;
        q->reset();
        return ok;
    }
    // Aggregate boards take their totals only from the boards that feed them, so a score set on
    // one directly is turned away before anything is written.
    if (details->isAggregate && !addToExisting) return false;
    const bool descending = details->descendingSortOrder;
    const bool allowLower = details->allowPostingLowerScores;
    const std::string serverTime = serverDate ? OFOfflineStore::secondsText(serverDate) : std::string();
    const std::string lastSync = OFLeaderboardService::getLastSyncDateUnixForUserId(userId);
    int64_t previous = 0;
    // The previous best has to be read before the new row is written, or the new score could be
    // found as its own predecessor. When adding, a best of 100 and a score of 25 make 125, and
    // that total is the score from here on.
    const bool hasPrevious = bestOf(db, leaderboardId, userId, descending, &previous);
    if (addToExisting && hasPrevious) score += previous;

    bool better = true;
    if (hasPrevious) better = descending ? score > previous : score < previous;
    // On a board that refuses lower scores, one that does not beat the best is not sent. With 100
    // as the best on a descending board, 90 sets submit to false. An equal 100 sets it to true
    // only when it brings a blob. In other cases submit keeps the value it came in with.
    if (!allowLower && hasPrevious && !better) submit = blob && blob->length() > 0 && score == previous;

    OFSqlQuery* write = OFOfflineStore::statement(db, OFHighScoreService::buildSetHighScoreQuery(overrideExisting));
    bindUser(write, userId);
    write->bind("leaderboard_id", leaderboardId);
    write->bind("score", scoreText(score));
    bindOptionalHighScoreField(write, "display_text", displayText);
    bindOptionalHighScoreField(write, "custom_data", customData);
    if (blob && blob->length()) write->bind("blob", blob->bytes(), static_cast<int>(blob->length()));
    else write->bindNull("blob");
    // The sync time takes one of three values. A score from the server keeps the server's date, a
    // score that need not be sent is settled with the present time, and a score to submit gets
    // NULL, which makes it pending.
    if (!serverTime.empty()) write->bind("server_sync_at", serverTime);
    else if (!submit) write->bind("server_sync_at", nowText());
    else write->bindNull("server_sync_at");
    write->execute();
    const bool ok = write->lastStepResult() == 0 && sqlite3_changes(db) > 0;
    write->reset();

    OFSqlQuery* keep = OFOfflineStore::statement(db, OFHighScoreService::buildScoreToKeepQuery(descending));
    bindUser(keep, userId);
    keep->bind("leaderboard_id", leaderboardId);
    // The reference is the one score that settleOthers may leave pending. Where lower scores are
    // allowed it is the score just recorded, since the latest one counts. Otherwise it is the best
    // of those kept, which may be an earlier score.
    int64_t reference = score;
    bool haveKeep = false;
    int64_t keepScore = 0;
    if (keep->execute() && !keep->isNull("keep_score")) {
        haveKeep = true;
        keepScore = keep->int64Value("keep_score");
        if (!allowLower) reference = keep->int64Value("high_score");
    }
    keep->reset();
    if (haveKeep) {
        OFSqlQuery* drop = OFOfflineStore::statement(db, OFHighScoreService::buildDeleteScoresQuery(descending));
        bindUser(drop, userId);
        drop->bind("leaderboard_id", leaderboardId);
        drop->bind("score", scoreText(keepScore));
        drop->execute();
        drop->reset();
    }
    // With 100 pending and a new best of 120, the 100 is settled and only the 120 is sent. Where
    // lower scores are allowed, a new 90 settles the pending 120 instead. A score dated by the
    // server on such a board skips this step, so it does not settle local scores still waiting.
    if (!(allowLower && serverDate)) settleOthers(db, userId, leaderboardId, reference, lastSync);

    // Only a gain reaches the aggregates: a worse score never lowers their totals.
    const int64_t gain = hasPrevious ? score - previous : score;
    const bool gained = hasPrevious ? (descending ? gain > 0 : gain < 0) : true;
    if (gained && gain != 0) {
        // Aggregations come from replies and files: a board that feeds
        // itself, directly or through others, is fed once per score.
        t_feeding.push_back(leaderboardId);
        // The board must leave t_feeding on failure as well. A leftover entry would make later
        // scores on this thread pass it over as a parent.
        try {
            NSArray* parents = OFLeaderboardService::getAggregateParents(leaderboardId);
            for (unsigned i = 0; parents && i < parents->count(); ++i) {
                auto* parent = static_cast<OFLeaderboard_Sync*>(parents->objectAtIndex(i));
                if (std::find(t_feeding.begin(), t_feeding.end(), parent->resourceId()) != t_feeding.end()) continue;
                // The parent's submit result goes into a variable of its own, so it cannot change
                // what the caller is told about the original score. Dated now, a parent's total is
                // stored as settled and is not queued for sending.
                bool parentSubmit = true;
                recordScore(db, gain, parent->resourceId(), userId, {}, {}, nullptr, NSDate::date(), true,
                            parentSubmit, true);
            }
        } catch (...) {
            t_feeding.pop_back();
            throw;
        }
        t_feeding.pop_back();
    }
    return ok;
}
}  // namespace

// Runs recordScore inside a transaction, so the score, the trimming, the settling and the
// aggregate totals are stored together or not at all. The return value speaks only for the score's
// own row, not for the aggregates fed after it.
bool OFHighScoreService::localSetHighScore(int64_t score, const std::string& leaderboardId, const std::string& userId,
                                           const std::string& displayText, const std::string& customData, NSData* blob,
                                           NSDate* serverDate, bool addToExisting, bool* shouldSubmit,
                                           bool overrideExisting) {
    bool submit = true;
    const bool written = OFOfflineStore::guarded("localSetHighScore", false, [&] {
        sqlite3* db = OFOfflineStore::connectionForThread();
        bool ok = false;
        // A kill between the row and its aggregates' totals must leave neither.
        OFOfflineStore::transaction(
            db,
            [&] {
                // recordScore assigns submit only for a score that fails to beat the best, so it
                // has to come in as true.
                submit = true;
                ok = recordScore(db, score, leaderboardId, userId, displayText, customData, blob, serverDate,
                                 addToExisting, submit, overrideExisting);
            },
            true);
        return ok;
    });
    // Filled in whether or not a row was written, so callers need the return value as well to know
    // if the score was stored.
    if (shouldSubmit) *shouldSubmit = submit;
    return written;
}

// Returns true only if a pending row with exactly this score and no blob was found and settled. A
// row that is already settled, or one that holds a blob, gives false and is left as it was.
bool OFHighScoreService::settleHeldHighScore(int64_t score, const std::string& leaderboardId,
                                             const std::string& userId, NSDate* serverDate) {
    if (!serverDate || leaderboardId.empty() || userId.empty()) return false;
    return OFOfflineStore::guarded("settleHeldHighScore", false, [&] {
        sqlite3* db = OFOfflineStore::connectionForThread();
        OFSqlQuery* q = OFOfflineStore::statement(db, kSettleHeld);
        q->bind("server_sync_at", OFOfflineStore::secondsText(serverDate));
        q->bind("user_id", userId);
        q->bind("leaderboard_id", leaderboardId);
        q->bind("score", scoreText(score));
        q->execute();
        const bool settled = q->lastStepResult() == 0 && sqlite3_changes(db) > 0;
        q->reset();
        return settled;
    });
}

// Each entry is settled in a guarded call of its own, so one that fails adds 0 to the count and
// the loop moves on. The time is taken once, which gives all rows of the batch the same sync time.
// The result is the number of rows changed.
int OFHighScoreService::settlePostedHighScores(NSArray* entries, const std::string& userId) {
    if (!entries || userId.empty()) return 0;
    const std::string now = nowText();
    int settled = 0;
    for (unsigned i = 0; i < entries->count(); ++i) {
        auto* e = dynamic_cast<OFHighScoreBatchEntry*>(entries->objectAtIndex(i));
        if (!e || e->leaderboardId.empty()) continue;
        settled += OFOfflineStore::guarded("settlePostedHighScores", 0, [&] {
            sqlite3* db = OFOfflineStore::connectionForThread();
            OFSqlQuery* q = OFOfflineStore::statement(db, kSettlePosted);
            q->bind("server_sync_at", now);
            q->bind("user_id", userId);
            q->bind("leaderboard_id", e->leaderboardId);
            q->bind("score", scoreText(e->score));
            q->execute();
            const int changed = q->lastStepResult() == 0 ? sqlite3_changes(db) : 0;
            q->reset();
            return changed;
        });
        // Its upload address was in the reply that was lost.
        if (getPendingBlob(e->leaderboardId, e->score)) {
            OFLog(kOFLogRankDiagnostic, "Failed to upload blob for high score");
            removePendingBlob(e->leaderboardId);
        }
    }
    return settled;
}

// False can mean that the score is still pending, that it is not stored, or that the lookup
// failed. COUNT returns a row even without a match, so n has to be tested too.
bool OFHighScoreService::isHighScoreSettled(int64_t score, const std::string& leaderboardId,
                                            const std::string& userId) {
    if (leaderboardId.empty() || userId.empty()) return false;
    return OFOfflineStore::guarded("isHighScoreSettled", false, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::connectionForThread(), kSettledRow);
        q->bind("user_id", userId);
        q->bind("leaderboard_id", leaderboardId);
        q->bind("score", scoreText(score));
        const bool settled = q->execute() && q->intValue("n") > 0;
        q->reset();
        return settled;
    });
}

// score is set to 0 before the lookup, so a caller that ignores the result reads 0 when there is
// no earlier score. An empty userId stands for the player who logged in last. Without a definition
// the board counts as ascending, and the lowest score is the best.
bool OFHighScoreService::getPreviousHighScoreLocal(int64_t* score, const std::string& leaderboardId,
                                                   const std::string& userId) {
    if (score) *score = 0;
    return OFOfflineStore::guarded("getPreviousHighScoreLocal", false, [&] {
        OFLeaderboard_Sync* details = OFLeaderboardService::getLeaderboardDetails(leaderboardId);
        const std::string user = userId.empty() ? VuzoVedev::lastLoggedInUserId() : userId;
        return bestOf(OFOfflineStore::connectionForThread(), leaderboardId, user,
                      details && details->descendingSortOrder, score);
    });
}

// The limit of ten matches what recordScore keeps per player and board. Ranks count the rows from
// 1 in sort order, within this player's own scores and not against other players.
NSArray* OFHighScoreService::getHighScoresLocal(const std::string& leaderboardId) {
    return OFOfflineStore::guarded("getHighScoresLocal", static_cast<NSArray*>(NSMutableArray::array()), [&] {
        OFLeaderboard_Sync* details = OFLeaderboardService::getLeaderboardDetails(leaderboardId);
        const std::string userId = VuzoVedev::lastLoggedInUserId();
        OFUser* user = OFUserService::getLocalUser(userId);
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::connectionForThread(),
                                                  buildGetHighScoresQuery(details && details->descendingSortOrder, 10));
        q->bind("leaderboard_id", leaderboardId);
        q->bind("user_id", userId);
        NSMutableArray* out = NSMutableArray::array();
        int rank = 1;
        for (bool row = q->execute(); row; row = q->execute()) {
            const int r = rank++;
            out->addObject(NSMakeAutoreleased<OFHighScore>([&](OFHighScore* s) { return s->initWithLocalSQL(q, user, r); }));
        }
        q->reset();
        return static_cast<NSArray*>(out);
    });
}

// The second invocation is never called: a lookup that fails falls back to an empty array, which
// reaches onSuccess as an empty series.
void OFHighScoreService::getHighScoresLocal(const std::string& leaderboardId, OFInvocation* onSuccess, OFInvocation*) {
    if (onSuccess) onSuccess->invokeWith(OFPaginatedSeries::paginatedSeriesFromArray(getHighScoresLocal(leaderboardId)));
}

// The caller supplies the sort order, as no definition is looked up here. The result is the user's
// own best score, so its rank is fixed at 1.
OFHighScore* OFHighScoreService::getHighScoreForUser(OFUser* user, const std::string& leaderboardId,
                                                     bool descendingSortOrder) {
    if (!user) return nullptr;
    return OFOfflineStore::guarded("getHighScoreForUser", static_cast<OFHighScore*>(nullptr), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::connectionForThread(),
                                                  buildGetHighScoresQuery(descendingSortOrder, 1));
        q->bind("leaderboard_id", leaderboardId);
        q->bind("user_id", user->resourceId());
        OFHighScore* found = nullptr;
        if (q->execute())
            found = NSMakeAutoreleased<OFHighScore>([&](OFHighScore* s) { return s->initWithLocalSQL(q, user, 1); });
        q->reset();
        return found;
    });
}

// Hands scores recorded without a player to userId, thins them out to one candidate per board, and
// then lists all rows without a sync time. Boards that had no unowned rows are not thinned, though
// their pending rows are listed too.
std::vector<OFHighScoreService::PendingScore> OFHighScoreService::collectPendingHighScores(const std::string& userId) {
    return OFOfflineStore::guarded("collectPendingHighScores", std::vector<PendingScore>{}, [&] {
        sqlite3* db = OFOfflineStore::generalConnection();
        const std::string lastSync = OFLeaderboardService::getLastSyncDateUnixForUserId(userId);
        std::vector<std::string> unowned;
        // The boards are noted before the adoption, because afterwards no row matches the unowned
        // test and there would be no telling which boards had gained scores.
        OFSqlQuery* boards = OFOfflineStore::statement(db, kUnownedBoards);
        for (bool row = boards->execute(); row; row = boards->execute())
            unowned.push_back(NSFormat("%d", boards->intValue("leaderboard_id")));
        boards->reset();
        std::vector<PendingScore> pending;
        OFOfflineStore::transaction(db, [&] {
            OFSqlQuery* adopt = OFOfflineStore::statement(db, kHighScoreAdoptRows);
            adopt->bind("user_id", userId);
            adopt->execute();
            adopt->reset();
            for (const std::string& board : unowned) {
                int64_t best = 0;
                // The best is looked up after the adoption, so it covers the player's old and new
                // rows together. With 100 already settled and 80 adopted on a descending board,
                // the 80 is settled and nothing is sent. Had 120 been adopted as well, only the
                // 120 would stay pending.
                if (getPreviousHighScoreLocal(&best, board, userId)) settleOthers(db, userId, board, best, lastSync);
            }
        });
        OFSqlQuery* rows = OFOfflineStore::statement(db, kPendingRows);
        rows->bind("user_id", userId);
        for (bool row = rows->execute(); row; row = rows->execute())
            pending.push_back({NSFormat("%d", rows->intValue("leaderboard_id")), rows->int64Value("score"),
                               rows->stringValue("display_text"), rows->stringValue("custom_data"),
                               rows->dataValue("blob")});
        rows->reset();
        return pending;
    });
}

// Up to two batches leave here: the mirrored boards once, then the pending rows. Offline, or with
// an id that is empty, Invalid or not a positive number, it returns null and calls neither
// invocation.
OFRequestHandle* OFHighScoreService::sendPendingHighScores(const std::string& userId, bool, OFInvocation* onSuccess,
                                                           OFInvocation* onFailure) {
    if (!VuzoVedev::isOnline() || userId.empty() || userId == "Invalid" || std::atoll(userId.c_str()) <= 0)
        return nullptr;
    OFRequestHandle* synchronised = nullptr;
    // Once per player: the local scores of every leaderboard Game Center
    // mirrors go out together, so that both sides start from the same bests.
    if (VuzoVedevGameCenter::isLoggedIntoGameCenter() && !VuzoVedev::isSynchedWithGameCenterLeaderboards()) {
        NSMutableArray* mirrored = NSMutableArray::array();
        NSDictionary* root = VuzoVedevGameCenter::mappings();
        auto* boards = root ? dynamic_cast<NSDictionary*>(root->objectForKey("Leaderboards")) : nullptr;
        if (boards)
            for (const std::string& leaderboardId : boards->allKeys()) {
                NSArray* local = getHighScoresLocal(leaderboardId);
                for (unsigned i = 0; local && i < local->count(); ++i) {
                    auto* score = static_cast<OFHighScore*>(local->objectAtIndex(i));
                    mirrored->addObject(OFHighScoreBatchEntry::entry(leaderboardId, score->displayText(),
                                                                     score->customData, score->blob.get(), nullptr,
                                                                     score->score));
                }
            }
        if (mirrored->count() > 0) synchronised = batchSetHighScores(mirrored, true, onSuccess, onFailure, {}, true);
        // Set even when no score was found, unlike the achievements' flag, so an empty first pass
        // is not repeated.
        VuzoVedev::setSynchWithGameCenterLeaderboards(true);
    }
    const std::vector<PendingScore> pending = collectPendingHighScores(userId);
    // With nothing pending, the caller gets the handle of the mirrored batch, or null if there was
    // none. Otherwise the handle returned below belongs to the pending batch.
    if (pending.empty()) return synchronised;
    NSMutableArray* entries = NSMutableArray::array();
    for (const PendingScore& p : pending)
        entries->addObject(
            OFHighScoreBatchEntry::entry(p.leaderboardId, p.displayText, p.customData, p.blob.get(), nullptr, p.score));
    return batchSetHighScores(entries, true, onSuccess, onFailure, {}, true);
}
