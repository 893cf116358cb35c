/*
 * Holds one leaderboard's name, sort order and up to two scores. The setters taking text or a
 * score are the targets of the field map, while initWithLocalSQL fills the same members from a
 * query row.
 */
#pragma once
// A leaderboard as the game's screens show it ("leaderboard"), with the
// signed-in player's score and, for a comparison, another player's.
#include <string>

#include "Foundation/Ref.h"
#include "OFHighScore.h"
#include "OFResource.h"

class OFHighScore;
class OFSqlQuery;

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
    // Ref members hold the scores for as long as the leaderboard refers to them; either may be
    // empty.
    Ref<OFHighScore> currentUserScore, comparedUserScore;
    bool descendingScoreOrder = false;
    int filter = 0;
    // Derived from the second score rather than stored, so the two cannot disagree.
    bool isComparison() const { return static_cast<bool>(comparedUserScore); }

    void setName(const std::string& v) { name = v; }
    void setDescendingSortOrder(const std::string& v) { descendingScoreOrder = boolFromString(v); }
    void setCurrentUserScore(OFHighScore* s);
    void setComparedUserScore(OFHighScore* s);
};
