// The bundle's offline configuration read into an in-memory offline store:
// whatever the bytes, the store stays usable (no transaction left open, the
// tables still answer) and every stored definition has its id.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "../FuzzScratch.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "OFLogging.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"

namespace {
sqlite3* store() {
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

int countWhere(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) __builtin_trap();
    if (sqlite3_step(s) != SQLITE_ROW) __builtin_trap();
    const int n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    sqlite3* db = store();
    OFOfflineService::applyOfflineConfig(std::string(reinterpret_cast<const char*>(data), size));
    if (!sqlite3_get_autocommit(db)) __builtin_trap();
    if (countWhere(db, "SELECT COUNT(*) FROM leaderboards WHERE id IS NULL") != 0) __builtin_trap();
    if (countWhere(db, "SELECT COUNT(*) FROM achievement_definitions WHERE id IS NULL") != 0) __builtin_trap();
    if (OFOfflineService::getTableVersion("high_scores") != 3) __builtin_trap();
    return 0;
}
