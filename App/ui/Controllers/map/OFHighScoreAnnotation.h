#pragma once
// One pin of the high-score map: a score at its place, or the player's own
// pin at the player's location. Its callout reads the player's name with the
// distance from the player, and the rank in the area with the score's text;
// its badge shows ranks 1 to 9, "-" for the rest, green for others and red
// for the player.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "MapKit/MKAnnotation.h"
#include "OFBadgeView.h"
#include "OFHighScore.h"
#include "OFLeaderboard_Sync.h"

class OFHighScoreAnnotation : public NSObject, public MKAnnotation {
    NS_CLASS(OFHighScoreAnnotation, NSObject)

    static constexpr double kMilesPerMetre = 0.000621371;

    ~OFHighScoreAnnotation() override;

    // nullptr score: the player's pin before a score arrives.
    bool initWithHighScore(OFHighScore* score, OFLeaderboard_Sync* leaderboardInfo);
    // The player's pin takes its score: at the player's location, or at the
    // score's own place (each of its non-zero coordinates) when useLocation.
    void setScore(OFHighScore* score, bool useLocation);

    OFHighScore* highScore() const { return highScore_.get(); }
    int rank() const { return rank_; }
    void setRank(int rank) { rank_ = rank; }
    OFBadgeView* rankBadge() const { return rankBadge_.get(); }
    OFLeaderboard_Sync* leaderboardInfo() const { return leaderboardInfo_.get(); }
    // Whether the pin has a place: the player's pin has none while the
    // player's location is unknown and its score gives none.
    bool hasCoordinate() const { return hasCoordinate_; }
    bool isPlayersPin() const { return playersPin_; }

    CLLocationCoordinate2D coordinate() const override { return coordinate_; }
    std::string title() const override;
    std::string subtitle() const override;
    // Copies `rank` to the badge.
    void updateRankBadge();
    // Better scores first: -1 when this pin's score is better, 1 when worse, 0 when equal.
    int compareScores(const OFHighScoreAnnotation* other) const;

private:
    void showRankOnBadge(int rank);
    void placeAtPlayer();

    Ref<OFHighScore> highScore_;
    Ref<OFBadgeView> rankBadge_;
    Ref<OFLeaderboard_Sync> leaderboardInfo_;
    CLLocationCoordinate2D coordinate_;
    int rank_ = 0;
    bool hasCoordinate_ = false;
    bool playersPin_ = false;
};
