#include "OFOfflineService.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/Ref.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardAggregation.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFLogging.h"
#include "OFOffline.h"
#include "OFOfflineStore.h"
#include "OFPaginatedSeries.h"
#include "OFQueryStringWriter.h"
#include "OFSettings.h"
#include "OFSqlError.h"
#include "OFSqlQuery.h"
#include "OFUnlockedAchievement.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "OFXmlElement.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFOfflineService, OFService)
OF_IMPLEMENT_SERVICE(OFOfflineService)

namespace {
// Which database file the bundle's configuration was last applied to: a new
// file (the name changes once the game's id is known) gets it again.
constexpr const char* kConfigFileKey = "offline_config_database_file";

// Whether the open file is damaged, or no database at all. Asked of the file
// itself: the error of the statement that met the damage is gone by now (the
// set-up's ROLLBACK replaced it, or an inner step caught and logged it).
bool offlineStoreIsDamaged(sqlite3* db) {
    if (!db) return false;
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    bool damaged = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            damaged = !verdict || std::strcmp(verdict, "ok") != 0;
        }
    }
    sqlite3_finalize(check);
    const int primary = rc & 0xff;
    return damaged || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

enum class OfflineStoreOpened { Failed, AsItWas, MadeAnew };

OfflineStoreOpened openedWithRetry() {
    VuzoVedev::setupOfflineDatabase();
    if (OFOfflineService::setupOfflineSupport()) return OfflineStoreOpened::AsItWas;
    // A damaged file is moved aside and the store starts empty, instead of
    // failing every later statement (scores kept in memory only, for good).
    // Any other failure (a busy or read-only file) leaves the file alone.
    if (!offlineStoreIsDamaged(OFOfflineStore::generalConnection())) return OfflineStoreOpened::Failed;
    OFOfflineStore::forgetStatements();
    VuzoVedev::teardownOfflineDatabase();
    const std::string path = OFSettings::instance()->savePathForFile(VuzoVedev::offlineDatabaseFileName());
    const std::string aside = path + ".corrupt";
    std::remove(aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0) return OfflineStoreOpened::Failed;
    NSLog("Offline store: %s is damaged or not a database; moved to %s", path.c_str(), aside.c_str());
    VuzoVedev::setupOfflineDatabase();
    return OFOfflineService::setupOfflineSupport() ? OfflineStoreOpened::MadeAnew : OfflineStoreOpened::Failed;
}
}  // namespace

bool OFOfflineService::init() {
    if (!OFService::init()) return false;
    std::lock_guard<std::recursive_mutex> hold(OFOfflineStore::lock());
    NSBundle* bundle = VuzoVedev::getResourceBundle();
    std::string configPath = bundle ? bundle->pathForResource(kConfigResource, "xml") : std::string();
    // The game ships its offline config beside its own resources.
    if (configPath.empty()) configPath = NSBundle::mainBundle()->pathForResource(kConfigResource, "xml");
    std::string configXml;
    long configDate = 0;
    const OfflineStoreOpened opened = openedWithRetry();
    if (opened == OfflineStoreOpened::Failed)
        NSLog("Offline store: the database could not be set up; scores stay in memory only");
    if (configPath.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(configPath)) {
        OFLogging::developerWarningWithMessage(
            "VuzoVedev 2.5 and greater requires an offline config.  You can download an offline config from your app "
            "page in the developer dashboard");
    } else {
        configDate = static_cast<long>(NSFileManager::defaultManager()->modificationDateAtPath(configPath));
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        const std::string fileName = VuzoVedev::offlineDatabaseFileName();
        // A store made anew in place of a damaged one needs the configuration again.
        if (opened == OfflineStoreOpened::MadeAnew || defaults->integerForKey(kConfigDateKey) != configDate ||
            defaults->stringForKey(kConfigFileKey) != fileName) {
            NSData* data = NSData::dataWithContentsOfFile(configPath);
            if (data) configXml = std::string(data->view());
        }
    }
    if (!configXml.empty() && applyOfflineConfig(configXml)) {
        NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
        defaults->setInteger(configDate, kConfigDateKey);
        defaults->setObject(NSString::stringWithString(VuzoVedev::offlineDatabaseFileName()), kConfigFileKey);
        defaults->synchronize();
    }
    // A start that opens the game's own file moves what an earlier start
    // left pending in the older one; the login then sends it.
    moveOlderFileOnce();
    return true;
}

OFOfflineService::~OFOfflineService() {
    OFOfflineStore::forgetStatements();
    VuzoVedev::teardownOfflineDatabase();
}

void OFOfflineService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFGameProfilePageInfo>(map);
    addKnownResource<OFOffline>(map);
    addKnownResource<OFAchievement>(map);
    addKnownResource<OFUnlockedAchievement>(map);
    addKnownResource<OFHighScore>(map);
    addKnownResource<OFLeaderboard_Sync>(map);
    addKnownResource<OFLeaderboardAggregation>(map);
    addKnownResource<OFUser>(map);
}

// --- versions --------------------------------------------------------------------------

int OFOfflineService::getTableVersion(const std::string& table) {
    return OFOfflineStore::guarded("getTableVersion", 0, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(),
                                                  "SELECT * FROM table_versions WHERE name = :name");
        q->bind("name", table);
        const int version = q->execute() ? q->intValue("version") : 0;
        q->reset();
        return version;
    });
}

bool OFOfflineService::setTableVersion(const std::string& table, int version) {
    // Every start sets every table's version: one already stored is not
    // written again, so that a start of a file at the current versions
    // writes nothing (no journal, no syncs before the first frame).
    if (getTableVersion(table) == version) return true;
    return OFOfflineStore::guarded("setTableVersion", false, [&] {
        OFSqlQuery* q = OFOfflineStore::statement(OFOfflineStore::generalConnection(),
                                                  "REPLACE INTO table_versions (name, version) values (:name, :version)");
        q->bind("name", table);
        q->bind("version", NSFormat("%d", version));
        q->execute();
        const bool written = q->lastStepResult() == 0;
        q->reset();
        return written;
    });
}

std::string OFOfflineService::formatAppVersion(const std::string& bundleVersion) {
    int parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3 && start <= bundleVersion.size(); ++i) {
        const std::size_t dot = bundleVersion.find('.', start);
        const std::string part = bundleVersion.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        parts[i] = std::atoi(part.c_str());
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return NSFormat("%04i.%02i.%02i", parts[0], parts[1], parts[2]);
}

std::string OFOfflineService::getFormattedAppVersion() {
    static const std::string formatted = formatAppVersion(OFSettings::instance()->clientBundleVersion());
    return formatted;
}

// --- set-up ----------------------------------------------------------------------------

bool OFOfflineService::setupOfflineSupport() {
    return OFOfflineStore::guarded("setupOfflineSupport", false, [&] {
        sqlite3* db = OFOfflineStore::generalConnection();
        if (!db) return false;
        bool versioned = false;
        // One transaction for the whole set-up, which runs on the main thread
        // before the game's first frame at every start: each statement alone
        // was a commit of its own (a journal and four syncs), and a failure
        // now leaves no half-migrated tables behind.
        OFOfflineStore::transaction(
            db,
            [&] {
                OFOfflineStore::execute(
                    db,
                    "CREATE TABLE IF NOT EXISTS table_versions(name TEXT NOT NULL,version INTEGER NOT NULL,UNIQUE(name))");
                OFOfflineStore::forgetStatements();
                if (!setTableVersion("table_versions", 1)) return;
                OFOfflineStore::execute(db,
                                        "INSERT INTO table_versions (name, version) values ('unlocked_achievements', 1)");
                OFAchievementService::setupOfflineSupport(false);
                OFHighScoreService::setupOfflineSupport(false);
                OFLeaderboardService::setupOfflineSupport(false);
                OFUserService::setupOfflineSupport(false);
                versioned = true;
            },
            true);
        return versioned;
    });
}

// --- bootstrap -------------------------------------------------------------------------

void OFOfflineService::getBootstrapCallParams(OFQueryStringWriter* params, const std::string& userId) {
    if (!params) return;
    params->ioNSStringToKey("achievements_sync_date", OFAchievementService::getLastSyncDateForUserId(userId));
    params->ioNSStringToKey("leaderboards_sync_date", OFLeaderboardService::getLastSyncDateForUserId(userId));
}

bool OFOfflineService::syncOfflineData(OFOffline* offline, OFUser* user) {
    if (!offline) return false;
    const std::string userId = user ? user->resourceId() : std::string();
    bool ok = true;
    if (user) ok = OFUserService::createLocalUser(userId, user->name(), user->profilePictureUrl()) && ok;
    ok = OFAchievementService::synchAchievementsList(offline->achievements.get(), userId) && ok;
    ok = OFLeaderboardService::synchLeaderboardsList(offline->leaderboards.get(),
                                                     offline->leaderboardAggregations.get(), userId, true) &&
         ok;
    moveOlderFileOnce();
    return ok;
}

void OFOfflineService::moveOlderFileOnce() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kMigratedKey)) return;
    // Not done while the older file is the one open: what it holds is
    // moved by a later start, once it is closed.
    if (!migrateOfflineData()) return;
    defaults->setBool(true, kMigratedKey);
    defaults->synchronize();
}

bool OFOfflineService::applyOfflineConfig(const std::string& xml) {
    OFXmlElement* root = OFXmlElement::wellFormedElementFromData(xml.data(), xml.size());
    if (!root) {
        NSLog("Offline store: the offline configuration is not well-formed XML; nothing of it is used");
        return false;
    }
    OFResourceMap map;
    addKnownResource<OFGameProfilePageInfo>(map);
    addKnownResource<OFOffline>(map);
    addKnownResource<OFAchievement>(map);
    addKnownResource<OFLeaderboard_Sync>(map);
    addKnownResource<OFLeaderboardAggregation>(map);
    OFPaginatedSeries* series = OFResource::resourcesFromXml(root, map);
    if (!series) return false;
    bool gameInfoSet = false, any = false;
    for (unsigned i = 0; i < series->count(); ++i) {
        NSObject* object = series->objectAtIndex(i);
        if (auto* info = dynamic_cast<OFGameProfilePageInfo*>(object); info && !gameInfoSet) {
            // A page that names no id keeps the id the server or the settings gave:
            // the offline store's file and the requests' paths follow it.
            if (info->resourceId().empty()) info->setResourceId(VuzoVedev::clientApplicationId());
            if (VuzoVedev::sharedInstance()) VuzoVedev::setLocalGameProfileInfo(info);
            gameInfoSet = true;
            any = true;
        } else if (auto* offline = dynamic_cast<OFOffline*>(object)) {
            const bool boards =
                OFLeaderboardService::synchLeaderboardsList(offline->leaderboards.get(),
                                                            offline->leaderboardAggregations.get(), {}, false);
            const bool achievements = OFAchievementService::synchAchievementsList(offline->achievements.get(), {});
            any = any || boards || achievements;
        }
    }
    return any;
}

bool OFOfflineService::migrateOfflineData() {
    const std::string appId = VuzoVedev::clientApplicationId();
    if (appId.empty() || appId == "0") return false;
    const std::string oldPath = OFSettings::instance()->savePathForFile("rivor_offline");
    if (!NSFileManager::defaultManager()->fileExistsAtPath(oldPath)) return true;
    // Never copy a file into itself: compare with the file that is open,
    // which stays the old one until the next start even when the id is known.
    sqlite3* open = OFOfflineStore::generalConnection();
    const char* openName = open ? sqlite3_db_filename(open, "main") : nullptr;
    if (!openName || !*openName) return false;
    struct stat oldStat {}, openStat {};
    if (::stat(oldPath.c_str(), &oldStat) != 0 || ::stat(openName, &openStat) != 0) return false;
    if (oldStat.st_dev == openStat.st_dev && oldStat.st_ino == openStat.st_ino) return false;
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(oldPath.c_str(), &old, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(old);
        return true;
    }
    sqlite3_busy_timeout(old, OFSqlQuery::kBusyTimeoutMs);
    struct Score {
        std::string leaderboardId, userId, displayText, customData;
        int64_t score;
        Ref<NSData> blob;
    };
    struct Progress {
        std::string achievementId, userId;
        double percent;
        long long settledAt = 0;  // when the server took it; 0 while pending
    };
    std::vector<Score> scores;
    std::vector<Progress> progress;
    {
        std::lock_guard<std::recursive_mutex> hold(OFOfflineStore::lock());
        NSArray* boards = OFLeaderboardService::getLeaderboardsLocal();
        NSArray* achievements = OFAchievementService::getAchievementsLocal();
        try {
            Ref<OFSqlQuery> q = Ref<OFSqlQuery>::adopt(NSMake<OFSqlQuery>([&](OFSqlQuery* o) {
                return o->initWithDb(old,
                                     "SELECT * FROM high_scores WHERE leaderboard_id = :leaderboardId AND "
                                     "server_sync_at IS NULL",
                                     false);
            }));
            for (unsigned i = 0; boards && q->compiledStatement() && i < boards->count(); ++i) {
                auto* board = static_cast<OFLeaderboard*>(boards->objectAtIndex(i));
                q->bind("leaderboardId", board->leaderboardId());
                for (bool row = q->execute(); row; row = q->execute()) {
                    // A score the new file holds settled is one the server
                    // reported holding (its bootstrap came first): moving
                    // it would make it pending, and send it a second time.
                    if (OFHighScoreService::isHighScoreSettled(q->int64Value("score"), board->leaderboardId(),
                                                               q->stringValue("user_id")))
                        continue;
                    scores.push_back({board->leaderboardId(), q->stringValue("user_id"), q->stringValue("display_text"),
                                      q->stringValue("custom_data"), q->int64Value("score"), q->dataValue("blob")});
                }
                q->reset();
            }
            Ref<OFSqlQuery> a = Ref<OFSqlQuery>::adopt(NSMake<OFSqlQuery>([&](OFSqlQuery* o) {
                return o->initWithDb(old,
                                     "SELECT * FROM unlocked_achievements WHERE achievement_definition_id = "
                                     ":definitionId",
                                     false);
            }));
            // Settled unlocks move too, still settled: the first start writes
            // the game's unlocks into the older file after its bootstrap has
            // named the game, and the server sends no unlocks back to
            // restore them, so they would be lost to the player's own list.
            for (unsigned i = 0; achievements && a->compiledStatement() && i < achievements->count(); ++i) {
                auto* achievement = static_cast<OFAchievement*>(achievements->objectAtIndex(i));
                a->bind("definitionId", achievement->resourceId());
                for (bool row = a->execute(); row; row = a->execute())
                    progress.push_back({achievement->resourceId(), a->stringValue("user_id"),
                                        a->doubleValue("percent_complete"), a->int64Value("server_sync_at")});
                a->reset();
            }
        } catch (const std::exception& e) {
            if (!OFOfflineStore::isSqlError(e)) {
                sqlite3_close(old);
                throw;
            }
            OFOfflineStore::reportFailure("migrateOfflineData", e);
        }
    }
    sqlite3_close(old);
    for (const Score& s : scores)
        OFHighScoreService::localSetHighScore(s.score, s.leaderboardId, s.userId, s.displayText, s.customData,
                                              s.blob.get(), nullptr, false, nullptr, true);
    for (const Progress& p : progress) {
        if (!p.settledAt) {
            OFAchievementService::localUpdateAchievement(p.achievementId, p.userId, p.percent);
        } else if (OFAchievementService::getPercentComplete(p.achievementId, p.userId) < p.percent) {
            OFAchievement* definition = OFAchievementService::getAchievement(p.achievementId);
            OFAchievementService::synchUnlockedAchievement(
                p.achievementId, p.userId, NSFormat("%d", definition ? static_cast<int>(definition->gamerscore) : 0),
                NSDate::dateWithTimeIntervalSince1970(static_cast<double>(p.settledAt)), p.percent);
        }
    }
    return true;
}

void OFOfflineService::sendPendingData(const std::string& userId) {
    OFAchievementService::sendPendingAchievements(userId, true, nullptr, nullptr);
    OFHighScoreService::sendPendingHighScores(userId, true, nullptr, nullptr);
}
