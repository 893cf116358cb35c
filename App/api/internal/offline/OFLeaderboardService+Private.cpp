// The leaderboard service's side of the offline store: definitions,
// aggregations and the last synchronisation time.
#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardAggregation.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"
#include "OFPaginatedSeries.h"
#include "OFSqlQuery.h"
#include "VuzoVedev.h"

namespace {
// Takes the older of two times: the user's newest synchronised high score (0 if there is none) and
// the newest synchronised definition. With a score at 500 and definitions at 300 the answer is
// 300. A user with no synchronised score gets 0, the date 1970-01-01 00:00:00. If no definition
// has a time, its MAX is NULL, which MIN skips, and the score's time stands.
constexpr const char* kLeaderboardLastSync =
    "SELECT datetime(MAX(server_sync_at), 'unixepoch') last_sync_date, MAX(server_sync_at) last_sync_unix FROM "
    "(SELECT MIN(server_sync_at) AS server_sync_at FROM (SELECT MAX(server_sync_at) AS server_sync_at FROM (SELECT "
    "MAX(server_sync_at) AS server_sync_at FROM high_scores WHERE user_id = :user_id AND server_sync_at IS NOT NULL "
    "UNION SELECT 0 AS server_sync_at) X UNION SELECT MAX(server_sync_at) AS server_sync_at FROM leaderboards WHERE "
    "server_sync_at IS NOT NULL) Y ) Z";
// REPLACE removes the row with the same id and inserts a new one, so a column left out of this
// list would fall back to its default on each synchronisation.
constexpr const char* kLeaderboardDefinitionWrite =
    "REPLACE INTO leaderboards(id, name, descending_sort_order, active, is_aggregate, visible, "
    "allow_posting_lower_scores, start_version, end_version, server_sync_at) VALUES (:id, :name, "
    ":descending_sort_order, :active, :is_aggregate, :visible, :allow_posting_lower_scores, :start_version, "
    ":end_version, :server_sync_at)";
// Versions are TEXT and compare character by character, both ends included, so the bound version
// needs the same format as the stored ones: as text "10" sorts before "9". A NULL version, which
// is how an empty one is stored, makes the test NULL and leaves the board out.
constexpr const char* kCurrentList =
    "SELECT * FROM leaderboards WHERE active = 1 AND visible = 1 AND (start_version <= :app_version AND end_version "
    ">= :app_version)";
constexpr const char* kOne = "SELECT * FROM leaderboards WHERE id = :id ";
constexpr const char* kParents =
    "SELECT aggregate_leaderboard_id FROM leaderboard_aggregations WHERE leaderboard_pushing_changes_id = "
    ":leaderboard_pushing_changes_id ";
constexpr const char* kAggregationWrite =
    "REPLACE INTO leaderboard_aggregations (aggregate_leaderboard_id, leaderboard_pushing_changes_id, "
    "server_sync_at) VALUES (:aggregate_leaderboard_id, :leaderboard_pushing_changes_id, :server_sync_at)";

// The flag columns have INTEGER affinity, so SQLite stores these texts as numbers and the test
// active = 1 in kCurrentList matches.
const char* flag(bool v) { return v ? "1" : "0"; }
constexpr auto bindOptionalLeaderboardField = &OFOfflineStore::bindOptional;

// Takes no lock itself: the statement is shared, so the caller must hold the store's lock, as
// getLeaderboardDetails does through guarded. The result is autoreleased, so a caller that keeps
// it must retain it.
OFLeaderboard_Sync* readDetails(sqlite3* db, const std::string& leaderboardId) {
    OFSqlQuery* q = OFOfflineStore::statement(db, kOne);
    q->bind("id", leaderboardId);
    OFLeaderboard_Sync* found = nullptr;
    if (q->execute())
        found = NSMakeAutoreleased<OFLeaderboard_Sync>([&](OFLeaderboard_Sync* o) { return o->initWithLocalSQL(q); });
    // The object is filled from the current row, so the reset has to come after it. The reset also
    // ends the read, which would otherwise stay open on the connection.
    q->reset();
    if (!found) NSLog("Definition for leaderboard %s was not found", leaderboardId.c_str());
    return found;
}
}  // namespace

void OFLeaderboardService::setupOfflineSupport(bool dropTables) {
    sqlite3* db = OFOfflineStore::generalConnection();
    // Dropping a table drops its indexes too, so both are created again below. Without dropTables,
    // IF NOT EXISTS leaves stored rows as they are.
    if (dropTables) {
        OFOfflineStore::execute(db, "DROP TABLE IF EXISTS leaderboards");
        OFOfflineStore::execute(db, "DROP TABLE IF EXISTS leaderboard_aggregations");
    }
    OFOfflineStore::execute(
        db,
        "CREATE TABLE IF NOT EXISTS leaderboards(id INTEGER NOT NULL,name TEXT DEFAULT NULL,descending_sort_order "
        "INTEGER DEFAULT 0,active INTEGER DEFAULT 0,is_aggregate INTEGER DEFAULT 0,visible INTEGER DEFAULT "
        "0,allow_posting_lower_scores INTEGER DEFAULT 0,start_version  TEXT DEFAULT NULL,end_version  TEXT DEFAULT "
        "NULL,server_sync_at  INTEGER DEFAULT NULL)");
    // id is no primary key, so this index is what makes REPLACE find the earlier row; without it
    // each synchronisation would add another copy of a board.
    OFOfflineStore::execute(db, "CREATE UNIQUE INDEX IF NOT EXISTS leaderboards_index ON leaderboards (id)");
    OFOfflineStore::execute(
        db,
        "CREATE TABLE IF NOT EXISTS leaderboard_aggregations(aggregate_leaderboard_id INTEGER NOT "
        "NULL,leaderboard_pushing_changes_id INTEGER NOT NULL,server_sync_at INTEGER DEFAULT NULL)");
    // Unique by pair, not by column: one aggregate can have several contributing boards and one
    // board several aggregates, while the same pair sent again replaces its row.
    OFOfflineStore::execute(db,
                            "CREATE UNIQUE INDEX IF NOT EXISTS leaderboard_aggregations_index ON "
                            "leaderboard_aggregations (aggregate_leaderboard_id,leaderboard_pushing_changes_id)");
    OFOfflineService::setTableVersion("leaderboards", 1);
    OFOfflineService::setTableVersion("leaderboard_aggregations", 1);
}

// Writes the pairs, then each definition followed by its score, inside one synchronise call; an
// SQL error that reaches it makes the answer false. Boards and pairs absent from the arrays keep
// their rows, since nothing here deletes them.
bool OFLeaderboardService::synchLeaderboardsList(NSArray* leaderboards, NSArray* aggregations,
                                                 const std::string& userId, bool setSynchTime) {
    // Read once so the whole batch carries one time. With setSynchTime false the text is empty and
    // is bound as NULL; since REPLACE rewrites the row, a time stored earlier is cleared, and the
    // last synchronisation query skips that row.
    const std::string syncTime = setSynchTime ? OFOfflineStore::secondsText(nullptr) : std::string();
    return OFOfflineStore::synchronise("synchLeaderboardsList", [&](sqlite3* db) {
        OFOfflineStore::writeEach<OFLeaderboardAggregation>(
            db, aggregations, kAggregationWrite, [&](OFSqlQuery* q, OFLeaderboardAggregation* a) {
                // A missing id breaks NOT NULL and the row is not written.
                bindOptionalLeaderboardField(q, "aggregate_leaderboard_id", a->aggregateLeaderboardId);
                bindOptionalLeaderboardField(q, "leaderboard_pushing_changes_id", a->leaderboardPushingChangesId);
                bindOptionalLeaderboardField(q, "server_sync_at", syncTime);
            });
        OFOfflineStore::writeEach<OFLeaderboard_Sync>(
            db, leaderboards, kLeaderboardDefinitionWrite,
            [&](OFSqlQuery* q, OFLeaderboard_Sync* b) {
                bindOptionalLeaderboardField(q, "id", b->resourceId());
                bindOptionalLeaderboardField(q, "name", b->name);
                q->bind("descending_sort_order", flag(b->descendingSortOrder));
                q->bind("active", flag(b->active));
                q->bind("is_aggregate", flag(b->isAggregate));
                q->bind("visible", flag(b->visible));
                q->bind("allow_posting_lower_scores", flag(b->allowPostingLowerScores));
                bindOptionalLeaderboardField(q, "start_version", b->startVersion);
                bindOptionalLeaderboardField(q, "end_version", b->endVersion);
                bindOptionalLeaderboardField(q, "server_sync_at", syncTime);
            },
            [&](OFLeaderboard_Sync* b) {
                // A score of 0 or less counts as no score, and without a synchronisation time no
                // score is stored.
                if (b->score > 0 && setSynchTime && !b->resourceId().empty()) {
                    OFHighScoreService::localSetHighScore(b->score, b->resourceId(), userId, b->displayText,
                                                          b->customData, nullptr, b->reachedAt.get(), false,
                                                          nullptr, false);
                    // What the server holds is not sent again: a pending row
                    // of this value (one whose answer was lost, or one moved
                    // out of the older file) is the same score.
                    OFHighScoreService::settleHeldHighScore(b->score, b->resourceId(), userId, b->reachedAt.get());
                }
            });
    });
}

std::string OFLeaderboardService::getLastSyncDateForUserId(const std::string& userId) {
    return OFOfflineStore::guarded("getLastSyncDateForUserId", std::string("1970-01-01 00:00:00"), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kLeaderboardLastSync);
        q->bind("user_id", userId);
        // The result is not checked because an aggregate query without GROUP BY gives one row even
        // on empty tables.
        q->execute();
        std::string date = q->stringValue("last_sync_date");
        q->reset();
        return date;
    });
}

// The same time as getLastSyncDateForUserId, in seconds: 86400 here is 1970-01-02 00:00:00 there.
// This one reads through the calling thread's connection, so the request thread asks the
// connection it writes with.
std::string OFLeaderboardService::getLastSyncDateUnixForUserId(const std::string& userId) {
    return OFOfflineStore::guarded("getLastSyncDateUnixForUserId", std::string("0"), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::connectionForThread(), kLeaderboardLastSync);
        q->bind("user_id", userId);
        q->execute();
        std::string unix = q->stringValue("last_sync_unix");
        q->reset();
        return unix;
    });
}

// Works in two passes: the query is read to its end into rows, then each board gets the local
// user's score. An SQL error gives an empty array.
NSArray* OFLeaderboardService::getLeaderboardsLocal() {
    return OFOfflineStore::guarded("getLeaderboardsLocal", static_cast<NSArray*>(NSMutableArray::array()), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kCurrentList);
        q->bind("app_version", OFOfflineService::getFormattedAppVersion());
        struct Row {
            std::string id;
            bool descending;
            Ref<OFLeaderboard> board;
        };
        std::vector<Row> rows;
        for (bool row = q->execute(); row; row = q->execute()) {
            OFLeaderboard* board =
                NSMakeAutoreleased<OFLeaderboard>([&](OFLeaderboard* o) { return o->initWithLocalSQL(q, nullptr, nullptr); });
            rows.push_back({q->stringValue("id"), q->intValue("descending_sort_order") != 0, board});
        }
        // Done before the score lookups: statement() shares one object per connection and text, so
        // a nested call for the same text would restart a loop still running.
        q->reset();
        NSMutableArray* out = NSMutableArray::array();
        for (Row& r : rows) {
            r.board->currentUserScore = OFHighScoreService::getHighScoreForUser(VuzoVedev::localUser(), r.id, r.descending);
            out->addObject(r.board.get());
        }
        return static_cast<NSArray*>(out);
    });
}

// A failed read reaches onSuccess as an empty series, since getLeaderboardsLocal answers SQL
// errors with an empty array.
void OFLeaderboardService::getLeaderboardsLocalInvocation(OFInvocation* onSuccess, OFInvocation*) {
    if (onSuccess) onSuccess->invokeWith(OFPaginatedSeries::paginatedSeriesFromArray(getLeaderboardsLocal()));
}

bool OFLeaderboardService::hasLeaderboards() {
    return OFOfflineStore::guarded("hasLeaderboards", false, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kCurrentList);
        q->bind("app_version", OFOfflineService::getFormattedAppVersion());
        // One step is enough to know. The query is the one getLeaderboardsLocal uses, so hidden,
        // inactive or out-of-range boards do not count.
        const bool any = q->execute();
        q->reset();
        return any;
    });
}

// nullptr stands for both an unknown id and an SQL error; the log tells them apart. Boards that
// kCurrentList leaves out are still found here, as the query tests the id alone.
OFLeaderboard* OFLeaderboardService::getLeaderboard(const std::string& leaderboardId) {
    return OFOfflineStore::guarded("getLeaderboard", static_cast<OFLeaderboard*>(nullptr), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::connectionForThread(), kOne);
        q->bind("id", leaderboardId);
        OFLeaderboard* found = nullptr;
        if (q->execute())
            found = NSMakeAutoreleased<OFLeaderboard>([&](OFLeaderboard* o) { return o->initWithLocalSQL(q, nullptr, nullptr); });
        q->reset();
        if (!found) NSLog("Definition for leaderboard %s was not found", leaderboardId.c_str());
        return found;
    });
}

OFLeaderboard_Sync* OFLeaderboardService::getLeaderboardDetails(const std::string& leaderboardId) {
    return OFOfflineStore::guarded("getLeaderboardDetails", static_cast<OFLeaderboard_Sync*>(nullptr),
                                   [&] { return readDetails(OFOfflineStore::connectionForThread(), leaderboardId); });
}

// Finds the aggregates a board feeds, then loads each one. If board 5 feeds 8, 9 and 10, with 9
// inactive and 10 undefined, the answer holds 8 alone and 10 is logged.
NSArray* OFLeaderboardService::getAggregateParents(const std::string& leaderboardId) {
    return OFOfflineStore::guarded("getAggregateParents", static_cast<NSArray*>(NSMutableArray::array()), [&] {
        sqlite3* db = OFOfflineStore::connectionForThread();
        OFSqlQuery* q = OFOfflineStore::statement(db, kParents);
        q->bind("leaderboard_pushing_changes_id", leaderboardId);
        std::vector<std::string> ids;
        for (bool row = q->execute(); row; row = q->execute()) ids.push_back(q->stringValue("aggregate_leaderboard_id"));
        q->reset();
        NSMutableArray* out = NSMutableArray::array();
        for (const std::string& id : ids) {
            OFSqlQuery* one = OFOfflineStore::statement(db, kOne);
            one->bind("id", id);
            OFLeaderboard_Sync* parent = nullptr;
            if (one->execute())
                parent = NSMakeAutoreleased<OFLeaderboard_Sync>([&](OFLeaderboard_Sync* o) { return o->initWithLocalSQL(one); });
            one->reset();
            if (!parent) {
                NSLog("Definition for aggregate leaderboard %s was not found", id.c_str());
                continue;
            }
            // Visibility and the version range are not tested here, so a hidden parent is
            // included.
            if (parent->active) out->addObject(parent);
        }
        return static_cast<NSArray*>(out);
    });
}
