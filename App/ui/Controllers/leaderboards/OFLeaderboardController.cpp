/*
 * Lists leaderboards and opens the scores of the one tapped. Each request for the list reads the
 * compared player afresh from the framed navigation controller and passes that player's id along
 * with the game's. The game, if one was set, also names the empty-list message and is handed on to
 * the scores screen.
 */
#include "OFLeaderboardController.h"

#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScoreController.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardService.h"
#include "OFUser.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFLeaderboardController, OFTableSequenceControllerHelper,
    cls.method("setGameProfileInfo:", &OFLeaderboardController::setGameProfileInfo);
    cls.method("profileUsersChanged:comparedToUser:", &OFLeaderboardController::profileUsersChanged);
)

// Titled from the start: the dashboard's presentation decides by the title
// whether the list may be pushed on "This Game", before its view loads.
bool OFLeaderboardController::init() {
    if (!OFTableSequenceControllerHelper::init()) return false;
    setTitle("Leaderboards");
    return true;
}

OFLeaderboardController::~OFLeaderboardController() = default;

void OFLeaderboardController::setGameProfileInfo(OFGameProfilePageInfo* info) { mGameProfileInfo = info; }

void OFLeaderboardController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFLeaderboard::staticClass()] = "Leaderboard";
}

NSObject* OFLeaderboardController::getService() { return OFLeaderboardService::sharedInstance(); }

// The compared player is looked up here rather than stored, so a change in the navigation
// controller takes effect with the next request.
void OFLeaderboardController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFUser* compared = nav ? nav->comparisonUser() : nullptr;
    // Only gaining or losing a compared player rebuilds the map; going from one compared player to
    // another keeps it and just sends the new id.
    if ((compared != nullptr) != mIsComparison) {
        mIsComparison = compared != nullptr;
        // Cleared first, so that no entry of the previous mode survives the refill.
        resourceControllerMap().clear();
        populateResourceControllerMap(resourceControllerMap());
    }
    // Without a game given, the list is the running game's own ("@me").
    OFLeaderboardService::getLeaderboardsForApplication(mGameProfileInfo ? mGameProfileInfo->resourceId() : std::string(),
                                                        compared ? compared->resourceId() : std::string(), success,
                                                        failure);
}

std::string OFLeaderboardController::getNoDataFoundMessage() {
    return "There are no leaderboards for " +
           (mGameProfileInfo ? mGameProfileInfo->name() : VuzoVedev::applicationDisplayName());
}

void OFLeaderboardController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* leaderboard = dynamic_cast<OFLeaderboard*>(resource);
    if (!leaderboard) return;
    auto* scores = dynamic_cast<OFHighScoreController*>(OFControllerLoaderObjC::loader()->load("HighScore"));
    // Without a loaded scores screen or a navigation controller to push it on, the tap does
    // nothing.
    if (!scores || !navigationController()) return;
    // The leaderboard and the game are set before the push, so the screen already has them when it
    // is shown.
    scores->setLeaderboard(leaderboard);
    scores->setGameProfileInfo(mGameProfileInfo);
    navigationController()->pushViewController(scores, true);
}

// Both users are ignored, because the request takes the compared player from the navigation
// controller.
void OFLeaderboardController::profileUsersChanged(NSObject*, NSObject*) { reloadDataFromServer(); }
