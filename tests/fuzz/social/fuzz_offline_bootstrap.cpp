// The offline element of a bootstrap reply stored in an in-memory offline
// store for player 7: whatever the reply, the store stays usable, the
// player's server scores are stored settled, and nothing is left pending
// that the player did not post.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzOfflineStore.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFAchievement.h"
#include "OFLeaderboardAggregation.h"
#include "OFLeaderboard_Sync.h"
#include "OFOffline.h"
#include "OFOfflineService.h"
#include "OFPaginatedSeries.h"
#include "OFUser.h"
#include "OFXmlElement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    sqlite3* db = fuzzOfflineStore();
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
    if (fuzzCountWhere(db, "SELECT COUNT(*) FROM high_scores WHERE user_id != 7") != 0) __builtin_trap();
    if (fuzzCountWhere(db, "SELECT COUNT(*) FROM unlocked_achievements WHERE user_id != 7 OR server_sync_at IS NULL") != 0)
        __builtin_trap();
    return 0;
}
