#pragma once
// A leaderboard as the game's screens show it ("leaderboard"), with the
// signed-in player's score and, for a comparison, another player's.
#include <string>

#include "Foundation/Ref.h"
#include "OFHighScore.h"
#include "OFResource.h"

class NSArray;
class NSObject;
class OFHighScore;
class OFLeaderboard;
class OFRequestHandle;
class OFSqlQuery;

// The game's listener for leaderboard downloads; one for the process.
class OFLeaderboardDelegate {
public:
    virtual ~OFLeaderboardDelegate() = default;
    virtual void didDownloadHighScores(NSArray*, OFLeaderboard*) {}
    virtual void didFailDownloadHighScoresOFLeaderboard(OFLeaderboard*) {}
};

class OFLeaderboard : public OFResource {
    NS_CLASS(OFLeaderboard, OFResource)

    static std::string getResourceName() { return "leaderboard"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_leaderboard_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    bool initWithLocalSQL(OFSqlQuery* row, OFHighScore* localUserScore, OFHighScore* comparedUserScore);

    const std::string& leaderboardId() const { return resourceId(); }
    std::string name;
    Ref<OFHighScore> currentUserScore, comparedUserScore;
    bool descendingScoreOrder = false;
    int filter = 0;
    bool isComparison() const { return static_cast<bool>(comparedUserScore); }

    // --- the game's side: clearing the delegate cancels the class's requests.
    static void setDelegate(OFLeaderboardDelegate* delegate);
    static OFLeaderboardDelegate* delegate();
    // From the offline store; nullptr for an unknown id.
    static OFLeaderboard* leaderboard(const std::string& leaderboardId);
    static NSArray* leaderboards();
    // Submits the score's value, text and custom data here, with no outcome.
    void submitScore(OFHighScore* score);
    // The local player's stored best here, or nullptr.
    OFHighScore* highScoreForCurrentUser();
    NSArray* locallySubmittedScores();
    // The first page of 25, friends only when the filter is 1.
    OFRequestHandle* downloadHighScoresWithFilter(int filter);

    void _downloadHighScoresSuccess(NSObject* page);
    void _downloadHighScoresFailure();

    void setName(const std::string& v) { name = v; }
    void setDescendingSortOrder(const std::string& v) { descendingScoreOrder = boolFromString(v); }
    void setCurrentUserScore(OFHighScore* s);
    void setComparedUserScore(OFHighScore* s);
};
