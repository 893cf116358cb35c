/*
 * Runs the offline store's SQLite work for several threads over two connections. An operation
 * enters through guarded or synchronise, which take the lock; connectionForThread picks the
 * connection, statement hands out a kept prepared query, and transaction commits the work or
 * undoes it. The kept statements are shared by all threads and statement takes no lock, so its
 * caller must hold it. They must be forgotten before a connection closes, since SQLite does not
 * fully close one that still has statements.
 */
#include "OFOfflineStore.h"

#include <map>
#include <utility>

#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"
#include "OFLogging.h"
#include "OFProvider.h"
#include "OFSqlError.h"
#include "OFSqlQuery.h"
#include "VuzoVedev.h"

namespace {
// The connection is part of the key because a prepared statement belongs to one connection.
// Entries stay until the map is cleared, so changing values should be bound rather than written
// into the text.
std::map<std::pair<sqlite3*, std::string>, Ref<OFSqlQuery>>& statements() {
    static std::map<std::pair<sqlite3*, std::string>, Ref<OFSqlQuery>> kept;
    return kept;
}
// A depth, not a flag, so that an inner runAsRequestThread call does not end the outer one.
thread_local int t_requestThreadDepth = 0;
}  // namespace

std::recursive_mutex& OFOfflineStore::lock() {
    static std::recursive_mutex m;
    return m;
}

namespace {
sqlite3* g_generalOverride = nullptr;
sqlite3* g_bootstrapOverride = nullptr;
}  // namespace

// Drops the kept statements, which belong to the connections used until now. The handles are just
// stored, so closing them stays with the caller.
void OFOfflineStore::useConnections(sqlite3* general, sqlite3* bootstrap) {
    std::lock_guard<std::recursive_mutex> hold(lock());
    statements().clear();
    g_generalOverride = general;
    g_bootstrapOverride = bootstrap;
}

sqlite3* OFOfflineStore::generalConnection() {
    return g_generalOverride ? g_generalOverride : VuzoVedev::getOfflineDatabaseHandle();
}
sqlite3* OFOfflineStore::bootstrapConnection() {
    return g_bootstrapOverride ? g_bootstrapOverride : VuzoVedev::getBootstrapOfflineDatabaseHandle();
}

sqlite3* OFOfflineStore::connectionForThread() {
    // A request thread left running by a client that shut down writes
    // nowhere: the store open now is the next client's, and a reply the old
    // one asked for would settle scores that client never sent.
    if (t_requestThreadDepth == 0 && OFProvider::onRequestThreadOfAShutDownProvider()) return nullptr;
    bool onRequestThread = t_requestThreadDepth > 0;
    if (!onRequestThread) {
        OFProvider* provider = VuzoVedev::provider();
        NSRunLoop* requestLoop = provider ? provider->requestThread() : nullptr;
        onRequestThread = requestLoop && requestLoop == NSRunLoop::currentRunLoop();
    }
    return onRequestThread ? bootstrapConnection() : generalConnection();
}

void OFOfflineStore::runAsRequestThread(const std::function<void()>& body) {
    ++t_requestThreadDepth;
    try {
        body();
    } catch (...) {
        --t_requestThreadDepth;
        throw;
    }
    --t_requestThreadDepth;
}

OFSqlQuery* OFOfflineStore::statement(sqlite3* db, const std::string& sql) {
    auto& kept = statements();
    auto key = std::make_pair(db, sql);
    auto it = kept.find(key);
    if (it == kept.end()) {
        OFSqlQuery* q = NSMake<OFSqlQuery>([&](OFSqlQuery* o) { return o->initWithDb(db, sql, true); });
        it = kept.emplace(key, Ref<OFSqlQuery>::adopt(q)).first;
    }
    // Clears up after an earlier use that threw before its own reset.
    it->second->reset();
    return it->second.get();
}

void OFOfflineStore::forgetStatements() {
    std::lock_guard<std::recursive_mutex> hold(lock());
    statements().clear();
}

int OFOfflineStore::execute(sqlite3* db, const std::string& sql, bool doAssert) {
    Ref<OFSqlQuery> q = Ref<OFSqlQuery>::adopt(
        NSMake<OFSqlQuery>([&](OFSqlQuery* o) { return o->initWithDb(db, sql, doAssert); }));
    q->executeWithAssert(doAssert);
    const int rc = q->lastStepResult();
    q->reset();
    return rc;
}

void OFOfflineStore::transaction(sqlite3* db, const std::function<void()>& body, bool immediate) {
    // A connection that failed to open has no transaction state; BEGIN then fails as every statement does.
    if (db && !sqlite3_get_autocommit(db)) {
        // SQLite turns autocommit off inside a transaction, and BEGIN cannot nest. Deeper levels
        // can share this savepoint name, as the newest match is the one used.
        execute(db, "SAVEPOINT nested");
        try {
            body();
        } catch (...) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must
            // follow. Both fail silently to let the body's exception through.
            execute(db, "ROLLBACK TO nested", false);
            execute(db, "RELEASE nested", false);
            throw;
        }
        execute(db, "RELEASE nested");
        return;
    }
    execute(db, immediate ? "BEGIN IMMEDIATE TRANSACTION" : "BEGIN TRANSACTION");
    // SQLite may already have rolled back by itself after some errors, such as a full disk; the
    // autocommit test below then skips a ROLLBACK that would fail.
    try {
        body();
        execute(db, "COMMIT");
    } catch (...) {
        // Leaves the connection usable: an open transaction would make every later BEGIN fail.
        if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK", false);
        throw;
    }
}

bool OFOfflineStore::synchronise(const char* operation, const std::function<void(sqlite3* db)>& body) {
    return guarded(operation, false, [&] {
        sqlite3* db = connectionForThread();
        transaction(db, [&] { body(db); });
        return true;
    });
}

void OFOfflineStore::bindOptional(OFSqlQuery* q, const char* name, const std::string& value) {
    if (value.empty()) q->bindNull(name);
    else q->bind(name, value);
}

std::string OFOfflineStore::secondsText(const NSDate* date) {
    const double seconds = (date ? date : NSDate::date())->timeIntervalSince1970();
    // NaN passes none of the tests and stays 0. The limits come before the cast because converting
    // a double outside the integer's range is undefined: 1e30 gives 9200000000000000000, while 1.9
    // is cut to 1.
    long long whole = 0;
    if (seconds >= 9.2e18) whole = 9200000000000000000LL;
    else if (seconds <= -9.2e18) whole = -9200000000000000000LL;
    else if (seconds == seconds) whole = static_cast<long long>(seconds);
    return std::to_string(whole);
}

bool OFOfflineStore::isSqlError(const std::exception& e) { return dynamic_cast<const OFSqlError*>(&e) != nullptr; }

// Accepts other exceptions too; the detail in brackets is then empty.
void OFOfflineStore::reportFailure(const char* operation, const std::exception& e) {
    const auto* sql = dynamic_cast<const OFSqlError*>(&e);
    NSLog("Offline store: %s failed: %s (%s)", operation, e.what(), sql ? sql->message().c_str() : "");
}
