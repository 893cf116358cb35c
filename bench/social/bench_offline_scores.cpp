// 10,000 scores recorded through the offline store's recording rule on a
// file database, beside the same statements (the definition, the last sync,
// the best, the write, the ten to keep, the delete, the settle, the
// aggregates) run directly through the sqlite3 library on another file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "OFHighScoreService.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFLogging.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"

namespace {
// 10,000 by default; BENCH_OFFLINE_SCORES sets another count (each score
// commits up to three writes, so a disk with slow flushes takes minutes).
const int kScores = [] {
    // Unset, zero, negative or non-numeric text all fall back to 10,000, since atoi gives 0 for
    // text without a leading number.
    const char* n = std::getenv("BENCH_OFFLINE_SCORES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 10000;
}();

// The process id in the directory name keeps two runs at once apart. An old file of the same name
// is deleted first, so each benchmark opens an empty database; the result of the delete is ignored
// because the file is usually not there.
std::string scratchFile(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / ("bench-offline-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::remove(path.c_str());
    return path;
}

// Rebuilds the same path from the process id. With the error_code overload a failed removal does
// not throw, so it cannot turn a finished run into a crash.
void removeScratch() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("bench-offline-" + std::to_string(getpid())),
                                ec);
}

// Times just the loop of localSetHighScore calls: opening the file, setting up the store, defining
// the leaderboard and closing are done with the timer paused.
void BM_RecordingRule(benchmark::State& state) {
    OFLogging::setLoggingLevel(0);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open(scratchFile("rule.db").c_str(), &db);
        OFOfflineStore::useConnections(db, db);
        OFOfflineService::setupOfflineSupport();
        {
            // This pool drains before the timer resumes, so releasing the set-up's objects is not
            // charged to the scores.
            NSAutoreleasePool pool;
            OFLeaderboard_Sync* board = NSCreate<OFLeaderboard_Sync>();
            board->setResourceId("834956");
            // The scores rise from 1 on a descending board, so each one beats the last and takes
            // the path of a new best.
            board->active = board->visible = board->descendingSortOrder = true;
            NSMutableArray* list = NSMutableArray::array();
            list->addObject(board);
            OFLeaderboardService::synchLeaderboardsList(list, nullptr, {}, false);
        }
        state.ResumeTiming();
        for (int i = 1; i <= kScores; ++i) {
            // A pool for each score keeps temporary objects from piling up over the run; draining
            // it is part of the measured cost.
            NSAutoreleasePool pool;
            if (!OFHighScoreService::localSetHighScore(i, "834956", "7"))
                state.SkipWithError("score not recorded");
        }
        state.PauseTiming();
        // The store lets go of the connection before it is closed here, so that it is not left
        // holding a closed handle.
        OFOfflineStore::useConnections(nullptr, nullptr);
        sqlite3_close(db);
        // The timer has to be running when the iteration ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kScores);
}

// A statement compiled once and run many times. It must be destroyed before its connection closes,
// as sqlite3_close refuses while statements are outstanding.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    // The name includes its colon. Numbers come as text too, and the INTEGER affinity of the
    // columns converts them on storing and comparing. SQLITE_TRANSIENT makes sqlite copy the text,
    // which may be a temporary of the caller.
    void text(const char* name, const std::string& v) {
        sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, name), v.c_str(), -1, SQLITE_TRANSIENT);
    }
    void null(const char* name) { sqlite3_bind_null(s, sqlite3_bind_parameter_index(s, name)); }
    // Steps through every row and discards it, then resets so the statement can be bound and run
    // again. With no transaction opened around it, each writing statement commits by itself.
    void run() {
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
    }
};

void BM_SameStatementsDirect(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open(scratchFile("direct.db").c_str(), &db);
        // The row inserted matches the board of the other benchmark: descending, active and
        // visible. The aggregations table stays empty.
        sqlite3_exec(db,
                     "CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score INTEGER "
                     "DEFAULT 0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER "
                     "DEFAULT NULL,blob BLOB DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score));"
                     "CREATE INDEX high_scores_index ON high_scores (user_id, leaderboard_id);"
                     "CREATE TABLE leaderboards(id INTEGER NOT NULL,name TEXT,descending_sort_order INTEGER,active "
                     "INTEGER,is_aggregate INTEGER,visible INTEGER,allow_posting_lower_scores INTEGER,start_version "
                     "TEXT,end_version TEXT,server_sync_at INTEGER);"
                     "CREATE UNIQUE INDEX leaderboards_index ON leaderboards (id);"
                     "CREATE TABLE leaderboard_aggregations(aggregate_leaderboard_id INTEGER NOT "
                     "NULL,leaderboard_pushing_changes_id INTEGER NOT NULL,server_sync_at INTEGER);"
                     "INSERT INTO leaderboards VALUES (834956, 'b', 1, 1, 0, 1, 0, NULL, NULL, NULL);",
                     nullptr, nullptr, nullptr);
        {
            Stmt one(db, "SELECT * FROM leaderboards WHERE id = :id ");
            // Gives 0 throughout: the union supplies 0 for a player with nothing synced, and MIN
            // skips the NULL from the leaderboards table.
            Stmt sync(db,
                      "SELECT datetime(MAX(server_sync_at), 'unixepoch') last_sync_date, MAX(server_sync_at) "
                      "last_sync_unix FROM (SELECT MIN(server_sync_at) AS server_sync_at FROM (SELECT "
                      "MAX(server_sync_at) AS server_sync_at FROM (SELECT MAX(server_sync_at) AS server_sync_at FROM "
                      "high_scores WHERE user_id = :user_id AND server_sync_at IS NOT NULL UNION SELECT 0 AS "
                      "server_sync_at) X UNION SELECT MAX(server_sync_at) AS server_sync_at FROM leaderboards WHERE "
                      "server_sync_at IS NOT NULL) Y ) Z");
            Stmt best(db,
                      "SELECT * FROM high_scores WHERE leaderboard_id = :leaderboard_id AND user_id = :user_id ORDER "
                      "BY score DESC LIMIT 1");
            Stmt write(db,
                       "REPLACE INTO high_scores (user_id, leaderboard_id, score, display_text, custom_data, blob, "
                       "server_sync_at) VALUES(:user_id, :leaderboard_id, :score, :display_text, :custom_data, "
                       ":blob, :server_sync_at)");
            Stmt keep(db,
                      "SELECT min(x.score) AS keep_score, max(x.score) AS high_score FROM (SELECT score FROM "
                      "high_scores WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id ORDER BY score DESC "
                      "LIMIT 10) AS x");
            Stmt drop(db,
                      "DELETE FROM high_scores WHERE user_id = :user_id AND leaderboard_id = :leaderboard_id AND "
                      "score < :score");
            Stmt settle(db,
                        "UPDATE high_scores SET server_sync_at = :server_sync_at WHERE user_id = :user_id AND "
                        "leaderboard_id = :leaderboard_id AND score != :score AND server_sync_at IS NULL");
            Stmt parents(db,
                         "SELECT aggregate_leaderboard_id FROM leaderboard_aggregations WHERE "
                         "leaderboard_pushing_changes_id = :leaderboard_pushing_changes_id ");
            state.ResumeTiming();
            // The reads' rows are not used; what the later statements need is worked out from i
            // instead.
            for (int i = 1; i <= kScores; ++i) {
                const std::string score = std::to_string(i);
                one.text(":id", "834956");
                one.run();
                sync.text(":user_id", "7");
                sync.run();
                best.text(":leaderboard_id", "834956");
                best.text(":user_id", "7");
                best.run();
                write.text(":user_id", "7");
                write.text(":leaderboard_id", "834956");
                write.text(":score", score);
                write.null(":display_text");
                write.null(":custom_data");
                write.null(":blob");
                write.null(":server_sync_at");
                write.run();
                keep.text(":user_id", "7");
                keep.text(":leaderboard_id", "834956");
                keep.run();
                drop.text(":user_id", "7");
                drop.text(":leaderboard_id", "834956");
                // The lowest of the ten best scores. At i = 12 the table holds 2 to 12, the bound
                // is 3 and the 2 goes; up to i = 10 the bound is 1 and nothing is deleted.
                drop.text(":score", std::to_string(i > 10 ? i - 9 : 1));
                drop.run();
                // Marks the older unsynced rows with 0 and leaves the new best NULL. At i = 5 that
                // changes just the row of score 4, the earlier ones being settled already.
                settle.text(":server_sync_at", "0");
                settle.text(":user_id", "7");
                settle.text(":leaderboard_id", "834956");
                settle.text(":score", score);
                settle.run();
                parents.text(":leaderboard_pushing_changes_id", "834956");
                parents.run();
            }
            // Paused inside the block, so finalizing the statements at its end is not timed.
            state.PauseTiming();
        }
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kScores);
}
}  // namespace

// One iteration already records the whole set, so the count is fixed at 1. Real time is used
// because waiting for the disk at each commit would not show in CPU time.
BENCHMARK(BM_RecordingRule)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SameStatementsDirect)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Written out instead of using the library's main macro, so that the scratch directory is removed
// after both benchmarks have closed their databases.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeScratch();
    return 0;
}
