#pragma once
// The game's leaderboards, and their definitions in the offline store.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>
#include <vector>

#include "OFService.h"

class NSArray;
class NSMutableArray;
class OFInvocation;
class OFLeaderboard;
class OFLeaderboard_Sync;

class OFLeaderboardService : public OFService {
    NS_CLASS(OFLeaderboardService, OFService)
    OF_SERVICE(OFLeaderboardService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // Online: the application's leaderboards ("@me" for an empty id, the
    // game's own) from the server, with the compared player's scores when a
    // user is given. Offline: the offline store's list.
    static void getLeaderboardsForApplication(const std::string& applicationId, const std::string& comparedToUserId,
                                              OFInvocation* onSuccess, OFInvocation* onFailure);

    // --- the offline store's side ---------------------------------------------
    // Tables, versions and statements; dropTables starts them empty.
    static void setupOfflineSupport(bool dropTables);
    // Definitions and aggregations in one transaction on the calling thread's
    // connection; with setSynchTime the present time marks them and the
    // player's server scores on them are recorded. False when it failed
    // (nothing of it is kept).
    static bool synchLeaderboardsList(NSArray* leaderboards, NSArray* aggregations, const std::string& userId,
                                      bool setSynchTime);
    // The earlier of the player's newest settled score and the newest synced
    // definition, as SQLite datetime text and as seconds.
    static std::string getLastSyncDateForUserId(const std::string& userId);
    static std::string getLastSyncDateUnixForUserId(const std::string& userId);
    // Active, visible and current for the running version, with the local
    // player's best (autoreleased OFLeaderboard objects).
    static NSArray* getLeaderboardsLocal();
    static void getLeaderboardsLocalInvocation(OFInvocation* onSuccess, OFInvocation* onFailure);
    static bool hasLeaderboards();
    static OFLeaderboard* getLeaderboard(const std::string& leaderboardId);
    static OFLeaderboard_Sync* getLeaderboardDetails(const std::string& leaderboardId);
    // The active aggregates the leaderboard feeds, in row order.
    static NSArray* getAggregateParents(const std::string& leaderboardId);
};
