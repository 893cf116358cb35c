#pragma once
// One prepared statement on one open connection of the offline database.
// Parameters are bound by name (":name") and never pasted into the SQL text;
// results are read by column name. Failures raise OFSqlError ("SQL Error"),
// except a constraint violation on step, which a caller reads as a failed
// write (lastStepResult 19).
//
// Calling order: bind every parameter, execute, read columns while
// hasReachedEnd is false and step to the next row, then reset. A statement
// is used by one thread at a time (the offline store's lock sees to it).
#include <cstdint>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "Foundation/NSObject.h"

class NSData;

class OFSqlQuery : public NSObject {
    NS_CLASS(OFSqlQuery, NSObject)

    // Autoreleased; with doAssert false a failed preparation is silent and
    // leaves an object without a statement (its steps are no-ops).
    static OFSqlQuery* queryWithDb(sqlite3* db, const std::string& query, bool doAssert = true);
    bool initWithDb(sqlite3* db, const std::string& query, bool doAssert = true);
    ~OFSqlQuery() override;

    // Attempts and the pause between them while the database is busy at
    // preparation: 21 attempts, 20 pauses of 0.2 s.
    static constexpr int kPrepareAttempts = 21;
    static constexpr double kPrepareRetryPause = 0.2;
    // What the store gives each connection for waits on step.
    static constexpr int kBusyTimeoutMs = 4000;

    // Steps once; true when a row is available.
    bool executeWithAssert(bool doAssert);
    bool execute() { return executeWithAssert(true); }
    void step() { executeWithAssert(true); }
    bool hasReachedEnd() const { return mLastStepResult != SQLITE_ROW; }
    // Keeps the bindings.
    void reset();

    // Text, copied; nullptr binds SQL NULL.
    void bind(const std::string& name, const char* value);
    void bind(const std::string& name, const std::string& value) { bindText(name, value.data(), value.size()); }
    // A blob, copied; nullptr binds SQL NULL.
    void bind(const std::string& name, const void* bytes, int size);
    void bindNull(const std::string& name);
    int parameterIndex(const std::string& name) const;

    // Readers of the current row by column name. Without a current row they
    // answer what SQLite answers there: 0, 0.0, "" and nullptr.
    std::string stringValue(const std::string& column) const;
    int intValue(const std::string& column) const;
    int64_t int64Value(const std::string& column) const;
    double doubleValue(const std::string& column) const;
    bool boolValue(const std::string& column) const { return intValue(column) != 0; }
    bool isNull(const std::string& column) const;
    // A copy of the blob (autoreleased), nullptr when NULL.
    NSData* dataValue(const std::string& column) const;
    // Case-sensitive, first match in column order.
    int columnIndex(const std::string& column) const;

    sqlite3* dbHandle() const { return mDbHandle; }
    sqlite3_stmt* compiledStatement() const { return mCompiledStatement; }
    const std::string& queryString() const { return mQueryString; }
    const std::vector<std::string>& columnNames() const { return mColumnIndex; }
    int lastStepResult() const { return mLastStepResult; }

private:
    [[noreturn]] void fail(const char* what, int rc, const std::string& reason) const;
    void checkBind(int rc, const std::string& call) const;
    int requireParameter(const std::string& name) const;
    void bindText(const std::string& name, const char* text, std::size_t size);
    bool onRow() const { return mCompiledStatement && mLastStepResult == SQLITE_ROW; }

    sqlite3* mDbHandle = nullptr;  // not owned
    sqlite3_stmt* mCompiledStatement = nullptr;
    std::string mQueryString;
    std::vector<std::string> mColumnIndex;
    int mLastStepResult = 0;
};
