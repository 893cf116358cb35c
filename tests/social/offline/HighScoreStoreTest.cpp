// The score recording rule of the offline store, on the real database of a
// started client: what is kept, what stays pending, aggregates, and the
// scores recorded before a login.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "OfflineStoreFixture.h"
#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFSettings.h"

namespace {
using Row = OfflineStoreFixture::Row;

// Records a direct score with no date. The return value tells whether the store kept it, and
// submit tells whether it should go to the server. The two are independent: a score below the best
// is kept without being sent, and one posted straight to an aggregate is refused yet sent.
bool record(int64_t score, const std::string& board, const std::string& user, NSData* blob = nullptr,
            bool* submit = nullptr, bool overrideExisting = true, const std::string& text = {}) {
    return OFHighScoreService::localSetHighScore(score, board, user, text, {}, blob, nullptr, false, submit,
                                                 overrideExisting);
}
// The length leaves out the terminating zero. The text must not be null, because strlen reads it.
NSData* blob(const char* text) { return NSData::dataWithBytes(text, std::strlen(text)); }
}  // namespace

class HighScoreStore : public OfflineStoreFixture {};

TEST_F(HighScoreStore, ADescendingBoardSendsOnlyWhatBeatsTheBest) {
    define({{.id = "10", .descending = true}});
    struct Step {
        int64_t score;
        bool withBlob;
        bool submit;
        std::vector<Row> after;
    };
    // Stored best 100 (pending until something settles it).
    ASSERT_TRUE(record(100, "10", "7"));
    // Each step works on the rows left by the one before. 90 is kept but settled at once, as it
    // does not beat 100. An equal 100 without a blob settles the pending row; the same score with
    // a blob makes it pending again. 120 beats the best and becomes the one pending row, which
    // settles 100.
    const Step steps[] = {
        {90, false, false, {{100, true, ""}, {90, false, ""}}},
        {100, false, false, {{100, false, ""}, {90, false, ""}}},
        {100, true, true, {{100, true, ""}, {90, false, ""}}},
        {120, false, true, {{120, true, ""}, {100, false, ""}, {90, false, ""}}},
    };
    for (const Step& s : steps) {
        // Starts as the opposite of the expected answer, so a call that leaves submit untouched
        // fails the check.
        bool submit = !s.submit;
        EXPECT_TRUE(record(s.score, "10", "7", s.withBlob ? blob("ghost") : nullptr, &submit)) << s.score;
        EXPECT_EQ(submit, s.submit) << s.score << (s.withBlob ? " with blob" : "");
        EXPECT_EQ(rows("10", "7"), s.after) << s.score << (s.withBlob ? " with blob" : "");
    }
}

TEST_F(HighScoreStore, AnAscendingBoardTakesTheLowerTimeAndAnEqualOneIsNotBetter) {
    define({{.id = "11", .descending = false}});
    bool submit = false;
    record(50, "11", "7", nullptr, &submit);
    EXPECT_TRUE(submit);
    record(40, "11", "7", nullptr, &submit);
    EXPECT_TRUE(submit);
    record(40, "11", "7", nullptr, &submit);
    EXPECT_FALSE(submit);
    // 60 is worse than the best of 40, so it is not sent, but it is still stored, as the row count
    // below shows.
    record(60, "11", "7", nullptr, &submit);
    EXPECT_FALSE(submit);
    int64_t best = 0;
    // The best follows the board's direction: on this board it is the lowest value, 40, not the
    // latest or the highest.
    EXPECT_TRUE(OFHighScoreService::getPreviousHighScoreLocal(&best, "11", "7"));
    EXPECT_EQ(best, 40);
    const auto after = rows("11", "7", false);
    // Four posts leave three rows, 40, 50 and 60, because the second 40 shares the row of the
    // first.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].score, 40);
    EXPECT_FALSE(after[0].pending) << "the equal post settled it";
}

TEST_F(HighScoreStore, ABoardThatAllowsLowerScoresSendsEveryScoreAndKeepsOnlyTheNewestPending) {
    define({{.id = "12", .descending = true, .allowLower = true}});
    // The last score is the lowest on purpose. 20 is sent although 80 is stored, and its arrival
    // settles 80, so the pending row is the newest and not the best.
    for (int64_t score : {30, 80, 20}) {
        bool submit = false;
        EXPECT_TRUE(record(score, "12", "7", nullptr, &submit));
        EXPECT_TRUE(submit) << score;
    }
    EXPECT_EQ(rows("12", "7"), (std::vector<Row>{{80, false, ""}, {30, false, ""}, {20, true, ""}}));
}

TEST_F(HighScoreStore, TheTenBestAreKeptAndAnEqualValueReplacesOrIsIgnored) {
    define({{.id = "13", .descending = true}});
    // Fills the board with 10, 20 and so on up to 100, exactly the ten rows that are kept.
    for (int64_t score = 1; score <= 10; ++score) record(score * 10, "13", "7");
    ASSERT_EQ(rows("13", "7").size(), 10u);
    // 105 would be the eleventh row, so 10 is dropped and 20 becomes the last.
    record(105, "13", "7");
    auto kept = rows("13", "7");
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().score, 105);
    EXPECT_EQ(kept.back().score, 20) << "the worst of the ten went";

    // The same value again: replaced with its new text, or left alone.
    EXPECT_TRUE(record(105, "13", "7", nullptr, nullptr, true, "new text"));
    EXPECT_EQ(rows("13", "7").front().displayText, "new text");
    // With overrideExisting false an equal score counts as not stored: the call returns false and
    // the earlier text stays.
    EXPECT_FALSE(record(105, "13", "7", nullptr, nullptr, false, "ignored"));
    EXPECT_EQ(rows("13", "7").front().displayText, "new text");
}

TEST_F(HighScoreStore, AggregatesReceiveOnlyGainsAndRefuseDirectScores) {
    // The second list holds pairs of aggregate and source, in that order: boards 20 and 21 both
    // feed 30.
    define({{.id = "20"}, {.id = "21"}, {.id = "30", .aggregate = true}}, {{"30", "20"}, {"30", "21"}});
    // The aggregate's stored total is 1000.
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(1000, "30", "7", {}, {}, nullptr, NSDate::date(), true, nullptr,
                                                      true));
    // Board 20 has no earlier score, so the whole 50 counts as gain: 1000 + 50 = 1050.
    record(50, "20", "7");
    int64_t total = 0;
    ASSERT_TRUE(OFHighScoreService::getPreviousHighScoreLocal(&total, "30", "7"));
    EXPECT_EQ(total, 1050);
    EXPECT_FALSE(rows("30", "7").front().pending) << "aggregate totals are stored settled";

    // The first score on 21 adds 30 in full; the 50 after it adds the difference to the best, 50 -
    // 30 = 20, which makes 1100.
    record(30, "21", "7");
    record(50, "21", "7");
    OFHighScoreService::getPreviousHighScoreLocal(&total, "30", "7");
    EXPECT_EQ(total, 1050 + 30 + 20) << "only the gain of 20 over the best of 30";

    record(10, "21", "7");
    OFHighScoreService::getPreviousHighScoreLocal(&total, "30", "7");
    EXPECT_EQ(total, 1100) << "a worse score never lowers the total";

    // Starts as false, so the true expected below has to come from the call, even though the call
    // itself returns false.
    bool submit = false;
    EXPECT_FALSE(record(5000, "30", "7", nullptr, &submit));
    EXPECT_TRUE(submit) << "refused locally, still for the server";
    OFHighScoreService::getPreviousHighScoreLocal(&total, "30", "7");
    EXPECT_EQ(total, 1100);
}

TEST_F(HighScoreStore, AScoreForAnUnknownBoardIsKeptPendingAndAMissingUserIsRefused) {
    bool submit = false;
    // No definition of 999 is stored by this test, and a score must not be lost for that reason.
    EXPECT_TRUE(record(77, "999", "7", nullptr, &submit));
    EXPECT_TRUE(submit);
    EXPECT_EQ(rows("999", "7"), (std::vector<Row>{{77, true, ""}}));

    // The board is defined first, so that the refusal below can come from the empty user and not
    // from an unknown board.
    define({{.id = "14"}});
    EXPECT_FALSE(record(5, "14", "")) << "no user breaks NOT NULL";
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE leaderboard_id = 14"), 0);
}

TEST_F(HighScoreStore, ScoresBeforeLoginAreSentAsTheFirstPlayersOnePerBoard) {
    // Board 15 keeps the default direction, in which the higher score is better, and 16 takes the
    // lower one. The best of 10, 30, 20 is then 30, and the best of 9, 5, 7 is 5; neither is the
    // first or the last recorded.
    define({{.id = "15"}, {.id = "16", .descending = false}});
    // Before any login the local player is "0".
    for (int64_t s : {10, 30, 20}) record(s, "15", "0");
    for (int64_t s : {9, 5, 7}) record(s, "16", "0");
    // Someone else's pending score stays theirs.
    record(1, "15", "8");

    // Collecting for "7" also hands the rows of "0" over to that player, so the call changes the
    // store and is not a plain read.
    const auto pending = OFHighScoreService::collectPendingHighScores("7");
    ASSERT_EQ(pending.size(), 2u);
    std::map<std::string, int64_t> byBoard;
    for (const auto& p : pending) byBoard[p.leaderboardId] = p.score;
    EXPECT_EQ(byBoard["15"], 30);
    EXPECT_EQ(byBoard["16"], 5);
    EXPECT_EQ(rows("15", "0").size(), 0u);
    // All three rows of the board change owner, although just the best of them is collected for
    // sending.
    EXPECT_EQ(rows("15", "7").size(), 3u);
    EXPECT_EQ(rows("15", "8"), (std::vector<Row>{{1, true, ""}}));
    // A second collection gives the same two scores: collecting settles nothing, so a send that
    // fails can be repeated.
    EXPECT_TRUE(OFHighScoreService::collectPendingHighScores("7").size() == 2u) << "still pending until the server answers";
}

TEST_F(HighScoreStore, TheServersScoreOnADefinitionIsStoredSettled) {
    NSMutableArray* list = NSMutableArray::array();
    OFLeaderboard_Sync* b = board({.id = "17"});
    b->score = 300;
    b->reachedAt = OFLeaderboard_Sync::dateFromZonedText("2026-01-02 03:04:05");
    list->addObject(b);
    OFLeaderboard_Sync* zero = board({.id = "18"});
    // A score of 0 from the server means no score on the board, so no row may appear for 18.
    zero->score = 0;
    list->addObject(zero);
    ASSERT_TRUE(OFLeaderboardService::synchLeaderboardsList(list, nullptr, "7", true));
    EXPECT_EQ(rows("17", "7"), (std::vector<Row>{{300, false, ""}}));
    EXPECT_EQ(rows("18", "7").size(), 0u);
    ASSERT_NE(b->reachedAt.get(), nullptr);
    // A text without a zone is read as UTC, whatever the zone of the machine running the test.
    EXPECT_EQ(static_cast<int64_t>(b->reachedAt->timeIntervalSince1970()), 1767323045);
    // 03:04:05 at +0100 is 02:04:05 in UTC, hence 3600 seconds earlier.
    EXPECT_EQ(OFLeaderboard_Sync::dateFromZonedText("2026-01-02 03:04:05 +0100")->timeIntervalSince1970(),
              1767323045 - 3600);
    // An unknown zone gives no date at all, rather than one silently taken as UTC.
    EXPECT_EQ(OFLeaderboard_Sync::dateFromZonedText("2026-01-02 03:04:05 Mars"), nullptr);
}

// The bootstrap reports the player's score on a board, with the date it was
// reached: a pending row of that value is what the server holds and is
// settled, not sent again. Other rows are left as they were.
TEST_F(HighScoreStore, APendingScoreTheServerReportsHoldingIsSettled) {
    // One local score of 300 meets a server report of 300 in each case. It settles when the report
    // has a date and no blob is waiting; a blob or a missing date keeps it pending. In the last
    // case the report creates a settled row for "7" and must not touch the row of "8".
    struct Case {
        const char* what;
        const char* pendingUser;
        NSData* pendingBlob;
        bool reached;  // the server's score carries its date
        std::vector<Row> after;  // the player's rows
        // Read just for the case whose pending row belongs to another player; for the rest its
        // value has no effect.
        bool otherStillPending;
    } cases[] = {
        {"the same score, pending", "7", nullptr, true, {{300, false, ""}}, false},
        {"with a blob still to go up", "7", blob("ghost"), true, {{300, true, ""}}, false},
        {"a report without a date", "7", nullptr, false, {{300, true, ""}}, false},
        {"another player's row", "8", nullptr, true, {{300, false, ""}}, true},
    };
    // Each case gets a board of its own, 20 to 23, so rows from one case cannot affect the next.
    int nextBoard = 20;
    for (const Case& c : cases) {
        const std::string id = std::to_string(nextBoard++);
        define({{.id = id}});
        ASSERT_TRUE(record(300, id, c.pendingUser, c.pendingBlob)) << c.what;
        NSMutableArray* list = NSMutableArray::array();
        OFLeaderboard_Sync* b = board({.id = id});
        b->score = 300;
        if (c.reached) b->reachedAt = OFLeaderboard_Sync::dateFromZonedText("2026-01-02 03:04:05");
        list->addObject(b);
        ASSERT_TRUE(OFLeaderboardService::synchLeaderboardsList(list, nullptr, "7", true)) << c.what;
        EXPECT_EQ(rows(id, "7"), c.after) << c.what;
        if (std::string(c.pendingUser) != "7") {
            EXPECT_EQ(rows(id, c.pendingUser), (std::vector<Row>{{300, c.otherStillPending, ""}})) << c.what;
        }
    }
}

TEST_F(HighScoreStore, LocalListsRankTheTenBestOfTheLocalPlayer) {
    define({{.id = "19"}});
    // getHighScoresLocal takes a board but no user, so the player has to be signed in for the list
    // to be theirs.
    signIn("7");
    for (int64_t s : {5, 50, 500}) record(s, "19", "7");
    NSArray* list = OFHighScoreService::getHighScoresLocal("19");
    ASSERT_EQ(list->count(), 3u);
    auto* first = static_cast<OFHighScore*>(list->objectAtIndex(0));
    EXPECT_EQ(first->score, 500);
    // Ranks count from 1 at the best score, so the third entry has rank 3.
    EXPECT_EQ(first->rank, 1);
    // No display text was recorded, so the score itself is shown as text.
    EXPECT_EQ(first->displayText(), "500");
    EXPECT_EQ(static_cast<OFHighScore*>(list->objectAtIndex(2))->rank, 3);
    // A score made for submission has no place on a board yet: its rank is -1, and the text for
    // high ranks falls back to its upper limit.
    OFHighScore* fresh = NSMakeAutoreleased<OFHighScore>([](OFHighScore* s) { return s->initForSubmissionWithScore(3); });
    EXPECT_EQ(fresh->rank, -1) << "not ranked yet";
    EXPECT_EQ(fresh->toHighRankText(), "99,999+");
}

TEST_F(HighScoreStore, AggregationsThatFormACycleFeedEachBoardOnce) {
    // 50 feeds 51, 51 feeds 50, and 52 feeds itself. Following these pairs without remembering the
    // boards already fed would never end, or would count a gain twice.
    define({{.id = "50"}, {.id = "51", .aggregate = true}, {.id = "52"}}, {{"51", "50"}, {"50", "51"}, {"52", "52"}});
    // The gain of 10 reaches 51 and stops there. Passed on to 50 again, it would turn the board's
    // own 10 into 20.
    EXPECT_TRUE(record(10, "50", "7"));
    int64_t total = 0;
    ASSERT_TRUE(OFHighScoreService::getPreviousHighScoreLocal(&total, "51", "7"));
    EXPECT_EQ(total, 10);
    ASSERT_TRUE(OFHighScoreService::getPreviousHighScoreLocal(&total, "50", "7"));
    EXPECT_EQ(total, 10) << "the board is not fed back its own gain";
    EXPECT_TRUE(record(20, "52", "7")) << "a board that feeds itself";
    ASSERT_TRUE(OFHighScoreService::getPreviousHighScoreLocal(&total, "52", "7"));
    EXPECT_EQ(total, 20);
}

// A process recording one better score after another on a board that feeds
// two aggregates is killed at random moments within a record: whatever the
// moment, each aggregate's total equals the board's best, because a record
// is kept whole or not at all.
TEST_F(HighScoreStore, AKilledRecordLeavesTheAggregatesEqualToTheirGains) {
    define({{.id = "60"}, {.id = "61", .aggregate = true}, {.id = "62", .aggregate = true}}, {{"61", "60"}, {"62", "60"}});
    // The child opens the same database file by its path, so the parent can check afterwards what
    // the killed process left on disk.
    const std::string path = OFSettings::instance()->savePathForFile(VuzoVedev::offlineDatabaseFileName());
    // Reads through whichever connections the calling process uses, so parent and child can share
    // it. It gives 0 when the board has no score, which makes the first child start at 1.
    auto best = [](const char* board) {
        int64_t score = 0;
        OFHighScoreService::getPreviousHighScoreLocal(&score, board, "7");
        return score;
    };
    // The fixed seed repeats the same fractions in every run; the exact moment of each kill still
    // depends on timing.
    std::mt19937 random(61);
    for (int kill = 0; kill < 10; ++kill) {
        // The child writes one byte here after each finished record, which is how the parent knows
        // how far it has come.
        int recorded[2];
        ASSERT_EQ(pipe(recorded), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves by _exit or by the kill and never returns from this block; otherwise it
        // would go on running the test and its cleanup as a second copy of the parent.
        if (child == 0) {
            ::close(recorded[0]);
            // A connection of its own: the parent's are not carried across a fork.
            sqlite3* db = nullptr;
            if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(2);
            // Lets the child wait for a lock held by another connection instead of failing at
            // once, which would end it with code 3.
            sqlite3_busy_timeout(db, OFSqlQuery::kBusyTimeoutMs);
            OFOfflineStore::useConnections(db, db);
            // Starts one above the best left by the previous round, so each record beats the best
            // by 1 and adds a gain of 1 to both aggregates. The loop has no end of its own; the
            // parent's kill stops it.
            for (int64_t score = best("60") + 1;; ++score) {
                // Drained on each pass, so that autoreleased objects do not pile up in an endless
                // loop.
                NSAutoreleasePool pool;
                if (!record(score, "60", "7")) _exit(3);
                (void)!::write(recorded[1], "x", 1);
            }
        }
        ::close(recorded[1]);
        // The kill lands anywhere within the third record, however long a record takes here.
        char c;
        // The parent has closed its own writing end, so if the child dies early this read returns
        // 0 at the end of the pipe instead of blocking for ever.
        ASSERT_EQ(::read(recorded[0], &c, 1), 1) << "the child recorded nothing";
        // The time between the first and the second byte measures one record on this machine. The
        // sleep below is a random part of it: with 8 ms a record and a draw of 0.25, the kill
        // comes about 2 ms after the second byte is read.
        const auto first = std::chrono::steady_clock::now();
        ASSERT_EQ(::read(recorded[0], &c, 1), 1);
        const auto one = std::chrono::steady_clock::now() - first;
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::uniform_real_distribution<double>(0, 1)(random) * std::chrono::duration<double>(one).count()));
        ::kill(child, SIGKILL);
        ::close(recorded[0]);
        int status = 0;
        // Waits until the child is really gone, so its locks are released and nothing more is
        // written before the totals are read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended by itself was not interrupted and proves nothing. Its code tells why:
        // 2 when the database did not open, 3 when a record was refused.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);

        SCOPED_TRACE("kill " + std::to_string(kill));
        const int64_t board = best("60");
        // Two bytes were read, so at least two records were finished before the kill and must have
        // survived it.
        ASSERT_GE(board, 2);
        // Gains add up to the best because the board and its aggregates all start empty: a best of
        // 5 reached in steps of 1 gives each total 5. A record cut in half would leave a total one
        // behind or ahead, and later rounds would carry the difference along.
        ASSERT_EQ(best("61"), board);
        ASSERT_EQ(best("62"), board);
    }
}
