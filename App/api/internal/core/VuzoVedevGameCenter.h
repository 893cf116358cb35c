#pragma once
// The bridge to Game Center: the id mapping of "OFGameCenter.plist", the
// one bridge object that signs the player in and holds the friend list and
// the Game Center scores last loaded, the reports of scores and
// achievements, and the merge of Game Center scores into the network's
// score pages. Game Center is in use only when the system offers it and
// the game's setting asks for it; on this platform the system never offers
// it unless a test makes GameKit's stand-in available.
#include <functional>
#include <map>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameKit/GKLeaderboard.h"

class NSDictionary;
class OFPaginatedSeries;

inline constexpr const char* OFNSNotificationGameCenterFriendsLoaded = "OFNSNotificationGameCenterFriendsLoaded";
inline constexpr const char* OFNSNotificationGameCenterScoresLoaded = "OFNSNotificationGameCenterScoresLoaded";

class VuzoVedevGameCenter : public NSObject {
    NS_CLASS(VuzoVedevGameCenter, NSObject)

    // The client's flag: the system offers Game Center and the game's setting asks for it.
    static bool isUsingGameCenter();
    static bool isLoggedIntoGameCenter();

    // The bridge object: made (and the player asked to sign in) by start,
    // released by releaseShared; nullptr in between.
    static VuzoVedevGameCenter* shared();
    static void start();
    static void releaseShared();

    // The mapping file's root dictionary (the bundle's, unless a test set one).
    static NSDictionary* mappings();
    static void setMappings(NSDictionary* mappings);
    // "" when the id is not mapped (it is then not mirrored).
    static std::string getGameCenterAchievementId(const std::string& achievementId);
    static std::string getGameCenterLeaderboardCategory(const std::string& leaderboardId);

    // Reports; the handler receives "" or the error. A score's report
    // answers the score's Game Center date (seconds since 1970).
    static double submitScoreToGameCenter(int64_t score, const std::string& category,
                                          std::function<void(const std::string& error)> handler);
    static void submitAchievementToGameCenter(const std::string& identifier, double percentComplete,
                                              std::function<void(const std::string& error)> handler);

    // Starts the three time scopes' queries (all time, week, today) of a
    // mapped leaderboard; each posts OFNSNotificationGameCenterScoresLoaded.
    static void loadGameCenterScores(const std::string& leaderboardId);
    static NSArray* getGameCenterScores(int timeScope);
    static bool isGameCenterScoreLoadedForLeaderboardId(const std::string& leaderboardId, int timeScope);
    // The friends' Game Center ids; logs when asked before they arrived.
    static NSArray* getGameCenterFriends();

    // Merges Game Center scores (GKScore) into a page of network scores
    // (OFHighScore, best first; nullptr for none): a Game Center score with
    // the same date and value as a network score is that score and is
    // dropped; the rest are ordered and merged with ties to the network;
    // ranks are the merged positions from 1. Answers a new page.
    static OFPaginatedSeries* combineGameCenterScores(NSArray* gameCenterScores, OFPaginatedSeries* page,
                                                      bool descending);
    // The same with the loaded scores of a time scope, in the order of the
    // current leaderboard.
    static OFPaginatedSeries* _combineGameCenterScope(int timeScope, OFPaginatedSeries* page);
    // The score screen's sections: the global page merged with Game Center
    // ("Everyone"), the friends' page as "Friends" at index 1, every
    // section cut to 25 scores.
    static OFPaginatedSeries* combinedGameCenterForLeaderboardId(const std::string& leaderboardId, int timeScope,
                                                                 OFPaginatedSeries* globals, OFPaginatedSeries* friends);

    // Every answer of the sign-in.
    void gameCenterLogin();
    const std::string& currentCategory() const { return mCurrentCategory; }
    const std::string& currentLeaderboardId() const { return mCurrentLeaderboardId; }
    bool friendsValid() const { return mFriendsValid; }

private:
    void loadAllScoresForOFLeaderboardId(const std::string& leaderboardId);
    void loadScores(const std::string& category, int timeScope);

    Ref<NSArray> mFriends;
    std::map<int, Ref<GKLeaderboard>> mLeaderboardsPerTimeScope;
    std::string mCurrentCategory, mCurrentLeaderboardId;
    bool mFriendsValid = false;
};
