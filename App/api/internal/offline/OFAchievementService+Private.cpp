// The achievement service's side of the offline store: progress that only
// rises, the pending list sent after login, the server's records and the
// definitions.
#include <cstdlib>

#include <sqlite3.h>

#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "VuzoVedevGameCenter.h"
#include "OFGameCenterAchievement.h"
#include "OFOfflineService.h"
#include "OFOfflineStore.h"
#include "OFQueryStringWriter.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFSqlQuery.h"
#include "OFUnlockedAchievement.h"
#include "OFUser.h"
#include "VuzoVedev.h"

namespace {
// No server_sync_at is named here, so the replaced row takes that column's NULL default and is
// pending again, even if the old row had been settled. gamerscore goes back to its default of 0 in
// the same way, and created_at moves to the time of this write.
constexpr const char* kLocalWrite =
    "REPLACE INTO unlocked_achievements (achievement_definition_id, user_id, percent_complete, created_at) "
    "VALUES(:achievement_definition_id, :user_id, :percent_complete, strftime('%s', 'now'))";
constexpr const char* kPendingList =
    "SELECT achievement_definition_id FROM unlocked_achievements WHERE user_id = :user_id AND server_sync_at IS NULL";
constexpr const char* kProgress =
    "SELECT percent_complete FROM unlocked_achievements WHERE user_id = :user_id AND achievement_definition_id = "
    ":achievement_definition_id";
constexpr const char* kServerWrite =
    "REPLACE INTO unlocked_achievements (user_id, achievement_definition_id, gamerscore, percent_complete, "
    "created_at, server_sync_at) VALUES (:user_id, :achievement_definition_id, :gamerscore, :percent_complete, "
    ":server_sync_at, :server_sync_at)";
constexpr const char* kAnyDefinition = "SELECT * FROM achievement_definitions ORDER BY position";
// The constant unlocked_date supplies the column that kOneWithUnlock gets from its join, because
// rows of both queries are handed to initWithLocalSQL. No version test is made, so definitions for
// other app versions are found too.
constexpr const char* kOneDefinition = "SELECT *, 0 AS unlocked_date FROM achievement_definitions WHERE id = :id";
constexpr const char* kAchievementDefinitionWrite =
    "REPLACE INTO achievement_definitions (id, title, description, gamerscore, is_secret, icon_file_name, position, "
    "start_version, end_version, server_sync_at) VALUES (:id , :title , :description , :gamerscore , :is_secret , "
    ":icon_file_name, :position, :start_version, :end_version, strftime('%s', 'now'))";
// Read it from the inside out: the player's last sync time, or 0 when there is none, is set
// against the newest definition time, and the earlier one wins. With the player at 500 and the
// definitions at 300, the result is 300 seconds after the epoch, written as date text. MIN skips
// NULL, so with no definitions the player's time stands alone. A player who never synchronised
// yields 1970-01-01 00:00:00.
constexpr const char* kAchievementLastSync =
    "SELECT datetime(MAX(server_sync_at), 'unixepoch') as last_sync_date FROM (SELECT MIN(server_sync_at) AS "
    "server_sync_at FROM (SELECT MAX(server_sync_at) AS server_sync_at FROM (SELECT MAX(synch_date) AS "
    "server_sync_at FROM unlocked_achievements_synch_date WHERE user_id = :user_id UNION SELECT 0 AS server_sync_at) "
    "X UNION SELECT MAX(server_sync_at) AS server_sync_at FROM achievement_definitions WHERE server_sync_at IS NOT "
    "NULL) Y ) Z";
// The player test belongs in the ON clause: in a WHERE it would drop every definition the player
// has no row for. Those definitions stay with a NULL unlocked_date, and since SQLite sorts NULL
// below all values, descending order puts them last. The version columns are TEXT, so the bounds
// are compared as text, and the bound app version has to use the same format as the stored ones.
constexpr const char* kListWithUnlock =
    "select defs.*, unlocked_achievements.created_at AS unlocked_date FROM (select * from achievement_definitions "
    "WHERE start_version <= :app_version AND end_version >= :app_version) AS defs LEFT JOIN unlocked_achievements ON "
    "unlocked_achievements.achievement_definition_id = defs.id AND unlocked_achievements.user_id = :user_id ORDER BY "
    "unlocked_achievements.created_at DESC, position ASC, defs.id ASC";
constexpr const char* kOneWithUnlock =
    "select defs.*, unlocked_achievements.created_at AS unlocked_date FROM (select * from achievement_definitions "
    "WHERE start_version <= :app_version AND end_version >= :app_version AND id = :achievement_id) AS defs LEFT JOIN "
    "unlocked_achievements ON unlocked_achievements.achievement_definition_id = defs.id AND "
    "unlocked_achievements.user_id = :user_id ORDER BY unlocked_achievements.created_at DESC, position ASC, defs.id "
    "ASC";
constexpr const char* kAchievementAdoptRows =
    "UPDATE unlocked_achievements SET user_id = :user_id WHERE user_id IS NULL or user_id = 0";
constexpr const char* kSyncTime =
    "REPLACE INTO unlocked_achievements_synch_date (user_id, synch_date) VALUES (:user_id, strftime('%s', 'now'))";

constexpr auto bindOptionalAchievementField = &OFOfflineStore::bindOptional;

bool serverWrite(sqlite3* db, const std::string& achievementId, const std::string& userId,
                 const std::string& gamerScore, NSDate* date, double percent) {
    OFSqlQuery* q = OFOfflineStore::statement(db, kServerWrite);
    bindOptionalAchievementField(q, "user_id", userId);
    bindOptionalAchievementField(q, "achievement_definition_id", achievementId);
    q->bind("gamerscore", gamerScore);
    q->bind("server_sync_at", OFOfflineStore::secondsText(date));
    q->bind("percent_complete", NSFormat("%lf", percent));
    q->execute();
    // Both tests are needed. sqlite3_changes reports the last completed write on this connection,
    // so after a failed statement it may still hold the count of an earlier one. It has to be read
    // before anything else is written through db.
    const bool written = q->lastStepResult() == 0 && sqlite3_changes(db) > 0;
    q->reset();
    return written;
}
}  // namespace

// Brings both tables to version 3 from whatever version is stored. Unlocks of a version 1 table
// are set aside, the tables are rebuilt, and the unlocks are copied back at the end. With
// dropTables nothing is set aside. The stored versions steer the later steps, so each is read
// before the new number is recorded.
void OFAchievementService::setupOfflineSupport(bool dropTables) {
    sqlite3* db = OFOfflineStore::generalConnection();
    const bool versionOne = !dropTables && OFOfflineService::getTableVersion("unlocked_achievements") == 1;
    if (versionOne || dropTables) {
        if (versionOne) {
            OFOfflineStore::execute(db, "DROP TABLE IF EXISTS unlocked_achievements_save");
            OFOfflineStore::execute(db, "CREATE TABLE unlocked_achievements_save AS SELECT * FROM unlocked_achievements",
                                    false);
        }
        OFOfflineStore::execute(db, "DROP TABLE IF EXISTS unlocked_achievements");
        OFOfflineStore::execute(db, "DROP TABLE IF EXISTS achievement_definitions");
        // The table is gone, so its version is too: the ladder below must
        // create it, not alter a table that no longer exists.
        OFOfflineService::setTableVersion("achievement_definitions", 0);
        OFOfflineService::setTableVersion("unlocked_achievements", 0);
    }
    OFOfflineStore::execute(
        db,
        "CREATE TABLE IF NOT EXISTS unlocked_achievements(user_id INTEGER NOT NULL,achievement_definition_id INTEGER "
        "NOT NULL,gamerscore INTEGER DEFAULT 0,created_at INTEGER DEFAULT NULL,server_sync_at INTEGER DEFAULT NULL)");
    // SQLite gives existing rows the default of an added column, so unlocks stored before progress
    // was tracked read as 100 percent. The CREATE above lacks this column, and a table just
    // dropped has version 0, so new tables get it here as well.
    if (OFOfflineService::getTableVersion("unlocked_achievements") < 3)
        OFOfflineStore::execute(db, "ALTER TABLE unlocked_achievements ADD COLUMN percent_complete DOUBLE DEFAULT 100",
                                false);
    // REPLACE INTO replaces a row only where a unique index reports a clash. Without this index
    // each write would add another row for the same player and achievement.
    OFOfflineStore::execute(db,
                            "CREATE UNIQUE INDEX IF NOT EXISTS unlocked_achievements_index ON unlocked_achievements "
                            "(achievement_definition_id, user_id)");
    OFOfflineStore::execute(db,
                            "CREATE TABLE IF NOT EXISTS unlocked_achievements_synch_date( user_id INTEGER NOT "
                            "NULL,synch_date INTEGER NOT NULL)");
    OFOfflineStore::execute(db,
                            "CREATE UNIQUE INDEX IF NOT EXISTS unlocked_achievements_synch_date_index ON "
                            "unlocked_achievements_synch_date (user_id)");
    OFOfflineService::setTableVersion("unlocked_achievements", 3);

    // Each case adds what its version lacks. Version 0, which is also the state after the drops
    // above, gets the full table. Version 1 lacks the two version columns and the position, and
    // the default case, version 2 for example, lacks only the position.
    switch (OFOfflineService::getTableVersion("achievement_definitions")) {
        case 3:
            break;
        case 0:
            OFOfflineStore::execute(
                db,
                "CREATE TABLE IF NOT EXISTS achievement_definitions(id INTEGER NOT NULL,title TEXT DEFAULT "
                "NULL,description TEXT DEFAULT NULL,gamerscore  INTEGER DEFAULT 0,is_secret INTEGER DEFAULT "
                "0,icon_file_name TEXT DEFAULT NULL,position INTEGER DEFAULT 0,start_version  TEXT DEFAULT "
                "NULL,end_version  TEXT DEFAULT NULL,server_sync_at INTEGER DEFAULT NULL)");
            OFOfflineStore::execute(
                db, "CREATE UNIQUE INDEX IF NOT EXISTS achievement_definitions_index ON achievement_definitions (id)");
            break;
        case 1:
            OFOfflineStore::execute(db, "ALTER TABLE achievement_definitions ADD COLUMN start_version  TEXT DEFAULT NULL");
            OFOfflineStore::execute(db, "ALTER TABLE achievement_definitions ADD COLUMN end_version  TEXT DEFAULT NULL");
            OFOfflineStore::execute(db, "ALTER TABLE achievement_definitions ADD COLUMN position INT DEFAULT 0");
            break;
        default:
            OFOfflineStore::execute(db, "ALTER TABLE achievement_definitions ADD COLUMN position INT DEFAULT 0");
            break;
    }
    OFOfflineService::setTableVersion("achievement_definitions", 3);

    // Only the player, the achievement and a fresh created_at come back. A saved row for player 7
    // and achievement 42 returns with 100 percent from the column default and a NULL
    // server_sync_at, so it counts as pending. This has to follow the ALTER above, which brings
    // that default.
    if (versionOne) {
        OFOfflineStore::execute(db,
                                "INSERT INTO unlocked_achievements (user_id, achievement_definition_id,created_at) "
                                "SELECT user_id, achievement_definition_id, strftime('%s', 'now') FROM "
                                "unlocked_achievements_save",
                                false);
        OFOfflineStore::execute(db, "DROP TABLE IF EXISTS unlocked_achievements_save");
    }
}

// A player without a row gets 0.0, and guarded is handed the same value as its fallback, so
// callers cannot tell missing progress from 0 percent.
double OFAchievementService::getPercentComplete(const std::string& achievementId, const std::string& userId) {
    return OFOfflineStore::guarded("getPercentComplete", 0.0, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kProgress);
        q->bind("user_id", userId);
        q->bind("achievement_definition_id", achievementId);
        const double percent = q->execute() ? static_cast<double>(static_cast<float>(q->doubleValue("percent_complete"))) : 0.0;
        q->reset();
        return percent;
    });
}

bool OFAchievementService::localUpdateAchievement(const std::string& achievementId, const std::string& userId,
                                                  double percentComplete) {
    if (achievementId.empty()) return false;
    return OFOfflineStore::guarded("localUpdateAchievement", false, [&] {
        sqlite3* db = OFOfflineStore::generalConnection();
        const double stored = getPercentComplete(achievementId, userId);
        // With 60 stored, both 40 and 60 stop here. Stopping on the equal value keeps a settled
        // row settled, since writing it again would clear its sync time. A first report of 0
        // percent stops too, because a missing row reads as 0.
        if (stored >= percentComplete) return false;
        OFSqlQuery* def = OFOfflineStore::statement(db, kOneDefinition);
        def->bind("id", achievementId);
        const int gamerscore = def->execute() ? def->intValue("gamerscore") : 0;
        def->reset();
        // The points are added on the step to 100: going from 60 to 100 adds them, while a
        // repeated 100 has already returned above. The user object changes only if it belongs to
        // the player being updated.
        if (gamerscore >= 1 && percentComplete == 100.0 && stored != 100.0) {
            OFUser* user = VuzoVedev::localUser();
            if (user && user->resourceId() == userId) {
                user->adjustGamerscore(gamerscore);
                VuzoVedev::setLocalUser(user);
            }
        }
        OFSqlQuery* q = OFOfflineStore::statement(db, kLocalWrite);
        q->bind("achievement_definition_id", achievementId);
        bindOptionalAchievementField(q, "user_id", userId);
        q->bind("percent_complete", NSFormat("%lf", percentComplete));
        q->execute();
        const bool written = q->lastStepResult() == 0 && sqlite3_changes(db) > 0;
        q->reset();
        return written;
    });
}

// Takes the server's values as they are, with no comparison against the stored progress. The new
// row carries a sync time, so it replaces a pending row for the same player and achievement and
// ends its wait.
bool OFAchievementService::synchUnlockedAchievement(const std::string& achievementId, const std::string& userId,
                                                    const std::string& gamerScore, NSDate* serverDate,
                                                    double percentComplete) {
    return OFOfflineStore::guarded("synchUnlockedAchievement", false, [&] {
        return serverWrite(OFOfflineStore::connectionForThread(), achievementId, userId, gamerScore, serverDate,
                           percentComplete);
    });
}

// Stores the definitions and, for a known player, the progress that came with each one. The
// player's sync time is written after the rows it stands for. An empty userId stores definitions
// only.
bool OFAchievementService::synchAchievementsList(NSArray* achievements, const std::string& userId) {
    return OFOfflineStore::synchronise("synchAchievementsList", [&](sqlite3* db) {
        OFOfflineStore::writeEach<OFAchievement>(
            db, achievements, kAchievementDefinitionWrite,
            [](OFSqlQuery* q, OFAchievement* a) {
                bindOptionalAchievementField(q, "id", a->resourceId());
                bindOptionalAchievementField(q, "title", a->title);
                bindOptionalAchievementField(q, "description", a->description);
                q->bind("gamerscore", NSFormat("%d", static_cast<int>(a->gamerscore)));
                q->bind("is_secret", a->isSecret ? "1" : "0");
                q->bind("position", NSFormat("%d", static_cast<int>(a->position)));
                bindOptionalAchievementField(q, "icon_file_name", a->iconUrl);
                bindOptionalAchievementField(q, "start_version", a->startVersion);
                bindOptionalAchievementField(q, "end_version", a->endVersion);
            },
            [&](OFAchievement* a) {
                // An entry without progress leaves the player's row alone, so progress made here
                // and not yet sent is not overwritten with 0.
                if (a->percentComplete > 0 && !userId.empty())
                    serverWrite(db, a->resourceId(), userId, NSFormat("%d", static_cast<int>(a->gamerscore)),
                                a->unlockDate.get(), a->percentComplete);
            });
        if (!userId.empty()) {
            OFSqlQuery* q = OFOfflineStore::statement(db, kSyncTime);
            q->bind("user_id", userId);
            q->execute();
            q->reset();
        }
    });
}

// Settles each usable entry for the player who logged in last. Entries of another type, marked
// invalid or without an achievement are skipped, and their local rows stay as they were. The
// percentage is taken from the unlock record, not from the achievement inside it, and a missing
// unlock date becomes the present time.
void OFAchievementService::syncOfflineAchievements(NSArray* unlockedAchievements) {
    const std::string userId = VuzoVedev::lastLoggedInUserId();
    for (unsigned i = 0; unlockedAchievements && i < unlockedAchievements->count(); ++i) {
        auto* u = dynamic_cast<OFUnlockedAchievement*>(unlockedAchievements->objectAtIndex(i));
        if (!u || u->isInvalidResult || !u->achievement) continue;
        OFAchievement* a = u->achievement.get();
        synchUnlockedAchievement(a->resourceId(), userId, NSFormat("%d", static_cast<int>(a->gamerscore)),
                                 a->unlockDate ? a->unlockDate.get() : NSDate::date(), u->percentComplete);
    }
}

void OFAchievementService::finishAchievementsPage(NSObject* page, bool duringSync, bool /*fromBatch*/) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(page);
    if (duringSync || !series || series->count() < 2) return;
    OFNotification::sharedInstance()->showBackgroundNotice(
        OFNotificationData::dataWithText("Submitted Achievements To Server", 6, 4));
}

// The fallback is the text kAchievementLastSync yields for time 0, so a failed lookup reads like a
// player who never synchronised.
std::string OFAchievementService::getLastSyncDateForUserId(const std::string& userId) {
    return OFOfflineStore::guarded("getLastSyncDateForUserId", std::string("1970-01-01 00:00:00"), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kAchievementLastSync);
        q->bind("user_id", userId);
        q->execute();
        std::string date = q->stringValue("last_sync_date");
        q->reset();
        return date;
    });
}

// userId must be the positive id of a real player, which sendPendingAchievements checks before
// calling. With an id of 0 the first DELETE would match each unowned row against itself and remove
// it, leaving nothing to adopt.
std::vector<OFAchievementService::PendingProgress> OFAchievementService::collectPendingAchievements(
    const std::string& userId) {
    return OFOfflineStore::guarded("collectPendingAchievements", std::vector<PendingProgress>{}, [&] {
        sqlite3* db = OFOfflineStore::generalConnection();
        // Progress recorded before the player's first login becomes theirs;
        // where both have a row for an achievement, the higher progress stays.
        OFSqlQuery* lower = OFOfflineStore::statement(
            db,
            "DELETE FROM unlocked_achievements WHERE (user_id IS NULL OR user_id = 0) AND EXISTS (SELECT 1 FROM "
            "unlocked_achievements AS mine WHERE mine.user_id = :user_id AND mine.achievement_definition_id = "
            "unlocked_achievements.achievement_definition_id AND mine.percent_complete >= "
            "unlocked_achievements.percent_complete)");
        // With 40 percent unowned and 60 owned, the unowned row goes. On a tie it goes too, so the
        // owned row keeps its sync time and settled progress is not sent again.
        lower->bind("user_id", userId);
        lower->execute();
        lower->reset();
        // An unowned row still present here is the higher one, say 80 against the player's 60, so
        // the player's row makes room for it. Run before the first DELETE, this would also throw
        // away the player's higher progress.
        OFSqlQuery* replaced = OFOfflineStore::statement(
            db,
            "DELETE FROM unlocked_achievements WHERE user_id = :user_id AND achievement_definition_id IN (SELECT "
            "achievement_definition_id FROM unlocked_achievements WHERE user_id IS NULL OR user_id = 0)");
        replaced->bind("user_id", userId);
        replaced->execute();
        replaced->reset();
        // The unique index would reject this update if the player still owned a row for an adopted
        // achievement, which is why the two deletions come first. Adopted rows without a sync time
        // join the pending list below.
        OFSqlQuery* adopt = OFOfflineStore::statement(db, kAchievementAdoptRows);
        adopt->bind("user_id", userId);
        adopt->execute();
        adopt->reset();
        std::vector<std::string> ids;
        OFSqlQuery* list = OFOfflineStore::statement(db, kPendingList);
        list->bind("user_id", userId);
        for (bool row = list->execute(); row; row = list->execute())
            ids.push_back(NSFormat("%d", list->intValue("achievement_definition_id")));
        list->reset();
        std::vector<PendingProgress> out;
        for (const std::string& id : ids) out.push_back({id, getPercentComplete(id, userId)});
        return out;
    });
}

// Returns null, with neither invocation called, when the app is offline, the id is not a positive
// number or there is nothing to send. Otherwise one batch goes out: all progress on the first pass
// with Game Center, the pending rows in other cases.
OFRequestHandle* OFAchievementService::sendPendingAchievements(const std::string& userId, bool syncOnly,
                                                               OFInvocation* onSuccess, OFInvocation* onFailure) {
    if (!VuzoVedev::isOnline() || std::atoll(userId.c_str()) <= 0) return nullptr;
    // Adopted first, so that progress from before the login counts below.
    std::vector<PendingProgress> pending = collectPendingAchievements(userId);
    std::vector<std::string> ids;
    std::vector<double> percents;
    if (VuzoVedevGameCenter::isLoggedIntoGameCenter() && !VuzoVedev::isSynchedWithGameCenterAchievements()) {
        // Once: everything the player has made progress on, so that Game
        // Center catches up with the server. Untouched achievements stay out:
        // a 0% entry would only add an empty record on the server, lower what
        // another device sent, and come back settled as if unlocked.
        NSArray* all = getAchievementsLocal();
        for (unsigned i = 0; all && i < all->count(); ++i)
            if (auto* a = dynamic_cast<OFAchievement*>(all->objectAtIndex(i)); a && a->percentComplete > 0) {
                ids.push_back(a->resourceId());
                percents.push_back(a->percentComplete);
            }
        // The flag is set only when something was gathered, so a player without progress still
        // gets the full pass on a later call.
        if (!ids.empty()) VuzoVedev::setSynchWithGameCenterAchievements(true);
    }
    // Pending rows are used only when the full pass gathered nothing. Joining the two lists could
    // send the same achievement twice.
    if (ids.empty())
        for (const PendingProgress& p : pending) {
            ids.push_back(p.achievementId);
            percents.push_back(p.percentComplete);
        }
    if (ids.empty()) return nullptr;
    OFGameCenterAchievement* batch = NSCreate<OFGameCenterAchievement>();
    batch->setAchievementIds(ids);
    batch->setPercentsComplete(percents);
    batch->setBatch(true);
    batch->setSync(syncOnly);
    return batch->submit(onSuccess, onFailure);
}

// Each pushScope needs its own popScope: the inner pair wraps one entry, the outer pair the whole
// list. Entries with an empty id are left out before a scope is opened. When nothing remains to
// post, or there is no service instance, onFailure is invoked and null is returned.
OFRequestHandle* OFAchievementService::updateAchievements(const std::vector<PendingProgress>& entries,
                                                          OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->pushScope("achievement_list", true);
    bool any = false;
    for (const PendingProgress& e : entries) {
        if (e.achievementId.empty()) continue;
        params->pushScope("achievement", false);
        params->ioNSStringToKey("achievement_definition_id", e.achievementId);
        params->ioDoubleToKey("percent_complete", e.percentComplete);
        params->popScope();
        any = true;
    }
    params->popScope();
    if (!any) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFAchievementService* self = sharedInstance();
    if (!self) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFNotificationData* notice = OFNotificationData::dataWithText("Submitted Unlocked Achivements", 6);
    notice->setNotificationType(1);
    return self->postAction("users/@me/unlocked_achievements.xml", params->getQueryParametersAsOFURLRequestParameters(),
                            onSuccess, onFailure, 0, notice);
}

// Works in two passes: the first collects the ids in the order of kListWithUnlock, the second
// loads each achievement in full once that statement has been reset. An achievement whose second
// lookup gives null is left out of the result.
NSArray* OFAchievementService::getAchievementsLocal() {
    return OFOfflineStore::guarded("getAchievementsLocal", static_cast<NSArray*>(NSMutableArray::array()), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kListWithUnlock);
        q->bind("app_version", OFOfflineService::getFormattedAppVersion());
        q->bind("user_id", VuzoVedev::lastLoggedInUserId());
        NSMutableArray* out = NSMutableArray::array();
        std::vector<Ref<OFAchievement>> rows;
        for (bool row = q->execute(); row; row = q->execute()) {
            // Built without the progress lookup while this statement is open.
            OFAchievement* a = NSCreate<OFAchievement>();
            a->setResourceId(q->stringValue("id"));
            a->title = q->stringValue("title");
            rows.emplace_back(a);
        }
        q->reset();
        for (auto& a : rows) {
            OFAchievement* full = getAchievementLocalWithUnlockInfo(a->resourceId());
            if (full) out->addObject(full);
        }
        return static_cast<NSArray*>(out);
    });
}

// Gives null when the id is unknown or its version range does not include the running app version.
// initWithLocalSQL reads from the open row, so the statement can be reset only after the object
// has been built.
OFAchievement* OFAchievementService::getAchievementLocalWithUnlockInfo(const std::string& achievementId) {
    return OFOfflineStore::guarded("getAchievementLocalWithUnlockInfo", static_cast<OFAchievement*>(nullptr), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kOneWithUnlock);
        q->bind("app_version", OFOfflineService::getFormattedAppVersion());
        q->bind("achievement_id", achievementId);
        q->bind("user_id", VuzoVedev::lastLoggedInUserId());
        OFAchievement* a = nullptr;
        if (q->execute()) a = NSMakeAutoreleased<OFAchievement>([&](OFAchievement* o) { return o->initWithLocalSQL(q); });
        q->reset();
        return a;
    });
}

// Looks up the definition alone: no player is involved, the app version is not tested, and
// unlocked_date is the constant 0.
OFAchievement* OFAchievementService::getAchievement(const std::string& achievementId) {
    return OFOfflineStore::guarded("getAchievement", static_cast<OFAchievement*>(nullptr), [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kOneDefinition);
        q->bind("id", achievementId);
        OFAchievement* a = nullptr;
        if (q->execute()) a = NSMakeAutoreleased<OFAchievement>([&](OFAchievement* o) { return o->initWithLocalSQL(q); });
        q->reset();
        return a;
    });
}

// Steps to the first row and no further. Definitions of any app version count, so this can be true
// while getAchievementsLocal returns an empty list.
bool OFAchievementService::hasAchievements() {
    return OFOfflineStore::guarded("hasAchievements", false, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(), kAnyDefinition);
        const bool any = q->execute();
        q->reset();
        return any;
    });
}
