#pragma once
// Scores for Game Center alone (a player who has not approved the network,
// or a score that does not beat the stored one): each entry whose
// leaderboard has a Game Center category is reported; errors are logged.
#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"

class OFSubmitHighScoreToGameCenterOnly : public NSObject {
    NS_CLASS(OFSubmitHighScoreToGameCenterOnly, NSObject)

    // An array of OFHighScoreBatchEntry.
    void submitToGameCenterOnlyWithScores(NSArray* scores);
};
