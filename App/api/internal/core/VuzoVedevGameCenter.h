#pragma once
// The bridge to Game Center: the id mapping of "OFGameCenter.plist" and the
// merge of Game Center scores into the network's score pages. Game Center
// does not exist on this platform (GKLocalPlayer reports it unavailable),
// so the client never counts it as in use, whatever the game's setting;
// the merge is still the client's own logic and works on any scores given.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class NSDictionary;
class OFPaginatedSeries;

class VuzoVedevGameCenter : public NSObject {
    NS_CLASS(VuzoVedevGameCenter, NSObject)

    // The system offers Game Center and the game's setting asks for it.
    static bool isUsingGameCenter();
    static bool isLoggedIntoGameCenter();

    // The mapping file's root dictionary (the bundle's, unless a test set one).
    static NSDictionary* mappings();
    static void setMappings(NSDictionary* mappings);
    // "" when the id is not mapped (it is then not mirrored).
    static std::string getGameCenterAchievementId(const std::string& achievementId);
    static std::string getGameCenterLeaderboardCategory(const std::string& leaderboardId);

    // Merges Game Center scores (GKScore) into a page of network scores
    // (OFHighScore, best first; nullptr for none): a Game Center score with
    // the same date and value as a network score is that score and is
    // dropped; the rest are ordered and merged with ties to the network;
    // ranks are the merged positions from 1. Answers a new page.
    static OFPaginatedSeries* combineGameCenterScores(NSArray* gameCenterScores, OFPaginatedSeries* page,
                                                      bool descending);
};
