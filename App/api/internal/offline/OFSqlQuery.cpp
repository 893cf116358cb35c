/*
 * Wraps one SQLite statement from preparation to finalization. initWithDb compiles the SQL and
 * records the column names, the bind calls turn a name into a parameter index and hand the value
 * over, and executeWithAssert steps and keeps the result code in mLastStepResult, which the column
 * readers consult through onRow. SQLite failures are raised through fail, while an unknown
 * parameter or column name is thrown where it is found. A statement standing on a row must be
 * reset before new values can be bound.
 */
#include "OFSqlQuery.h"

#include <chrono>
#include <thread>

#include "Foundation/NSData.h"
#include "Foundation/NSStringFormat.h"
#include "OFLogging.h"
#include "OFSqlError.h"

NS_IMPLEMENT_CLASS(OFSqlQuery, NSObject)

OFSqlQuery* OFSqlQuery::queryWithDb(sqlite3* db, const std::string& query, bool doAssert) {
    return NSMakeAutoreleased<OFSqlQuery>([&](OFSqlQuery* q) { return q->initWithDb(db, query, doAssert); });
}

bool OFSqlQuery::initWithDb(sqlite3* db, const std::string& query, bool doAssert) {
    if (!NSObject::init()) return false;
    mDbHandle = db;
    mQueryString = query;
    mLastStepResult = 0;
    int rc = SQLITE_MISUSE;
    for (int attempt = 1; attempt <= kPrepareAttempts; ++attempt) {
        // The connection's own busy wait is off while preparing, so the
        // attempts below keep their pace instead of each waiting seconds.
        if (db) sqlite3_busy_timeout(db, 0);
        rc = sqlite3_prepare_v2(db, query.c_str(), static_cast<int>(query.size()), &mCompiledStatement, nullptr);
        if (db) sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Only a busy or locked file is worth another attempt; a damaged
        // file or a bad statement fails the same way every time.
        const int primary = rc & 0xff;
        // The low byte is the primary code, so extended codes match too: SQLITE_BUSY_SNAPSHOT is
        // 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) break;
        if (mCompiledStatement) {
            sqlite3_finalize(mCompiledStatement);
            mCompiledStatement = nullptr;
        }
        // The last attempt leaves without a pause; rc still says busy and is handled below like
        // any other failure.
        if (attempt == kPrepareAttempts) break;
        OFLog(kOFLogRankDiagnostic, "Database busy");
        std::this_thread::sleep_for(std::chrono::duration<double>(kPrepareRetryPause));
    }
    if (rc != SQLITE_OK) {
        if (mCompiledStatement) {
            sqlite3_finalize(mCompiledStatement);
            mCompiledStatement = nullptr;
        }
        if (doAssert) fail("prepareResult", rc, "Failed execution");
        // True although nothing was prepared: the object lives on without a statement and with an
        // empty mColumnIndex, which is why the other methods test mCompiledStatement before using
        // it.
        return true;
    }
    // SQLite reports success with a null statement when the SQL is empty or holds just a comment,
    // so SQLITE_OK alone does not prove there is a statement.
    if (mCompiledStatement) {
        const int count = sqlite3_column_count(mCompiledStatement);
        mColumnIndex.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(mCompiledStatement, i);
            mColumnIndex.emplace_back(name ? name : "");
        }
    }
    return true;
}

OFSqlQuery::~OFSqlQuery() {
    if (mCompiledStatement) sqlite3_finalize(mCompiledStatement);
}

void OFSqlQuery::fail(const char* what, int rc, const std::string& reason) const {
    // The connection's message describes its latest call, so it is copied before anything else can
    // use the connection.
    const std::string message = mDbHandle ? sqlite3_errmsg(mDbHandle) : sqlite3_errstr(rc);
    OFLog(kOFLogRankDiagnostic, "Failed executing: %s", what);
    OFLog(kOFLogRankDiagnostic, "   Result code: %d", rc);
    OFLog(kOFLogRankDiagnostic, "   %s", message.c_str());
    OFLog(kOFLogRankDiagnostic, "   in query: %s", mQueryString.c_str());
    throw OFSqlError(reason, mQueryString, message, {}, {}, rc);
}

bool OFSqlQuery::executeWithAssert(bool doAssert) {
    // Without a statement the result is SQLITE_MISUSE: with doAssert that raises, without it the
    // call returns false.
    mLastStepResult = mCompiledStatement ? sqlite3_step(mCompiledStatement) : SQLITE_MISUSE;
    const int rc = mLastStepResult;
    // A constraint violation is not raised. mLastStepResult keeps SQLITE_CONSTRAINT after the
    // statement is reset below, whereas a finished statement goes through reset() and leaves 0.
    if (doAssert && rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT) {
        // The statement must be usable again after the caller catches this.
        if (mCompiledStatement) sqlite3_reset(mCompiledStatement);
        fail("Failed stepping query", rc, "Failed stepping query");
    }
    if (rc == SQLITE_DONE) reset();
    // A failed step leaves the statement needing a reset before its next use.
    else if (rc != SQLITE_ROW && mCompiledStatement)
        sqlite3_reset(mCompiledStatement);
    return mLastStepResult == SQLITE_ROW;
}

// Clearing mLastStepResult makes onRow false, so the readers give their defaults until the next
// step.
void OFSqlQuery::reset() {
    if (mCompiledStatement) sqlite3_reset(mCompiledStatement);
    mLastStepResult = 0;
}

int OFSqlQuery::parameterIndex(const std::string& name) const {
    if (!mCompiledStatement) return 0;
    // SQLite numbers parameters from 1 and answers 0 for an unknown name. The colon is added here,
    // so a caller passes "id" for :id.
    return sqlite3_bind_parameter_index(mCompiledStatement, (":" + name).c_str());
}

int OFSqlQuery::requireParameter(const std::string& name) const {
    const int index = parameterIndex(name);
    if (index == 0) {
        // A statement that failed to prepare silently binds nothing and steps to a no-op.
        if (!mCompiledStatement) return 0;
        OFLog(kOFLogRankDiagnostic, "Invalid named parameter :%s in query: %s", name.c_str(), mQueryString.c_str());
        throw OFSqlError("Invalid named parameter", mQueryString, {}, name);
    }
    return index;
}

void OFSqlQuery::checkBind(int rc, const std::string& call) const {
    if (rc != SQLITE_OK) fail(call.c_str(), rc, "Failed execution");
}

void OFSqlQuery::bindText(const std::string& name, const char* text, std::size_t size) {
    const int index = requireParameter(name);
    if (!index) return;
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the caller's buffer
    // may go away; the explicit size does without a terminating zero.
    checkBind(sqlite3_bind_text64(mCompiledStatement, index, text, size, SQLITE_TRANSIENT, SQLITE_UTF8),
              "bind:" + name);
}

void OFSqlQuery::bind(const std::string& name, const char* value) {
    if (!value) return bindNull(name);
    bindText(name, value, std::char_traits<char>::length(value));
}

void OFSqlQuery::bind(const std::string& name, const void* bytes, int size) {
    if (!bytes) return bindNull(name);
    const int index = requireParameter(name);
    if (!index) return;
    // A negative size is taken as 0, which binds an empty blob and not SQL NULL.
    checkBind(sqlite3_bind_blob(mCompiledStatement, index, bytes, size < 0 ? 0 : size, SQLITE_TRANSIENT),
              "bind:" + name + " size");
}

void OFSqlQuery::bindNull(const std::string& name) {
    const int index = requireParameter(name);
    if (!index) return;
    checkBind(sqlite3_bind_null(mCompiledStatement, index), "bind:" + name + " null");
}

// The readers call this before they look at the row, so a misspelt column raises even when there
// is no row to read.
int OFSqlQuery::columnIndex(const std::string& column) const {
    for (std::size_t i = 0; i < mColumnIndex.size(); ++i)
        if (mColumnIndex[i] == column) return static_cast<int>(i);
    OFLog(kOFLogRankDiagnostic, "Invalid column name %s in result-set for: %s", column.c_str(), mQueryString.c_str());
    throw OFSqlError("Invalid column name", mQueryString, {}, {}, column);
}

std::string OFSqlQuery::stringValue(const std::string& column) const {
    const int i = columnIndex(column);
    if (!onRow()) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mCompiledStatement, i));
    if (!text) return {};
    // The size is asked for after the text, because sqlite3_column_text may convert the value to
    // UTF-8 and the length must be that of the converted form.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(mCompiledStatement, i)));
}

int OFSqlQuery::intValue(const std::string& column) const {
    const int i = columnIndex(column);
    return onRow() ? sqlite3_column_int(mCompiledStatement, i) : 0;
}

int64_t OFSqlQuery::int64Value(const std::string& column) const {
    const int i = columnIndex(column);
    return onRow() ? sqlite3_column_int64(mCompiledStatement, i) : 0;
}

double OFSqlQuery::doubleValue(const std::string& column) const {
    const int i = columnIndex(column);
    return onRow() ? sqlite3_column_double(mCompiledStatement, i) : 0.0;
}

bool OFSqlQuery::isNull(const std::string& column) const {
    const int i = columnIndex(column);
    return !onRow() || sqlite3_column_type(mCompiledStatement, i) == SQLITE_NULL;
}

NSData* OFSqlQuery::dataValue(const std::string& column) const {
    const int i = columnIndex(column);
    // The type is tested because sqlite3_column_blob returns null for an empty blob as well; an
    // empty blob goes on to dataWithBytes with size 0, and SQL NULL gives nullptr.
    if (!onRow() || sqlite3_column_type(mCompiledStatement, i) == SQLITE_NULL) return nullptr;
    const void* bytes = sqlite3_column_blob(mCompiledStatement, i);
    const int size = sqlite3_column_bytes(mCompiledStatement, i);
    return NSData::dataWithBytes(bytes, static_cast<std::size_t>(size));
}
