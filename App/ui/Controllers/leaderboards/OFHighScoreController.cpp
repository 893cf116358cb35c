/*
 * Shows one leaderboard's scores in tabs by time span. Online, a load sends two page requests,
 * friends and everyone, and also waits for the Game Center scores; checkLoadFinished runs after
 * each arrival and hands the combined page to the table once all are in. Each load has a number
 * that its reply object carries, so late answers to an older load are dropped. A scope picked
 * during a load is remembered and asked for when that load ends. Offline, a single call reads the
 * local scores instead. The leaderboard must be set before loading, by setLeaderboard or
 * customLoader.
 */
#include "OFHighScoreController.h"

#include <optional>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFBragDelegate.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScore.h"
#include "OFHighScoreReply.h"
#include "OFHighScoreService.h"
#include "OFImageLoader.h"
#include "OFLocation.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardService.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFProfileController.h"
#include "OFTabBar.h"
#include "OFTabbedPageHeaderController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"
#include "VuzoVedevGameCenter.h"

NS_IMPLEMENT_CLASS(OFHighScoreController, OFTableSequenceControllerHelper,
    cls.method("setLeaderboard:", &OFHighScoreController::setLeaderboard);
    cls.method("setGameProfileInfo:", &OFHighScoreController::setGameProfileInfo);
    cls.method("setComparisonUser:", &OFHighScoreController::setComparisonUser);
    cls.method("customLoader:", &OFHighScoreController::customLoader);
    cls.method("setTimeScopingAll", &OFHighScoreController::setTimeScopingAll);
    cls.method("setTimeScopingDay", &OFHighScoreController::setTimeScopingDay);
    cls.method("setTimeScopingWeek", &OFHighScoreController::setTimeScopingWeek);
    cls.method("nullyMethod", &OFHighScoreController::nullyMethod);
    cls.method("gameCenterScoresLoaded:", &OFHighScoreController::gameCenterScoresLoaded);
    cls.method("clickedMap", &OFHighScoreController::clickedMap);
    cls.method("_userLocationChanged:", &OFHighScoreController::_userLocationChanged);
)

namespace {
constexpr const char* kMyScore = "My Score";
constexpr int kPageSize = 25;
}  // namespace

std::size_t OFHighScoreController::maxBlobSize() { return OFHighScoreService::kMaxBlobSize; }

OFHighScoreController::~OFHighScoreController() {
    // Both observers go and the reply is detached, so neither a notification nor a late answer
    // reaches a controller that is gone.
    if (mObservingGameCenter) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (mReply) mReply->detach();
}

void OFHighScoreController::setLeaderboard(OFLeaderboard* leaderboard) { mLeaderboard = leaderboard; }
void OFHighScoreController::setGameProfileInfo(OFGameProfilePageInfo* info) { mGameProfileInfo = info; }
void OFHighScoreController::setComparisonUser(OFUser* user) { mComparisonUser = user; }

OFHighScoreReply* OFHighScoreController::reply() {
    // Shares the current load's reply, or makes one with its number when there is none, as before
    // the first load or after cancelPendingReplies.
    if (!mReply) mReply = OFHighScoreReply::replyTo(this, mLoad);
    return mReply;
}

void OFHighScoreController::customLoader(NSObject* object) {
    auto* params = dynamic_cast<NSDictionary*>(object);
    if (!params) return;
    if (auto* id = dynamic_cast<NSString*>(params->objectForKey("leaderboard_id")))
        mLeaderboard = OFLeaderboardService::getLeaderboard(id->string());
    if (auto* user = dynamic_cast<NSString*>(params->objectForKey("comparison_user_id")))
        mComparisonUserId = user->string();
    // A user already set wins over the id. Otherwise only the id is known, and
    // getComparingUserSuccess loads the list again once the user arrives.
    if (!mComparisonUser && !mComparisonUserId.empty())
        OFUserService::getUser(mComparisonUserId,
                               OFInvocation::invocationForTarget(reply(), sel("getComparingUserSuccess:")),
                               OFInvocation::invocationForTarget(reply(), sel("getComparingUserFailure")));
}

// --- appearance ---------------------------------------------------------------------------

void OFHighScoreController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    mTimeScope = kAllTime;
    // One flag stands for both observers. viewDidUnload removes them and clears it, so a view
    // loaded again registers once more and not twice.
    if (!mObservingGameCenter) {
        NSNotificationCenter::defaultCenter()->addObserver(this, sel("gameCenterScoresLoaded:"),
                                                           OFNSNotificationGameCenterScoresLoaded, nullptr);
        // A position that comes after the board opened brings the map button.
        NSNotificationCenter::defaultCenter()->addObserver(this, sel("_userLocationChanged:"),
                                                           OFNSNotificationUserLocationChanged, nullptr);
        mObservingGameCenter = true;
    }
}

void OFHighScoreController::viewDidUnload() {
    if (mObservingGameCenter) NSNotificationCenter::defaultCenter()->removeObserver(this);
    mObservingGameCenter = false;
    OFTableSequenceControllerHelper::viewDidUnload();
}

void OFHighScoreController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    const std::string name = mLeaderboard ? mLeaderboard->name : std::string();
    setTitle(name);
    // Asked for on every appearance, since checkLoadFinished holds the list back until these
    // scores are in for the chosen scope.
    if (mLeaderboard) VuzoVedevGameCenter::loadGameCenterScores(mLeaderboard->resourceId());
    updateMapButton();
    if (!VuzoVedev::isOnline()) {
        mNoDataFoundMessage = "All of your high scores for " + name + " will show up here. You have not posted any yet.";
    }
}

void OFHighScoreController::updateMapButton() {
    // The map needs the player's place, and the player's leave to use it.
    const bool offered = VuzoVedev::isOnline() && VuzoVedev::userDistanceUnit() != 1 && VuzoVedev::getUserLocation();
    UIBarButtonItem* shown = navigationItem()->rightBarButtonItem();
    // Leaves early when the button already matches, so repeated position changes do not rebuild
    // it. If no map is offered and the right button is some other one, that button stays.
    if (offered == (shown && shown->action() == sel("clickedMap"))) return;
    if (!offered) {
        navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    UIBarButtonItem* map = NSMakeAutoreleased<UIBarButtonItem>([this](UIBarButtonItem* item) {
        return item->initWithImage(OFImageLoader::loadImage("OFMapButton.png"), UIBarButtonItemStylePlain, this,
                                   sel("clickedMap"));
    });
    navigationItem()->setRightBarButtonItem(map);
}

void OFHighScoreController::_userLocationChanged(NSNotification*) { updateMapButton(); }

void OFHighScoreController::onTableHeaderCreated(UIViewController* controller) {
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(controller);
    if (!header) return;
    // Each tab names a method of this controller as text, so those names must stay the same as the
    // ones registered in NS_IMPLEMENT_CLASS above.
    header->setCallbackTarget(this);
    if (VuzoVedev::isOnline()) {
        if (!VuzoVedev::isInLandscapeMode() && header->tabBar()) {
            header->tabBar()->setTextAlignment(UITextAlignmentLeft);
            header->tabBar()->setLabelPadding(CGRectMake(28, 0, 0, 0));
        }
        header->addTab("All Time", "setTimeScopingAll");
        header->addTab("Today", "setTimeScopingDay");
        header->addTab("This week", "setTimeScopingWeek");
    } else {
        header->addTab("My Scores", "nullyMethod");
    }
}

// --- rows ---------------------------------------------------------------------------------

void OFHighScoreController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFHighScore::staticClass()] = "HighScore";
}

NSObject* OFHighScoreController::getService() { return OFHighScoreService::sharedInstance(); }

std::string OFHighScoreController::getTrailingCellControllerNameForSection(OFTableSectionDescription* section) {
    if (!section || section->title() != kMyScore || !section->page() || section->page()->count() == 0) return "";
    auto* mine = dynamic_cast<OFHighScore*>(section->page()->objectAtIndex(0));
    // A rank of -1 is an unranked score, which is not offered for sharing, so the section gets no
    // trailing row.
    return mine && mine->rank != -1 ? "ShareHighScore" : "";
}

void OFHighScoreController::onTrailingCellWasClickedForSection(OFTableSectionDescription* section) {
    if (!section || section->title() != kMyScore || !section->page() || section->page()->count() == 0) return;
    auto* score = dynamic_cast<OFHighScore*>(section->page()->objectAtIndex(0));
    if (!score) return;
    UIViewController* share = OFControllerLoaderObjC::loader()->load("SendSocialNotification");
    std::optional<std::string> text, message;
    if (auto* brag = dynamic_cast<OFBragDelegate*>(VuzoVedev::getBragDelegate()))
        brag->bragAboutHighScore(score, mLeaderboard, text, message);
    if (!text)
        text = "I scored " + score->displayText() + " on the " + (mLeaderboard ? mLeaderboard->name : std::string()) +
               " leaderboard in " + VuzoVedev::applicationDisplayName() + ".";
    if (!share || !navigationController()) return;
    if (share->respondsToSelector(sel("setPrepopulatedText:andOriginalMessage:")))
        share->performSelector(sel("setPrepopulatedText:andOriginalMessage:"), NSArg(*text),
                               NSArg(message.value_or(std::string())));
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    if (share->respondsToSelector(sel("setImageUrl:defaultImage:")))
        share->performSelector(sel("setImageUrl:defaultImage:"), NSArg(local ? local->iconUrl() : std::string()),
                               NSArg(std::string()));
    navigationController()->pushViewController(share, true);
}

void OFHighScoreController::onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) {
    auto* score = dynamic_cast<OFHighScore*>(resource);
    if (!score || !VuzoVedev::isOnline()) return;
    // No user means no profile to open: the row is deselected so that it does not stay
    // highlighted.
    if (!score->user) {
        tableView()->deselectRowAtIndexPath(indexPathInTable, false);
        return;
    }
    OFProfileController::showProfileForUser(score->user.get());
}

// --- banner -------------------------------------------------------------------------------

OFResource* OFHighScoreController::getBannerResource() { return mComparisonUser.get(); }

void OFHighScoreController::onBannerClicked() {
    if (mComparisonUser) OFProfileController::showProfileForUser(mComparisonUser.get());
}

OFUser* OFHighScoreController::getPageComparisonUser() {
    // Only a framed navigation controller carries a comparison user; on another kind of stack, or
    // on none, the result is nullptr.
    auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController());
    return nav ? nav->comparisonUser() : nullptr;
}

void OFHighScoreController::refreshBanner() {
    if (auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController())) nav->refreshBanner();
}

// --- loading ------------------------------------------------------------------------------

void OFHighScoreController::setTimeScope(unsigned scope) {
    mNoDataFoundMessage =
        "No one has posted high scores for " + (mLeaderboard ? mLeaderboard->name : std::string()) + " yet.";
    showLoadingScreen();
    // The scope is stored before loading because sendPageRequests reads it. During a load under
    // way the new scope still replaces the old one here, and the pages on their way are dropped
    // once that load ends.
    mTimeScope = scope;
    doIndexActionOnSuccessInvocation(onSuccessInvocation(), onFailureInvocation());
}

void OFHighScoreController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    // Without a leaderboard there is nothing to ask for: the empty view explains it, and the
    // failure invocation tells the caller.
    if (!mLeaderboard) {
        _displayEmptyDataSetView(getNoDataFoundViewController(),
                                 "This leaderboard does not exist for your game's version!  Please update your version "
                                 "of the game and try again.");
        if (failure) failure->invoke();
        return;
    }
    // The local scores answer the caller's own invocations. Online there are two answers to join,
    // so they come back through the reply instead and the result goes to _onDataLoadedWrapper.
    if (!VuzoVedev::isOnline()) {
        OFHighScoreService::getHighScoresLocal(mLeaderboard->resourceId(), success, failure);
        return;
    }
    if (!mComparisonUser) {
        mComparisonUser = getPageComparisonUser();
        if (mComparisonUser) {
            mComparisonUserId = mComparisonUser->resourceId();
            refreshBanner();
        }
    }
    // The load under way ends first; then the scope picked meanwhile is asked for.
    if (mLoadingInProcess) {
        mReloadWanted = true;
        return;
    }
    sendPageRequests();
}

void OFHighScoreController::sendPageRequests() {
    mReloadWanted = false;
    // Null stands for an answer not yet in. Clearing both keeps checkLoadFinished from joining a
    // new page with one of the previous load.
    mFriendResources = nullptr;
    mGlobalResources = nullptr;
    // A new load: whatever the previous one still answers goes nowhere.
    if (mReply) mReply->detach();
    // Each load gets the next number and its reply carries it. If load 3 is replaced by load 4, an
    // answer tagged 3 fails the check against mLoad and is ignored.
    mReply = OFHighScoreReply::replyTo(this, ++mLoad);
    // Set before the requests go out: the answer handlers ignore anything that comes while this is
    // false.
    mLoadingInProcess = true;
    const std::string id = mLeaderboard->resourceId();
    const int interval = intervalForTimeScope(mTimeScope);
    OFInvocation* failed = OFInvocation::invocationForTarget(mReply, sel("onLoadFailed"));
    // The same first page of 25 is asked for twice: the first true here limits it to friends, the
    // false in its place below takes everyone.
    OFHighScoreService::getPage(1, kPageSize, id, mComparisonUserId, true, false, interval,
                                OFInvocation::invocationForTarget(mReply, sel("onFriendsLoadSuccess:")), failed);
    OFHighScoreService::getPage(1, kPageSize, id, mComparisonUserId, false, false, interval,
                                OFInvocation::invocationForTarget(mReply, sel("onGlobalLoadSuccess:")),
                                OFInvocation::invocationForTarget(mReply, sel("onLoadFailed")));
}

void OFHighScoreController::onFriendsLoadSuccess(OFPaginatedSeries* series, unsigned load) {
    if (load != mLoad || !mLoadingInProcess) return;
    // A sectioned friends' page carries its scores in its last section, as the
    // score enumerator reads it: the sections themselves are no rows.
    if (series && series->count() > 0 && dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(0))) {
        // When the first entry is a section, the page of the last one replaces the whole series;
        // if the last entry is no section, the friends' page counts as empty.
        auto* last = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(series->count() - 1));
        series = last ? last->page() : nullptr;
    }
    // A missing page is stored as an empty series, since null would read as still waiting and the
    // load would never finish.
    mFriendResources = series ? series : OFPaginatedSeries::paginatedSeries();
    checkLoadFinished();
}

void OFHighScoreController::onGlobalLoadSuccess(OFPaginatedSeries* series, unsigned load) {
    if (load != mLoad || !mLoadingInProcess) return;
    mGlobalResources = series ? series : OFPaginatedSeries::paginatedSeries();
    checkLoadFinished();
}

// The notification only prompts another check. checkLoadFinished looks up this leaderboard and
// scope itself, so news about another board leaves this load waiting.
void OFHighScoreController::gameCenterScoresLoaded(NSObject*) { checkLoadFinished(); }

void OFHighScoreController::checkLoadFinished() {
    // The three arrivals may come in any order; whichever is last gets past these checks, and the
    // earlier ones return here or just below.
    if (!mLoadingInProcess || !mFriendResources || !mGlobalResources || !mLeaderboard) return;
    const std::string id = mLeaderboard->resourceId();
    if (!VuzoVedevGameCenter::isGameCenterScoreLoadedForLeaderboardId(id, static_cast<int>(mTimeScope))) return;
    // The load is over before its result is handed on, so a load asked for from there starts at
    // once and is not put off.
    mLoadingInProcess = false;
    if (mReloadWanted) {
        // Another scope was picked meanwhile: these pages are not its.
        sendPageRequests();
        return;
    }
    hideLoadingScreen();
    OFPaginatedSeries* combined = VuzoVedevGameCenter::combinedGameCenterForLeaderboardId(
        id, static_cast<int>(mTimeScope), mGlobalResources, mFriendResources);
    _onDataLoadedWrapper(combined, false);
}

void OFHighScoreController::onLoadFailed(unsigned load) {
    // One failed request ends the whole load. The other one's answer then finds mLoadingInProcess
    // false, or a newer load number after a reload, and is ignored.
    if (load != mLoad || !mLoadingInProcess) return;
    mLoadingInProcess = false;
    mFriendResources = nullptr;
    mGlobalResources = nullptr;
    if (mReloadWanted) {
        sendPageRequests();
        return;
    }
    hideLoadingScreen();
}

void OFHighScoreController::cancelPendingReplies() {
    OFTableSequenceControllerHelper::cancelPendingReplies();
    // Detached and dropped, so the next request makes a fresh reply; with the flags cleared, no
    // put-off reload starts either.
    if (mReply) mReply->detach();
    mReply = nullptr;
    mLoadingInProcess = false;
    mReloadWanted = false;
}

void OFHighScoreController::getComparingUserSuccess(NSObject* object) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(object);
    auto* user = series && series->count() > 0 ? dynamic_cast<OFUser*>(series->objectAtIndex(0)) : nullptr;
    if (!user) return;
    // Setting the user first makes the reload skip the navigation's own comparison user, and with
    // it the banner refresh in that branch; hence the refresh here.
    mComparisonUser = user;
    doIndexActionOnSuccessInvocation(onSuccessInvocation(), onFailureInvocation());
    refreshBanner();
}

void OFHighScoreController::getComparingUserFailure() {
    OFLog(kOFLogRankDiagnostic, "Failed to get user.");
}

// --- the score's data and the map --------------------------------------------------------

void OFHighScoreController::downloadBlobForHighScore(OFHighScore* score) {
    if (!score || !score->hasBlob()) return;
    // The loading screen stays up until one of the two answers takes it down.
    showLoadingScreen();
    OFHighScoreService::downloadBlobForHighScore(
        score, OFInvocation::invocationForTarget(reply(), sel("onBlobDownloadedForHighScore:")),
        OFInvocation::invocationForTarget(reply(), sel("onBlobFailedDownloading")));
}

void OFHighScoreController::onBlobDownloadedForHighScore(NSObject* object) {
    auto* score = dynamic_cast<OFHighScore*>(object);
    // Only a whole blob no larger than any score can carry reaches the game.
    if (!score || !score->blob || score->blob->length() == 0 || score->blob->length() > maxBlobSize()) {
        // A missing, empty or oversized blob ends like a failed download; one of exactly
        // maxBlobSize still passes.
        onBlobFailedDownloading();
        return;
    }
    hideLoadingScreen();
    NSObject* game = VuzoVedev::getDelegate();
    static const SEL downloaded = sel("userDownloadedBlob:forHighScore:");
    // The method is optional for the game: a delegate without it is not called, and the download
    // ends quietly.
    if (game && game->respondsToSelector(downloaded))
        game->performSelector(downloaded, NSArg(static_cast<NSObject*>(score->blob.get())),
                              NSArg(static_cast<NSObject*>(score)));
}

void OFHighScoreController::onBlobFailedDownloading() {
    hideLoadingScreen();
    UIAlertView::alertWithTitle("Error!",
                                "There was a problem downloading the data for this high score. Please try again later.",
                                nullptr, "OK", {})
        ->show();
}

void OFHighScoreController::clickedMap() {
    UIViewController* map = OFControllerLoaderObjC::loader()->load("Mapping");
    if (!map || !mLeaderboard || !navigationController()) return;
    // The map takes the leaderboard's id as a string, not the object that this controller's own
    // setLeaderboard takes, and gets it before getScores is sent.
    if (map->respondsToSelector(sel("setLeaderboard:")))
        map->performSelector(sel("setLeaderboard:"),
                             NSArg(static_cast<NSObject*>(NSString::stringWithString(mLeaderboard->resourceId()))));
    if (map->respondsToSelector(sel("getScores"))) map->performSelector(sel("getScores"));
    navigationController()->pushViewController(map, true);
}
