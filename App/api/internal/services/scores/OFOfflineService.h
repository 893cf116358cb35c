#pragma once
// The offline store's service: it opens the client's offline database at
// start, brings every table to its current version, applies the bundle's
// offline configuration once per modification time, stores the offline part
// of each bootstrap reply, moves data out of the older file once, and sends
// pending data after login.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFOffline;
class OFQueryStringWriter;
class OFUser;

class OFOfflineService : public OFService {
    NS_CLASS(OFOfflineService, OFService)
    OF_SERVICE(OFOfflineService)

    bool init() override;
    ~OFOfflineService() override;
    void populateKnownResourceMap(OFResourceMap& map) override;

    // 0 when the table has no row.
    static int getTableVersion(const std::string& table);
    static bool setTableVersion(const std::string& table, int version);
    // The bundle version as "%04i.%02i.%02i" of its first three parts.
    static std::string getFormattedAppVersion();
    static std::string formatAppVersion(const std::string& bundleVersion);

    // Adds "achievements_sync_date" and "leaderboards_sync_date".
    static void getBootstrapCallParams(OFQueryStringWriter* params, const std::string& userId);
    // The offline part of a successful bootstrap reply, for the reply's user.
    // False when it could not be stored (what was stored stays).
    static bool syncOfflineData(OFOffline* offline, OFUser* user);
    // Reads and stores an offline configuration document (what the bundle's
    // file holds); false when it held nothing the store could take.
    static bool applyOfflineConfig(const std::string& xml);
    // The move of pending rows out of the older file "rivor_offline" into
    // the game's own; false when it cannot run yet (the game's id unknown, or
    // the older file is the one open), true when it is done with.
    static bool migrateOfflineData();
    // The move, once per installation: at the first start or bootstrap
    // where it can run.
    static void moveOlderFileOnce();
    // Tables and statements on the open database; false when it failed.
    static bool setupOfflineSupport();

    // After each login: pending achievements, then pending scores.
    void sendPendingData(const std::string& userId);

    // The bundle resource and the user defaults it is tracked by.
    static constexpr const char* kConfigResource = "vuzovedev_offline_config";
    static constexpr const char* kConfigDateKey = "offline_config_file_date";
    static constexpr const char* kMigratedKey = "OFIsDdMigrated";
};
