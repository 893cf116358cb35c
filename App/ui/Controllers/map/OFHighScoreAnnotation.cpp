/*
 * Builds a map pin from a score: its place, its badge and its callout texts. The pin's kind and
 * badge colour are settled once in initWithHighScore; setScore later swaps the score, the badge's
 * rank and the place, but not the kind. The player's location is asked for again each time a title
 * is built, so the distance follows the player.
 */
#include "OFHighScoreAnnotation.h"

#include <cstdio>

#include "CoreLocation/CLLocation.h"
#include "OFUser.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFHighScoreAnnotation, NSObject)

OFHighScoreAnnotation::~OFHighScoreAnnotation() {
    // The badge may still sit in a view that holds it, so it is taken out there before the pin
    // goes.
    if (rankBadge_) rankBadge_->removeFromSuperview();
}

bool OFHighScoreAnnotation::initWithHighScore(OFHighScore* score, OFLeaderboard_Sync* leaderboardInfo) {
    if (!NSObject::init()) return false;
    highScore_ = score;
    leaderboardInfo_ = leaderboardInfo;
    OFUser* local = VuzoVedev::localUser();
    // Players are matched by resource id. With nobody logged in, a score that has a user counts as
    // another's; a missing score or one without a user makes the player's pin.
    const bool others = score && score->user && !(local && score->user->resourceId() == local->resourceId());
    playersPin_ = !others;
    if (others) {
        rankBadge_ = OFBadgeView::greenBadge();
        coordinate_ = {score->latitude, score->longitude};
        hasCoordinate_ = true;
    } else {
        rankBadge_ = OFBadgeView::redBadge();
        // The score's own coordinates are not used here; only setScore can apply them to the
        // player's pin.
        placeAtPlayer();
    }
    // Over the picture's top right corner.
    rankBadge_->setCenter(CGPointMake(15, -15));
    showRankOnBadge(score ? score->rank : 0);
    return true;
}

void OFHighScoreAnnotation::placeAtPlayer() {
    CLLocation* player = VuzoVedev::getUserLocation();
    hasCoordinate_ = player != nullptr;
    coordinate_ = player ? player->coordinate() : CLLocationCoordinate2D{};
}

void OFHighScoreAnnotation::showRankOnBadge(int rank) {
    if (!rankBadge_) return;
    if (rank >= 1 && rank <= 9)
        rankBadge_->setValue(rank);
    else
        rankBadge_->setValueText("-");
}

// Meant for the player's pin: the place is first reset to the player's location, whatever pin this
// is.
void OFHighScoreAnnotation::setScore(OFHighScore* score, bool useLocation) {
    highScore_ = score;
    showRankOnBadge(score ? score->rank : 0);
    placeAtPlayer();
    if (useLocation && score) {
        // Zero means not given, axis by axis: a score at (0, 30) keeps the player's latitude and
        // takes longitude 30, and does not by itself give the pin a place.
        if (score->latitude != 0) coordinate_.latitude = score->latitude;
        if (score->longitude != 0) coordinate_.longitude = score->longitude;
        // A score placed on both axes places the pin even without the player's location.
        if (score->latitude != 0 && score->longitude != 0) hasCoordinate_ = true;
    }
}

std::string OFHighScoreAnnotation::title() const {
    if (!highScore_) return VuzoVedev::lastLoggedInUserName();
    const std::string name = highScore_->user ? highScore_->user->name() : std::string();
    // Without the player's location there is nothing to measure from.
    CLLocation* player = VuzoVedev::getUserLocation();
    if (!player) return name;
    const double metres = CLLocation::distanceBetween(player->coordinate(), {highScore_->latitude, highScore_->longitude});
    const bool miles = VuzoVedev::userDistanceUnit() == 2;
    char distance[64];
    // For 2500 metres this gives " [2.5 kms]", or " [1.6 miles]" when the unit is 2.
    std::snprintf(distance, sizeof distance, " [%.1f %s]", miles ? metres * kMilesPerMetre : metres / 1000,
                  miles ? "miles" : "kms");
    return name + distance;
}

std::string OFHighScoreAnnotation::subtitle() const {
    if (!highScore_ || highScore_->rank < 1) return "No Score";
    return "Rank in area " + std::to_string(highScore_->rank) + ". " + highScore_->displayText();
}

// setRank alone leaves the badge unchanged until this is called; rank_ is separate from the
// score's own rank, which the subtitle shows.
void OFHighScoreAnnotation::updateRankBadge() {
    if (rankBadge_) rankBadge_->setValue(rank_);
}

int OFHighScoreAnnotation::compareScores(const OFHighScoreAnnotation* other) const {
    // A missing score counts as 0. With 500 here against 300 there, the result is -1 on a
    // descending board and 1 otherwise.
    const int64_t mine = highScore_ ? highScore_->score : 0;
    const int64_t theirs = other && other->highScore_ ? other->highScore_->score : 0;
    if (mine == theirs) return 0;
    const bool descending = leaderboardInfo_ && leaderboardInfo_->descendingSortOrder;
    if (mine > theirs) return descending ? -1 : 1;
    return descending ? 1 : -1;
}
