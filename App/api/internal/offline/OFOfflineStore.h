#pragma once
// What every part of the offline store shares: the lock that keeps one
// thread at a time on the store's connections and statements, the choice of
// connection by thread (the provider's request thread writes the bootstrap
// reply through its own connection), the statements prepared once per
// connection and SQL text, and transactions that roll back on any failure.
//
// Store operations run under the lock and catch OFSqlError at their
// boundary, reporting failure instead of ending the process.
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include <sqlite3.h>

#include "Foundation/NSArray.h"
#include "OFSqlQuery.h"

class NSDate;

class OFOfflineStore {
public:
    static std::recursive_mutex& lock();

    // The bootstrap connection on the provider's request thread (or while
    // a test says so), the general one elsewhere.
    static sqlite3* connectionForThread();
    static sqlite3* generalConnection();
    static sqlite3* bootstrapConnection();
    // Connections to use instead of the running client's (tools and fuzzers
    // on a database of their own); nullptr for both goes back to the client's.
    static void useConnections(sqlite3* general, sqlite3* bootstrap);
    // Runs the body as if on the request thread (the tests' and tools' way
    // to reach the bootstrap connection).
    static void runAsRequestThread(const std::function<void()>& body);

    // The statement for that connection and text, prepared on first use and
    // reset before it is handed out (not retained for the caller).
    static OFSqlQuery* statement(sqlite3* db, const std::string& sql);
    // Finalises every kept statement; before the connections close.
    static void forgetStatements();

    // One statement run to its end; with doAssert false its failure is silent.
    // Answers the last step's result code.
    static int execute(sqlite3* db, const std::string& sql, bool doAssert = true);

    // BEGIN ... COMMIT around the body, ROLLBACK when it throws (the
    // exception goes on); a failed COMMIT rolls back too. Inside another
    // transaction on that connection the body runs in a savepoint: its
    // failure undoes only its own part, and the outer transaction decides.
    // `immediate` takes the write lock at BEGIN, so a body that reads before
    // it writes never finds the file taken by another connection midway.
    static void transaction(sqlite3* db, const std::function<void()>& body, bool immediate = false);

    // A list from the server stored under the lock, on the calling thread's
    // connection, in one transaction: false when it failed (nothing of it is
    // kept then).
    static bool synchronise(const char* operation, const std::function<void(sqlite3* db)>& body);

    // Text, or SQL NULL for an empty value.
    static void bindOptional(OFSqlQuery* q, const char* name, const std::string& value);

    // The synchronisation loop of the server's lists: for each element of
    // the array that is a T, the statement of `sql` is bound by `bind`, run
    // and reset, then `after` sees the element (for rows that follow it).
    template <class T, class Bind, class After>
    static void writeEach(sqlite3* db, NSArray* objects, const std::string& sql, Bind&& bind, After&& after) {
        for (unsigned i = 0; objects && i < objects->count(); ++i) {
            auto* object = dynamic_cast<T*>(objects->objectAtIndex(i));
            if (!object) continue;
            OFSqlQuery* q = statement(db, sql);
            bind(q, object);
            q->execute();
            q->reset();
            after(object);
        }
    }
    template <class T, class Bind>
    static void writeEach(sqlite3* db, NSArray* objects, const std::string& sql, Bind&& bind) {
        writeEach<T>(db, objects, sql, std::forward<Bind>(bind), [](T*) {});
    }

    // Runs the body under the lock; an OFSqlError is logged and answered
    // with the fallback.
    template <class T, class F>
    static T guarded(const char* operation, T fallback, F&& body) {
        std::lock_guard<std::recursive_mutex> hold(lock());
        try {
            return body();
        } catch (const std::exception& e) {
            if (!isSqlError(e)) throw;
            reportFailure(operation, e);
            return fallback;
        }
    }
    template <class F>
    static void guardedVoid(const char* operation, F&& body) {
        guarded<bool>(operation, false, [&] {
            body();
            return true;
        });
    }

    // Whole seconds since 1970 as text, clamped to what a 64-bit column
    // holds (dates from replies can be anything); the present time for nullptr.
    static std::string secondsText(const NSDate* date);

    static bool isSqlError(const std::exception& e);
    static void reportFailure(const char* operation, const std::exception& e);
};
