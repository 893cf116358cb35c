// The query wrapper on a real SQLite file: bindings by name, readers by
// column name, the end of a result, the errors it raises and the busy waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sqlite3.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/Ref.h"
#include "OFLogging.h"
#include "OFSqlError.h"
#include "OFSqlQuery.h"
#include "TestPaths.h"

namespace {
// A raw connection that closes itself, separate from the client's store. Declare it before the
// queries made on it, so that they are destroyed first.
class Db {
public:
    explicit Db(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    }
    // The v2 form tolerates statements not yet finalized and puts off the real close until they
    // are, where sqlite3_close would refuse with SQLITE_BUSY.
    ~Db() { sqlite3_close_v2(db_); }
    sqlite3* get() const { return db_; }
    void exec(const std::string& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
    }

private:
    sqlite3* db_ = nullptr;
};

// With doAssert true a failed preparation raises OFSqlError out of this call; with false the
// caller gets an object whose compiled statement is null.
Ref<OFSqlQuery> prepare(sqlite3* db, const std::string& sql, bool doAssert = true) {
    return Ref<OFSqlQuery>::adopt(NSMake<OFSqlQuery>([&](OFSqlQuery* q) { return q->initWithDb(db, sql, doAssert); }));
}
}  // namespace

TEST(SqlQuery, NullBindingsConstraintsAndTheEndOfAResult) {
    ScratchDir dir;
    Db db(dir.file("q.db"));
    db.exec("CREATE TABLE t(id INTEGER NOT NULL, name TEXT DEFAULT NULL, data BLOB)");
    Ref<OFSqlQuery> insert = prepare(db.get(), "INSERT INTO t (id, name, data) VALUES (:id, :name, :data)");

    // A nil value binds NULL: the NOT NULL column ends the step with 19 and nothing is raised.
    insert->bind("id", static_cast<const char*>(nullptr));
    insert->bind("name", "x");
    insert->bind("data", nullptr, 0);
    EXPECT_NO_THROW(EXPECT_FALSE(insert->execute()));
    EXPECT_EQ(insert->lastStepResult(), SQLITE_CONSTRAINT);
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // has to come before the next bind.
    insert->reset();
    EXPECT_EQ(insert->lastStepResult(), 0);

    // The text "1" becomes the integer 1 through the column's affinity. The data parameter is not
    // bound again and stays NULL, as SQLite keeps bindings across a reset.
    insert->bind("id", "1");
    insert->bindNull("name");
    EXPECT_FALSE(insert->execute());
    EXPECT_EQ(insert->lastStepResult(), 0) << "done resets the statement";

    Ref<OFSqlQuery> select = prepare(db.get(), "SELECT id, name, data, name AS Name FROM t WHERE id = :id");
    select->bind("id", "1");
    ASSERT_TRUE(select->execute());
    EXPECT_FALSE(select->hasReachedEnd());
    EXPECT_EQ(select->stringValue("name"), "") << "NULL text reads as an empty string";
    EXPECT_EQ(select->dataValue("data"), nullptr);
    EXPECT_EQ(select->intValue("id"), 1);
    // Names compare exactly: "Name" is the alias, not the column "name"; a name that is not there raises.
    EXPECT_EQ(select->columnIndex("name"), 1);
    EXPECT_EQ(select->columnIndex("Name"), 3);
    try {
        select->intValue("ID");
        FAIL() << "no column ID";
    } catch (const OFSqlError& e) {
        EXPECT_EQ(e.name(), "SQL Error");
        EXPECT_EQ(e.reason(), "Invalid column name");
        EXPECT_EQ(e.columnName(), "ID");
    }
    select->step();
    EXPECT_TRUE(select->hasReachedEnd());
    EXPECT_EQ(select->lastStepResult(), 0);
    // After the end, a known column reads as 0 and does not raise, unlike the unknown name above.
    EXPECT_EQ(select->intValue("id"), 0) << "no current row";

    // No reset is needed first, because reaching the end has already reset the statement.
    select->bind("id", "2");
    EXPECT_FALSE(select->execute()) << "no row at all";
    EXPECT_TRUE(select->hasReachedEnd());
    EXPECT_EQ(select->lastStepResult(), 0);
}

TEST(SqlQuery, TextAndBlobsComeBackVerbatim) {
    ScratchDir dir;
    Db db(dir.file("q.db"));
    db.exec("CREATE TABLE t(id INTEGER, name TEXT, data BLOB)");
    // The second text passes its length, 3 + 1 + 6 = 10, because the constructor from a plain
    // literal would stop at the embedded NUL. The third would drop the table if the values were
    // pasted into the SQL.
    const std::string texts[] = {
        "it's \"quoted\"",
        std::string("nul\0inside", 10),
        "'); DROP TABLE t; --",
        "caf\xc3\xa9 \xf0\x9f\x90\xa6",
        "",
    };
    Ref<OFSqlQuery> insert = prepare(db.get(), "INSERT INTO t (id, name, data) VALUES (:id, :name, :data)");
    Ref<OFSqlQuery> select = prepare(db.get(), "SELECT * FROM t WHERE id = :id");
    int id = 0;
    for (const std::string& text : texts) {
        insert->bind("id", std::to_string(++id));
        insert->bind("name", text);
        // For the empty text the pointer is not null and the size is 0, which stores an empty
        // blob. That is why dataValue must return an object below, where a null pointer would have
        // stored NULL.
        insert->bind("data", text.data(), static_cast<int>(text.size()));
        insert->execute();
        select->bind("id", std::to_string(id));
        ASSERT_TRUE(select->execute());
        EXPECT_EQ(select->stringValue("name"), text);
        NSData* blob = select->dataValue("data");
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(std::string(blob->view()), text);
        // The query stands on its row and has not reached the end, so it has to be reset by hand
        // before the next pass binds a new id.
        select->reset();
    }
    // Uses the SQLite API directly, so the final count does not rest on the wrapper being tested.
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT COUNT(*) FROM t", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 5) << "the table is still there";
    sqlite3_finalize(count);
}

TEST(SqlQuery, FailuresRaiseSqlErrorsUnlessToldToBeSilent) {
    ScratchDir dir;
    Db db(dir.file("q.db"));
    db.exec("CREATE TABLE t(id INTEGER)");
    // A missing table and a syntax error both fail at preparation, and the wrapper gives them the
    // same reason; the SQLite message and the query text are what tell them apart.
    struct Case {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"SELECT * FROM missing", "Failed execution"},
        {"NOT SQL AT ALL", "Failed execution"},
    };
    for (const Case& c : cases) {
        try {
            prepare(db.get(), c.sql);
            FAIL() << c.sql;
        } catch (const OFSqlError& e) {
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_EQ(e.queryString(), c.sql);
            EXPECT_FALSE(e.message().empty());
        }
        // Silent: an object without a statement whose steps do nothing.
        Ref<OFSqlQuery> silent = prepare(db.get(), c.sql, false);
        ASSERT_TRUE(silent);
        EXPECT_EQ(silent->compiledStatement(), nullptr);
        EXPECT_FALSE(silent->executeWithAssert(false));
        // Raising is chosen at each call: an object prepared silently still raises when its step
        // is asked to assert.
        EXPECT_THROW(silent->executeWithAssert(true), OFSqlError);
    }
    Ref<OFSqlQuery> q = prepare(db.get(), "SELECT * FROM t WHERE id = :id");
    try {
        q->bind("di", "1");
        FAIL();
    } catch (const OFSqlError& e) {
        EXPECT_EQ(e.reason(), "Invalid named parameter");
        EXPECT_EQ(e.parameterName(), "di");
    }
}

TEST(SqlQuery, ABusyDatabaseIsTriedAgainAtPreparationAndWaitedForOnStep) {
    ScratchDir dir;
    const std::string path = dir.file("busy.db");
    Db holder(path);
    holder.exec("CREATE TABLE t(id INTEGER)");

    // Preparation on a fresh connection must read the schema, which an
    // exclusive lock forbids: 21 attempts with 0.2 s between them, then the error.
    // The attempts are counted from the log, not timed: a loaded machine
    // oversleeps. The time's upper bound only catches attempts that each wait
    // out the connection's own 4 s busy timeout.
    {
        // A new connection for each part, since one that had already loaded the schema could
        // prepare from memory and not meet the lock. Opening does not read the schema, so the
        // preparation is the first to need it.
        Db fresh(path);
        holder.exec("BEGIN EXCLUSIVE");
        const int level = OFLogging::loggingLevel();
        // The busy messages are counted from the log, so the level is raised to let them through
        // and put back after the capture.
        OFLogging::setLoggingLevel(kOFLogRankDiagnostic);
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(prepare(fresh.get(), "SELECT * FROM t"), OFSqlError);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string log = testing::internal::GetCapturedStderr();
        OFLogging::setLoggingLevel(level);
        size_t pauses = 0;
        for (size_t at = log.find("Database busy"); at != std::string::npos; at = log.find("Database busy", at + 1))
            ++pauses;
        // There is a pause between attempts but none after the last, so 21 attempts log 20.
        EXPECT_EQ(pauses, static_cast<size_t>(OFSqlQuery::kPrepareAttempts - 1)) << log;
        // Twenty pauses of 0.2 s come to 4 s, and 3.8 leaves a little room. If each attempt also
        // waited out the 4 s timeout, 21 of them would take 84 s, far above the upper bound.
        EXPECT_GT(seconds, 3.8);
        EXPECT_LT(seconds, 30.0);
        holder.exec("ROLLBACK");
    }

    // Released within the attempts: the preparation succeeds.
    {
        Db fresh(path);
        holder.exec("BEGIN EXCLUSIVE");
        std::thread release([&] {
            // Well inside the 4 s of retries: with attempts at about 0, 0.2, 0.4, 0.6 and 0.8 s,
            // the fifth finds the lock gone.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            holder.exec("COMMIT");
        });
        Ref<OFSqlQuery> q;
        EXPECT_NO_THROW(q = prepare(fresh.get(), "INSERT INTO t (id) VALUES (:id)"));
        // Joined before the ASSERT, because leaving the block with a joinable thread would end the
        // whole program.
        release.join();
        ASSERT_TRUE(q);

        // On step the connection waits for a writer instead of failing.
        holder.exec("BEGIN IMMEDIATE");
        holder.exec("INSERT INTO t (id) VALUES (1)");
        std::thread commit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            holder.exec("COMMIT");
        });
        const auto start = std::chrono::steady_clock::now();
        q->bind("id", "2");
        EXPECT_NO_THROW(q->execute());
        commit.join();
        EXPECT_EQ(q->lastStepResult(), 0);
        // The other thread began its 0.7 s sleep slightly before the clock was read, so the bound
        // is 0.5. An insert that did not wait would raise above or finish far sooner.
        EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    }
}
