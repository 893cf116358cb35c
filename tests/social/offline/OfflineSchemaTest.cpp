// The offline database's schema: a fresh file, files left at every older
// version, a second start, the bundle's configuration applied once per
// modification time, the formatted version, and the one-time move out of
// the older file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Foundation/NSDate.h"
#include "Foundation/NSUserDefaults.h"
#include "OfflineStoreFixture.h"
#include "OFAchievementService.h"
#include "OFHighScoreService.h"
#include "OFLeaderboard_Sync.h"
#include "OFOffline.h"
#include "OFOfflineService.h"
#include "OFQueryStringWriter.h"
#include "OFURLRequestParameter.h"
#include "OFSettings.h"

namespace {
// Reads the versions into a map, so one equality with kCurrent checks the whole schema and a
// failure prints the two maps together. The same table names must appear here and there, because
// map equality compares keys as well as values.
std::map<std::string, int> versions() {
    std::map<std::string, int> out;
    for (const char* t : {"table_versions", "unlocked_achievements", "achievement_definitions", "high_scores",
                          "leaderboards", "leaderboard_aggregations", "users"})
        out[t] = OFOfflineService::getTableVersion(t);
    return out;
}
// A step up in a table's schema version has to be entered here too: the fresh, migrated and
// restarted stores are all held against these numbers, whatever version their file began at.
const std::map<std::string, int> kCurrent = {
    {"table_versions", 1}, {"unlocked_achievements", 3}, {"achievement_definitions", 3}, {"high_scores", 3},
    {"leaderboards", 1},   {"leaderboard_aggregations", 1}, {"users", 1}};

// Writes an older file where the client will open it.
void writeOldFile(const std::vector<std::string>& statements) {
    // The path comes from the client's own settings at the moment of the call, so the scratch home
    // must exist already, and the file has to be written before the client starts and opens it.
    const std::string path = OFSettings::instance()->savePathForFile(VuzoVedev::offlineDatabaseFileName());
    // SQLite creates a missing file but not a missing directory, and before the first start
    // nothing here has made one.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    // A failed ASSERT leaves this helper but not the test that called it, which would go on and
    // start on a fresh file.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const std::string& sql : statements) {
        char* err = nullptr;
        // An EXPECT, so that a bad statement is reported with its text while the loop goes on to
        // the close below. One string may hold several statements divided by semicolons;
        // sqlite3_exec runs them in turn.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
        sqlite3_free(err);
    }
    sqlite3_close(db);
}

std::vector<std::string> columns(const std::string& table) {
    std::vector<std::string> out;
    OFOfflineStore::guardedVoid("test", [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), "PRAGMA table_info(" + table + ")");
        // Each execute() steps to the next row and returns false at the end, so the call in the
        // loop's last clause is what moves the cursor.
        for (bool row = q->execute(); row; row = q->execute()) out.push_back(q->stringValue("name"));
        q->reset();
    });
    return out;
}
// Compares exactly, although SQLite itself ignores case in column names: "Blob" would not be found
// for "blob".
bool has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
// Ends the client and starts it again in the same scratch home, so the second start finds the
// files the first one left. Tests use it to show that set-up can be repeated without changing the
// outcome.
void restart() {
    VuzoVedev::shutdown();
    FreshClientHome::start();
}
}  // namespace

// Does not start the client by itself, unlike OfflineStoreFixture: several tests must first put an
// older or damaged file in place, or set the application id that decides the file's name.
class OfflineSchema : public ::testing::Test {
protected:
    FreshClientHome home_;
    // The query must name its single result column n. The count stays at -1 unless the lambda
    // reaches the assignment, so a query that fails cannot pass for an expected 0.
    int count(const std::string& sql) {
        int n = -1;
        OFOfflineStore::guardedVoid("test", [&] {
            OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), sql);
            n = q->execute() ? q->intValue("n") : 0;
            q->reset();
        });
        return n;
    }
};

TEST_F(OfflineSchema, AFreshFileEndsAtTheCurrentVersionsAndStartsAgainCleanly) {
    FreshClientHome::start();
    EXPECT_EQ(versions(), kCurrent);
    // These two columns are missing from the oldest table layouts further down, so finding them
    // shows that a fresh file has the latest layout and not just the latest version numbers.
    EXPECT_TRUE(has(columns("high_scores"), "blob"));
    EXPECT_TRUE(has(columns("unlocked_achievements"), "percent_complete"));
    restart();
    EXPECT_EQ(versions(), kCurrent);
    // The game's bundle configuration is there, and its definitions carry no sync time.
    EXPECT_NE(OFLeaderboardService::getLeaderboardDetails("834956"), nullptr);
    EXPECT_NE(OFAchievementService::getAchievement("974032"), nullptr);
    // With no sync time stored, the date falls back to the start of the Unix epoch, which makes
    // any later change on the server count as newer.
    EXPECT_EQ(OFLeaderboardService::getLastSyncDateForUserId("7"), "1970-01-01 00:00:00");
    EXPECT_EQ(OFAchievementService::getLastSyncDateForUserId("7"), "1970-01-01 00:00:00");
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    OFOfflineService::getBootstrapCallParams(params, "7");
    NSMutableArray* list = params->getQueryParametersAsOFURLRequestParameters();
    ASSERT_EQ(list->count(), 2u);
}

// The set-up runs on the main thread before the game's first frame: a start
// of a file already at the current versions writes nothing (each commit is a
// journal and its syncs). The database header's change counter steps once
// per committed write.
TEST_F(OfflineSchema, ASecondStartWritesNothing) {
    FreshClientHome::start();
    const std::string path = OFSettings::instance()->savePathForFile(VuzoVedev::offlineDatabaseFileName());
    // Opens the file anew at each call, past the client's own connection, so it sees what has
    // reached the file. If the read fails the buffer stays zero and the result is 0.
    auto commits = [&] {
        // The counter occupies bytes 24 to 27, so the first 28 bytes of the header are enough.
        unsigned char header[28] = {};
        std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
        // The counter is big-endian: bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258. It serves as a
        // commit count with a rollback journal; in WAL mode SQLite need not step it for each
        // transaction.
        return uint32_t(header[24]) << 24 | uint32_t(header[25]) << 16 | uint32_t(header[26]) << 8 | header[27];
    };
    const uint32_t before = commits();
    // The first start wrote the file: a counter of 0 means the header was not read.
    ASSERT_GT(before, 0u);
    restart();
    EXPECT_EQ(versions(), kCurrent);
    // Read after versions(), so the equality also covers the version look-ups: neither they nor
    // the restart may commit anything.
    EXPECT_EQ(commits(), before);
}

TEST_F(OfflineSchema, HighScoreFilesAtVersionsOneAndTwoKeepTheirRows) {
    // The version 1 table lacks display_text, custom_data and blob; the version 2 table lacks just
    // blob. The two cases therefore enter the chain of upgrades at different points and must end
    // at the same layout.
    struct Case {
        int version;
        std::string create;
    } cases[] = {
        {1, "CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score INTEGER DEFAULT "
            "0,server_sync_at INTEGER DEFAULT NULL,UNIQUE(leaderboard_id, user_id, score))"},
        {2, "CREATE TABLE high_scores(user_id INTEGER NOT NULL,leaderboard_id INTEGER NOT NULL,score INTEGER DEFAULT "
            "0,display_text TEXT DEFAULT NULL,custom_data TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT "
            "NULL,UNIQUE(leaderboard_id, user_id, score))"},
    };
    for (const Case& c : cases) {
        // A home for each pass, apart from the fixture's own: in a shared one the second CREATE
        // TABLE would meet the file that the first case left.
        FreshClientHome home;
        // Only high_scores has a version recorded here. The other tables do not exist yet, so the
        // same start must upgrade one table and create the rest. The score row leaves out
        // server_sync_at, which makes it NULL, that is, still to be sent.
        writeOldFile({"CREATE TABLE table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))",
                      "INSERT INTO table_versions VALUES ('high_scores', " + std::to_string(c.version) + ")", c.create,
                      "INSERT INTO high_scores (user_id, leaderboard_id, score) VALUES (7, 834956, 420)"});
        FreshClientHome::start();
        EXPECT_EQ(versions(), kCurrent) << c.version;
        for (const char* column : {"display_text", "custom_data", "blob"})
            EXPECT_TRUE(has(columns("high_scores"), column)) << c.version << column;
        // Checks the score and its pending state together: a migration that copied the row but
        // filled in a sync time would keep the score and yet stop it from being sent.
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE score = 420 AND server_sync_at IS NULL"), 1);
        restart();
        EXPECT_EQ(versions(), kCurrent);
        // Counts without a filter, so a second start that ran the upgrade again and doubled or
        // altered the row would show.
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores"), 1);
    }
}

TEST_F(OfflineSchema, AchievementFilesAtOlderVersionsMigrate) {
    // The version 1 layout, without percent_complete. The case that claims version 3 adds that
    // column with an ALTER TABLE.
    const std::string oldUnlocked =
        "CREATE TABLE unlocked_achievements(user_id INTEGER NOT NULL,achievement_definition_id INTEGER NOT "
        "NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT NULL,server_sync_at INTEGER DEFAULT NULL)";
    // Lacks start_version, end_version and position, so an upgrade from here has to add all three.
    const std::string defsV1 =
        "CREATE TABLE achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT NULL,description TEXT DEFAULT "
        "NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT 0,icon_file_name TEXT DEFAULT "
        "NULL,server_sync_at INTEGER DEFAULT NULL)";
    // Already has the two version columns and lacks position, so this case fails if the upgrade
    // tries to add a column that is there.
    const std::string defsV2 =
        "CREATE TABLE achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT NULL,description TEXT DEFAULT "
        "NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT 0,icon_file_name TEXT DEFAULT "
        "NULL,start_version  TEXT DEFAULT NULL,end_version  TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT NULL)";
    struct Case {
        const char* name;
        int unlockedVersion;
        int defsVersion;
        std::string defs;
        // Whether the row with id 12345 outlives the start. It does when the definitions table is
        // altered in place, and does not when old unlocks cause the table to be dropped and
        // rebuilt.
        bool definitionKept;
    } cases[] = {
        // Unlocks at version 1 drop and rebuild both tables; the unlocks come back pending at 100.
        {"unlocked 1, definitions 1", 1, 1, defsV1, false},
        {"unlocked 3, definitions 1", 3, 1, defsV1, true},
        {"unlocked 3, definitions 2", 3, 2, defsV2, true},
    };
    for (const Case& c : cases) {
        FreshClientHome home;
        // The rows are written in an order that works for each case: the table, its ALTER if there
        // is one, then its row. At version 3 the new column's default gives the unlock 100
        // percent; at version 1 there is no such column, and the migration must supply the 100.
        std::vector<std::string> sql = {
            "CREATE TABLE table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))",
            "INSERT INTO table_versions VALUES ('unlocked_achievements', " + std::to_string(c.unlockedVersion) + ")",
            "INSERT INTO table_versions VALUES ('achievement_definitions', " + std::to_string(c.defsVersion) + ")",
            c.unlockedVersion == 1 ? oldUnlocked : oldUnlocked + ";ALTER TABLE unlocked_achievements ADD COLUMN percent_complete DOUBLE DEFAULT 100",
            "INSERT INTO unlocked_achievements (user_id, achievement_definition_id, server_sync_at) VALUES (7, 55, 100)",
            c.defs,
            "INSERT INTO achievement_definitions (id, title) VALUES (12345, 'kept')",
        };
        writeOldFile(sql);
        FreshClientHome::start();
        EXPECT_EQ(versions(), kCurrent) << c.name;
        for (const char* column : {"start_version", "end_version", "position"})
            EXPECT_TRUE(has(columns("achievement_definitions"), column)) << c.name << column;
        // A dropped row stays away: the configuration applied at the start does not bring 12345
        // back, so the count tells a rebuild from an in-place change.
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM achievement_definitions WHERE id = 12345"), c.definitionKept ? 1 : 0)
            << c.name;
        const int unlock = count("SELECT COUNT(*) AS n FROM unlocked_achievements WHERE achievement_definition_id = 55 "
                                 "AND user_id = 7 AND percent_complete = 100");
        EXPECT_EQ(unlock, 1) << c.name;
        // The old row had 100 as its sync time. After the rebuild that must be NULL, and as the
        // count has no id filter, this also shows that exactly one pending unlock exists.
        if (c.unlockedVersion == 1) {
            EXPECT_EQ(count("SELECT COUNT(*) AS n FROM unlocked_achievements WHERE server_sync_at IS NULL"), 1)
                << "carried unlocks are sent again";
        }
        restart();
        EXPECT_EQ(versions(), kCurrent) << c.name << " second start";
        // Still one row after the second start: the unlock is not carried over twice.
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM unlocked_achievements WHERE achievement_definition_id = 55"), 1);
    }
}

TEST_F(OfflineSchema, AFileThatIsNotADatabaseIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string path = OFSettings::instance()->savePathForFile(VuzoVedev::offlineDatabaseFileName());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The content lacks the signature a SQLite file begins with. Opening such a file succeeds, as
    // SQLite reads it lazily; the error comes with the first statement that needs a page.
    std::ofstream(path) << std::string(4096, 'x');
    FreshClientHome::start();
    EXPECT_EQ(versions(), kCurrent);
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    // A write shows that the replacement is a working store and not just one that reports the
    // right versions.
    EXPECT_TRUE(OFHighScoreService::localSetHighScore(10, "834956", "7"));
}

// A store whose 100-byte header is intact but whose pages are damaged: the
// set-up meets the damage in one statement or another (the schema read by
// the first CREATE, a table read by a version look-up that catches its own
// error), and whichever it is, the file goes aside and a new store is made.
TEST_F(OfflineSchema, AStoreWithDamagedPagesIsMovedAsideAndANewOneMade) {
    struct Case {
        const char* what;
        bool schemaPage;  // else every page after the first
    };
    for (const Case& c : {Case{"the schema's page after the header", true}, Case{"the tables' pages", false}}) {
        SCOPED_TRACE(c.what);
        FreshClientHome home;
        FreshClientHome::start();
        // The marker row: if the damaged file were still in use, or its contents were carried
        // over, the count of high_scores at the end would not be 0.
        ASSERT_TRUE(OFHighScoreService::localSetHighScore(77, "834956", "7"));
        const std::string path = OFSettings::instance()->savePathForFile(VuzoVedev::offlineDatabaseFileName());
        // The client must let go of the file first, so that the bytes read next are complete and
        // no open connection has pages cached from before the damage.
        VuzoVedev::shutdown();

        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Guards the header indexing and the substr below, which need at least these 100 bytes.
        ASSERT_GT(bytes.size(), 100u);
        // The page size is the header's big-endian 16-bit field at 16; 1 stands for 65536.
        const std::size_t field = std::size_t(static_cast<unsigned char>(bytes[16])) << 8 |
                                  static_cast<unsigned char>(bytes[17]);
        const std::size_t pageSize = field == 1 ? 65536 : field;
        // With a single page the second case would have an empty range to fill, and the test would
        // start on an undamaged store.
        ASSERT_GT(bytes.size(), pageSize) << "the file has pages besides the first";
        const std::string header = bytes.substr(0, 100);
        // With 4096-byte pages the first case overwrites bytes 100 to 4095, the rest of page one,
        // where the schema table begins. The second overwrites from 4096 to the end and leaves the
        // schema page whole, so the damage is met later.
        const std::size_t from = c.schemaPage ? 100 : pageSize, to = c.schemaPage ? pageSize : bytes.size();
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
                  '\xA5');
        // The stream is a temporary that is flushed and closed at the end of this statement,
        // before the client opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        // Makes sure the fill did not reach the header; otherwise this would become the case of a
        // file that is not a database, which has its own test.
        ASSERT_EQ(bytes.substr(0, 100), header);

        FreshClientHome::start();
        EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
        EXPECT_EQ(versions(), kCurrent);
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores"), 0) << "a new store";
        EXPECT_NE(OFLeaderboardService::getLeaderboardDetails("834956"), nullptr) << "with the game's configuration";
        EXPECT_TRUE(OFHighScoreService::localSetHighScore(10, "834956", "7"));
        EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE score = 10"), 1);
    }
}

TEST_F(OfflineSchema, TheConfigurationIsAppliedOncePerModificationTime) {
    FreshClientHome::start();
    ASSERT_NE(OFLeaderboardService::getLeaderboardDetails("741577"), nullptr);
    // The defaults remember the modification time of the configuration last applied. The test
    // changes this value instead of touching the bundle's file.
    const long applied = NSUserDefaults::standardUserDefaults()->integerForKey(OFOfflineService::kConfigDateKey);
    EXPECT_GT(applied, 0);
    // Removes the definitions behind the service's back, so that their return or absence after a
    // restart tells whether the configuration was applied again.
    OFOfflineStore::guardedVoid("test", [] {
        OFOfflineStore::execute(OFOfflineStore::generalConnection(), "DELETE FROM leaderboards");
    });
    restart();
    EXPECT_EQ(OFLeaderboardService::getLeaderboardDetails("741577"), nullptr) << "same modification time: not again";
    // With the remembered time one lower, the unchanged bundle file no longer matches it. This has
    // to be set before the restart, as the comparison is made during start.
    NSUserDefaults::standardUserDefaults()->setInteger(applied - 1, OFOfflineService::kConfigDateKey);
    restart();
    EXPECT_NE(OFLeaderboardService::getLeaderboardDetails("741577"), nullptr) << "a new time applies it again";
}

TEST_F(OfflineSchema, VersionsFormatAsFourTwoTwoDigits) {
    // Absent parts and parts that are not numbers become zero, and a fourth part is dropped. The
    // fixed widths make text order agree with version order: "0002.10.00" sorts after
    // "0002.09.00", while "2.10" would sort before "2.9".
    const std::pair<const char*, const char*> cases[] = {
        {"2.10.3", "0002.10.03"}, {"1.2", "0001.02.00"}, {"1.0", "0001.00.00"}, {"", "0000.00.00"},
        {"3.4.5.6", "0003.04.05"}, {"x.7", "0000.07.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(OFOfflineService::formatAppVersion(c.first), c.second) << c.first;
}

TEST_F(OfflineSchema, TheOlderFileIsMovedOnceAndNeverIntoItself) {
    // The game's id is known: its own file is used, and the older one holds a pending score and unlock.
    VuzoVedev::setClientApplicationId("4242");
    const std::string oldPath = OFSettings::instance()->savePathForFile("rivor_offline");
    std::filesystem::create_directories(std::filesystem::path(oldPath).parent_path());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(oldPath.c_str(), &db), SQLITE_OK);
        // Score 321 has no sync time and is pending; 999 has one and is settled. The unlocks are
        // split in the same way, so the checks below can show that scores and unlocks follow
        // different rules. The doubled quote in the text tests that the move keeps an apostrophe.
        sqlite3_exec(db,
                     "CREATE TABLE high_scores(user_id INTEGER, leaderboard_id INTEGER, score INTEGER, display_text TEXT, "
                     "custom_data TEXT, server_sync_at INTEGER, blob BLOB);"
                     "INSERT INTO high_scores VALUES (7, 834956, 321, 'it''s 321', NULL, NULL, NULL);"
                     "INSERT INTO high_scores VALUES (7, 834956, 999, NULL, NULL, 5, NULL);"
                     "CREATE TABLE unlocked_achievements(user_id INTEGER, achievement_definition_id INTEGER, "
                     "percent_complete DOUBLE, server_sync_at INTEGER);"
                     "INSERT INTO unlocked_achievements VALUES (7, 974032, 100, NULL);"
                     "INSERT INTO unlocked_achievements VALUES (7, 974052, 100, 1767323045);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    FreshClientHome::start();
    ASSERT_EQ(VuzoVedev::offlineDatabaseFileName(), "rivor_offline_4242");
    // No leaderboards or other lists are filled in, so the rows found afterwards come from the
    // older file and not from the bootstrap.
    OFOffline* offline = NSCreate<OFOffline>();
    OFUser* user = NSCreate<OFUser>();
    user->setResourceId("7");
    user->setName("seven");
    EXPECT_TRUE(OFOfflineService::syncOfflineData(offline, user));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE user_id = 7 AND score = 321 AND display_text = "
                    "'it''s 321' AND server_sync_at IS NULL"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE score = 999"), 0) << "settled rows stay behind";
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974032", "7"), 100);
    // An unlock the server took moves too, and stays settled: the server
    // sends no unlocks back that would restore it.
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974052", "7"), 100);
    // The exact sync time must come across. A fresh time, or NULL, would show that the unlock had
    // been recorded anew instead of copied.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM unlocked_achievements WHERE achievement_definition_id = 974052 AND "
                    "server_sync_at = 1767323045"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM users WHERE id = 7 AND name = 'seven'"), 1);
    // A second bootstrap does not move again.
    OFOfflineStore::guardedVoid("test", [] {
        // Empties the table so that a repeated move would be visible as new rows; with 321 still
        // there, a second copy might merge into it unnoticed.
        OFOfflineStore::execute(OFOfflineStore::generalConnection(), "DELETE FROM high_scores");
    });
    EXPECT_TRUE(OFOfflineService::syncOfflineData(offline, user));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores"), 0);
}

// The bootstrap's data came first and reported a score held on the server;
// the move out of the older file, which still has that score pending (its
// answer was lost), leaves it settled. On a board that takes lower scores
// the recording rule alone would make it pending again. What the server
// does not hold moves.
TEST_F(OfflineSchema, TheMoveLeavesAScoreTheBootstrapReportedHeldSettled) {
    VuzoVedev::setClientApplicationId("4242");
    // The client starts before the older file is written, so this start finds nothing to move and
    // the server's data can come first.
    FreshClientHome::start();
    ASSERT_EQ(VuzoVedev::offlineDatabaseFileName(), "rivor_offline_4242");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(OFSettings::instance()->savePathForFile("rivor_offline").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE high_scores(user_id INTEGER, leaderboard_id INTEGER, score INTEGER, display_text TEXT, "
                     "custom_data TEXT, server_sync_at INTEGER, blob BLOB);"
                     "INSERT INTO high_scores VALUES (7, 900001, 321, NULL, NULL, NULL, NULL);"
                     "INSERT INTO high_scores VALUES (7, 741557, 55, NULL, NULL, NULL, NULL);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    OFOffline* offline = NSCreate<OFOffline>();
    offline->leaderboards = NSMutableArray::array();
    // Two boards where lower is not better, differing in what the server says: 900001 reports a
    // held score equal to the one pending in the older file, and 741557 reports none.
    for (const char* id : {"900001", "741557"}) {
        OFLeaderboard_Sync* board = NSCreate<OFLeaderboard_Sync>();
        board->setResourceId(id);
        board->active = board->visible = board->descendingSortOrder = true;
        board->startVersion = "0000.00.00";
        board->endVersion = "9999.99.99";
        if (std::string(id) == "900001") {
            // Without this flag the recording rule might refuse the repeated 321 by itself, and
            // the test would pass without showing that the move looks at what the server holds.
            board->allowPostingLowerScores = true;
            board->score = 321;
            board->reachedAt = NSDate::dateWithTimeIntervalSince1970(1767323045);
        }
        offline->leaderboards->addObject(board);
    }
    OFUser* user = NSCreate<OFUser>();
    user->setResourceId("7");
    ASSERT_TRUE(OFOfflineService::syncOfflineData(offline, user));
    // The starting point for the check: the held score is in the store with a sync time. If it
    // were not, the counts after the move would prove nothing.
    ASSERT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE score = 321 AND server_sync_at IS NOT NULL"), 1);

    // Called directly, so the counts below describe the store after the bootstrap and an explicit
    // move have both run.
    ASSERT_TRUE(OFOfflineService::migrateOfflineData());
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE score = 321 AND server_sync_at IS NULL"), 0)
        << "the server holds it: not to be sent again";
    // Together with the count before it, this leaves one possible state: a single settled row for
    // 321, neither reopened nor duplicated.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE score = 321"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE user_id = 7 AND leaderboard_id = 741557 AND score = 55 "
                    "AND server_sync_at IS NULL"),
              1)
        << "what the server did not report moves, still to be sent";
}

TEST_F(OfflineSchema, TheMoveDoesNotRunOnTheOlderFileItself) {
    FreshClientHome::start();
    ASSERT_EQ(VuzoVedev::offlineDatabaseFileName(), "rivor_offline");
    OFHighScoreService::localSetHighScore(55, "834956", "7");
    // Even with an id set later, the open file stays the old one until the next start.
    VuzoVedev::setClientApplicationId("4242");
    // Here the source and the open store are the same file. The count of one that follows shows
    // that the score was neither copied onto itself nor lost.
    OFOfflineService::migrateOfflineData();
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores"), 1);
}

TEST_F(OfflineSchema, WhatTheOpenOlderFileHeldIsMovedAtTheNextStart) {
    FreshClientHome::start();
    ASSERT_EQ(VuzoVedev::offlineDatabaseFileName(), "rivor_offline");
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(55, "834956", "7"));
    // The bootstrap tells the game's id while the older file is the one open.
    VuzoVedev::setClientApplicationId("4242");
    OFUser* user = NSCreate<OFUser>();
    user->setResourceId("7");
    OFOfflineService::syncOfflineData(NSCreate<OFOffline>(), user);
    // The flag must stay unset while the older file is the open one. If it were set now, the next
    // start would take the move as done and leave score 55 behind.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(OFOfflineService::kMigratedKey));

    VuzoVedev::shutdown();
    // This start knows the id, so it opens the game's own file and makes the postponed move
    // itself, without another bootstrap.
    FreshClientHome::start();
    ASSERT_EQ(VuzoVedev::offlineDatabaseFileName(), "rivor_offline_4242");
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM high_scores WHERE user_id = 7 AND leaderboard_id = 834956 AND score = 55 "
                    "AND server_sync_at IS NULL"),
              1);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey(OFOfflineService::kMigratedKey));
}
