// The offline element of a bootstrap reply stored in an in-memory offline
// store for player 7: whatever the reply, the store stays usable, the
// player's server scores are stored settled, and nothing is left pending
// that the player did not post.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "../FuzzScratch.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "OFLogging.h"
#include "OFAchievement.h"
#include "OFLeaderboardAggregation.h"
#include "OFLeaderboard_Sync.h"
#include "OFOffline.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"
#include "OFPaginatedSeries.h"
#include "OFUser.h"
#include "OFXmlElement.h"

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
    OFXmlElement* root = OFXmlElement::wellFormedElementFromData(data, size);
    if (!root) return 0;
    OFResourceMap map;
    OFService::addKnownResource<OFOffline>(map);
    OFService::addKnownResource<OFAchievement>(map);
    OFService::addKnownResource<OFLeaderboard_Sync>(map);
    OFService::addKnownResource<OFLeaderboardAggregation>(map);
    OFPaginatedSeries* series = OFResource::resourcesFromXml(root, map);
    if (!series) return 0;
    OFUser* user = NSCreate<OFUser>();
    user->setResourceId("7");
    for (unsigned i = 0; i < series->count(); ++i)
        if (auto* offline = dynamic_cast<OFOffline*>(series->objectAtIndex(i)))
            OFOfflineService::syncOfflineData(offline, user);
    if (!sqlite3_get_autocommit(db)) __builtin_trap();
    // Server scores come in settled; only those without a date may stay pending.
    if (countWhere(db, "SELECT COUNT(*) FROM high_scores WHERE user_id != 7") != 0) __builtin_trap();
    if (countWhere(db, "SELECT COUNT(*) FROM unlocked_achievements WHERE user_id != 7 OR server_sync_at IS NULL") != 0)
        __builtin_trap();
    return 0;
}
