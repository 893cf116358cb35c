// The bundle's offline configuration read into an in-memory offline store:
// whatever the bytes, the store stays usable (no transaction left open, the
// tables still answer) and every stored definition has its id.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzOfflineStore.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFOfflineService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    sqlite3* db = fuzzOfflineStore();
    OFOfflineService::applyOfflineConfig(std::string(reinterpret_cast<const char*>(data), size));
    if (!sqlite3_get_autocommit(db)) __builtin_trap();
    if (fuzzCountWhere(db, "SELECT COUNT(*) FROM leaderboards WHERE id IS NULL") != 0) __builtin_trap();
    if (fuzzCountWhere(db, "SELECT COUNT(*) FROM achievement_definitions WHERE id IS NULL") != 0) __builtin_trap();
    if (OFOfflineService::getTableVersion("high_scores") != 3) __builtin_trap();
    return 0;
}
