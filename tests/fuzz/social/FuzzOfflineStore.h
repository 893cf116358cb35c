#pragma once
// The in-memory offline store the offline fuzz targets write into: made once
// per process with every table set up, the one-time move of the older file
// marked done, its scratch files in a home of their own, and logging quiet.
#include <sqlite3.h>

#include "../FuzzScratch.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "OFLogging.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"

inline sqlite3* fuzzOfflineStore() {
    static sqlite3* db = [] {
        // Whatever the store writes beside the database goes to a scratch home.
        NSSetHomeDirectory(fuzzScratchDir("fuzz_offline"));
        NSUserDefaults::standardUserDefaults()->setBool(true, OFOfflineService::kMigratedKey);
        sqlite3* handle = nullptr;
        sqlite3_open(":memory:", &handle);
        OFLogging::setLoggingLevel(0);
        OFOfflineStore::useConnections(handle, handle);
        if (!OFOfflineService::setupOfflineSupport()) __builtin_trap();
        return handle;
    }();
    return db;
}

// The single number a "SELECT COUNT(*) ..." answers; a statement that fails is a finding.
inline int fuzzCountWhere(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) __builtin_trap();
    if (sqlite3_step(s) != SQLITE_ROW) __builtin_trap();
    const int n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}
