/*
 * Lists a game's achievements, either the local player's own with a total or side by side with
 * another player's. isComparingToOtherUser decides between the two, and the choice of row kind,
 * data source, leading cell and section layout follows its answer. The game comes from the local
 * profile, a played game or the setters; the other player comes from customLoader's parameters or
 * from the navigation controller. Loaded data passes through _onDataLoaded, which hands comparison
 * results to the base class as they are and wraps the player's own list in titled sections.
 */
#include "OFAchievementListController.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFControllerLoaderObjC.h"
#include "OFDefaultLeadingCell.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFPlayedGame.h"
#include "OFProfileController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUserGameStat.h"
#include "OFUserService.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

// The invocations and the leading cell's callback below find their methods by these names, so the
// colons must match the arguments each method takes.
NS_IMPLEMENT_CLASS(OFAchievementListController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFAchievementListController::customLoader);
    cls.method("postPushAchievementListController", &OFAchievementListController::postPushAchievementListController);
    cls.method("setApplicationName:", &OFAchievementListController::setApplicationName);
    cls.method("setApplicationId:", &OFAchievementListController::setApplicationId);
    cls.method("setApplicationIconUrl:", &OFAchievementListController::setApplicationIconUrl);
    cls.method("setDoesUserHaveApplication:", &OFAchievementListController::setDoesUserHaveApplication);
    cls.method("launchComparisonUserProfile", &OFAchievementListController::launchComparisonUserProfile);
    cls.method("getComparingUserSuccess:", &OFAchievementListController::getComparingUserSuccess);
    cls.method("getComparingUserFailure", &OFAchievementListController::getComparingUserFailure);
    cls.method("profileUsersChanged:comparedToUser:", &OFAchievementListController::profileUsersChanged);
)

namespace {
// A null dictionary, a missing key and a value that is not a string all give "", so a missing
// "user_id" reads as no user given.
std::string achievementListStringParam(NSDictionary* params, const char* key) {
    auto* value = params ? dynamic_cast<NSString*>(params->objectForKey(key)) : nullptr;
    return value ? value->string() : std::string();
}
}  // namespace

OFAchievementListController::~OFAchievementListController() = default;

// --- set-up -----------------------------------------------------------------------------

void OFAchievementListController::takeLocalGame() {
    // Without a local profile the four fields keep what they held.
    if (OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo()) {
        mApplicationName = local->name();
        mApplicationId = local->resourceId();
        mApplicationIconUrl = local->iconUrl();
        mDoesUserHaveApplication = local->ownedByLocalPlayer();
    }
}

void OFAchievementListController::customLoader(NSObject* object) {
    // Each custom load starts from the local game. A caller who wants another game has to set it
    // afterwards, through populateContextualDataFromPlayedGame or the setters.
    takeLocalGame();
    auto* params = dynamic_cast<NSDictionary*>(object);
    mComparisonUserId = achievementListStringParam(params, "user_id");
    mComparisonUserName = achievementListStringParam(params, "user_name");
    mComparisonUserProfileImageUrl = achievementListStringParam(params, "user_picture");
    // The full user is fetched for the banner alone; the list needs just the id. A user already at
    // hand is not fetched again.
    if (!mComparingUserForBannerCell && !mComparisonUserId.empty())
        OFUserService::getUser(mComparisonUserId,
                               OFInvocation::invocationForTarget(this, sel("getComparingUserSuccess:")),
                               OFInvocation::invocationForTarget(this, sel("getComparingUserFailure")));
}

// Ties the achievement class to the row kind for the current mode. It overwrites the earlier
// entry, so calling it again is harmless and picks up a changed mode.
void OFAchievementListController::postPushAchievementListController() {
    resourceControllerMap()[OFAchievement::staticClass()] =
        isComparingToOtherUser() ? "AchievementCompareList" : "AchievementProgressionList";
}

void OFAchievementListController::populateContextualDataFromPlayedGame(OFPlayedGame* game) {
    if (!game) return;
    mApplicationName = game->name();
    mApplicationId = game->clientApplicationId();
    mApplicationIconUrl = game->iconUrl();
    const std::string me = VuzoVedev::lastLoggedInUserId();
    // Only the local player's entry tells whether he has the game; if there is none,
    // mDoesUserHaveApplication keeps its value.
    if (NSMutableArray* stats = game->userGameStats())
        for (NSObject* o : *stats)
            if (auto* stat = dynamic_cast<OFUserGameStat*>(o); stat && stat->userId() == me)
                mDoesUserHaveApplication = stat->userHasGame();
}

// More than a query: with no id stored, it takes the page's comparison user and keeps that id, so
// later calls go by the stored one. The local player's own id counts as no comparison.
bool OFAchievementListController::isComparingToOtherUser() {
    if (mComparisonUserId.empty())
        if (OFUser* page = getPageComparisonUser()) mComparisonUserId = page->resourceId();
    return !mComparisonUserId.empty() && mComparisonUserId != VuzoVedev::lastLoggedInUserId();
}

void OFAchievementListController::launchComparisonUserProfile() {
    // This check may also fill in mComparisonUserId, which is read just below.
    if (!isComparingToOtherUser()) return;
    NSMutableDictionary* params = NSMutableDictionary::dictionary();
    params->setObject(NSString::stringWithString(mComparisonUserId), "user_id");
    params->setObject(NSString::stringWithString(mComparisonUserName), "user_name");
    OFControllerLoaderObjC::loader()->loadAndLaunch("Profile", params);
}

void OFAchievementListController::getComparingUserSuccess(NSObject* object) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(object);
    // Only the first entry is used. An empty reply, or one of another kind, leaves the banner as
    // it was.
    auto* user = series && series->count() > 0 ? dynamic_cast<OFUser*>(series->objectAtIndex(0)) : nullptr;
    if (!user) return;
    mComparingUserForBannerCell = user;
    refreshBanner();
}

void OFAchievementListController::getComparingUserFailure() { OFLog(kOFLogRankDiagnostic, "Failed to get user."); }

// The two users passed in are not read; the reload works from the state kept here.
void OFAchievementListController::profileUsersChanged(NSObject*, NSObject*) { reloadDataFromServer(); }

void OFAchievementListController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle("Achievements");
}

// --- loading ----------------------------------------------------------------------------

NSObject* OFAchievementListController::getService() { return OFAchievementService::sharedInstance(); }

// Pages count from 1.
void OFAchievementListController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFAchievementListController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    // Loaded by name alone and given no game: the local game's list.
    if (mApplicationId.empty()) takeLocalGame();
    // Tested before the local game, because the other player's results have to come from the
    // service even when the game is the local one.
    if (isComparingToOtherUser()) {
        OFAchievementService::getAchievementsForApplication(mApplicationId, mComparisonUserId, static_cast<int>(page),
                                                            false, success, failure);
        return;
    }
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    if (local && mApplicationId == local->resourceId()) {
        // The local game's achievements are already at hand, so no request is made. They go out
        // whole, whatever page was asked for.
        if (success) success->invokeWith(OFPaginatedSeries::paginatedSeriesFromArray(OFAchievement::achievements()));
        return;
    }
    // Another game without a comparison: the empty user id asks for no second player.
    OFAchievementService::getAchievementsForApplication(mApplicationId, "", static_cast<int>(page), false, success,
                                                        failure);
}

std::string OFAchievementListController::getNoDataFoundMessage() {
    return "There are no achievements for " + mApplicationName;
}

std::string OFAchievementListController::getLeadingCellControllerNameForSection(OFTableSectionDescription*) {
    return isComparingToOtherUser() ? "DefaultLeading" : "";
}

// The player's own list uses plain headers, whose title carries the totals; a comparison keeps the
// base class's choice.
bool OFAchievementListController::usePlainTableSectionHeaders() {
    return isComparingToOtherUser() ? OFTableSequenceControllerHelper::usePlainTableSectionHeaders() : true;
}

void OFAchievementListController::onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription*) {
    auto* leading = dynamic_cast<OFDefaultLeadingCell*>(cell);
    if (!leading) return;
    leading->enableLeftIconViewWithImageUrl(mApplicationIconUrl, "OFDefaultApplicationIcon.png");
    if (leading->headerLabel()) leading->headerLabel()->setText(mApplicationName);
    // The page's user is preferred because the whole object is there; otherwise the picture
    // address from customLoader is all there is to show.
    if (OFUser* page = getPageComparisonUser())
        leading->populateRightIconsAsComparison(page);
    else
        leading->populateRightIconsAsComparisonWithImageUrl(mComparisonUserProfileImageUrl);
    leading->setCallbackTarget(this);
    // Tapping the right icon calls launchComparisonUserProfile on this screen by its registered
    // name.
    leading->setRightIconSelector(sel("launchComparisonUserProfile"));
}

void OFAchievementListController::onCellWasClicked(NSObject*, NSIndexPath* indexPathInTable) {
    // The share row is the only one that reacts to a tap, so without it there is nothing to do.
    if (!mAchievementProgressionListLeading || !navigationController()) return;
    // The share row is a static cell: the base hands no resource for it.
    OFTableSectionDescription* section = getSectionForIndexPath(indexPathInTable);
    NSMutableArray* cells = section ? section->staticCells() : nullptr;
    const auto row = static_cast<unsigned>(indexPathInTable->row());
    // Compares the cell itself and not just its position: row 0 of the achievements section has
    // the same row number as the share row but is not that cell.
    if (!cells || row >= cells->count() || cells->objectAtIndex(row) != mAchievementProgressionListLeading.get()) return;
    if (UIViewController* share = OFControllerLoaderObjC::loader()->load("SelectAchievementToShare"))
        navigationController()->pushViewController(share, true);
}

void OFAchievementListController::_onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    // Rows may be asked for before whoever pushed the list has called
    // postPushAchievementListController: the map never lacks the row kind.
    postPushAchievementListController();
    if (isComparingToOtherUser()) {
        // The user may have come with the navigation controller and not through customLoader. He
        // is taken over once, and the banner is redrawn only if one was found.
        if (!mComparingUserForBannerCell) {
            mComparingUserForBannerCell = getPageComparisonUser();
            if (mComparingUserForBannerCell) refreshBanner();
        }
        OFTableSequenceControllerHelper::_onDataLoaded(series, incremental);
        return;
    }
    // Counts the series just delivered. Progress must be exactly 100, so 99.5 stays locked; with 2
    // of 5 complete the title reads "2/5 Achievements Unlocked". A null series gives "0/0".
    int unlocked = 0, total = 0;
    if (series)
        for (NSObject* o : *series->objects()) {
            ++total;
            if (auto* a = dynamic_cast<OFAchievement*>(o); a && a->percentComplete == 100.0) ++unlocked;
        }
    const std::string totals = std::to_string(unlocked) + "/" + std::to_string(total) + " Achievements Unlocked";
    OFTableSectionDescription* achievements =
        OFTableSectionDescription::sectionWithTitle(totals, series ? series : OFPaginatedSeries::paginatedSeries());
    // Said in the log, as the high-score rows say theirs, so that the game can
    // tell what the player's own list counts and where it was opened.
    const std::vector<UIViewController*> stack =
        navigationController() ? navigationController()->viewControllers() : std::vector<UIViewController*>();
    // Names the bottom screen of the stack only if the list was pushed over something; alone, it
    // logs "nothing".
    NSLog("OFAchievementListController: the player's list reads \"%@\" over %@", totals,
          stack.size() > 1 ? stack.front()->className() : "nothing");
    // Cleared first, so that a reload which no longer earns the share row does not leave the old
    // cell for onCellWasClicked to match.
    mAchievementProgressionListLeading = nullptr;
    // Sharing needs at least one unlocked achievement and a connection.
    if (unlocked > 0 && VuzoVedev::isOnline()) mAchievementProgressionListLeading = loadCell(kShareRowName);
    if (mAchievementProgressionListLeading) {
        NSMutableArray* cells = NSMutableArray::array();
        cells->addObject(mAchievementProgressionListLeading.get());
        NSMutableArray* sections = NSMutableArray::array();
        // The share cell gets an untitled section of its own ahead of the achievements: section 0
        // is sharing, section 1 the list.
        sections->addObject(OFTableSectionDescription::sectionWithTitleAndStaticCells("", cells));
        sections->addObject(achievements);
        OFTableSequenceControllerHelper::_onDataLoaded(OFPaginatedSeries::paginatedSeriesFromArray(sections),
                                                       incremental);
    } else {
        // Even a single section is wrapped in a series, so the base class gets sections here in
        // both cases, not bare achievements.
        OFTableSequenceControllerHelper::_onDataLoaded(OFPaginatedSeries::paginatedSeriesWithObject(achievements),
                                                       incremental);
    }
}

// --- banner -----------------------------------------------------------------------------

OFResource* OFAchievementListController::getBannerResource() { return mComparingUserForBannerCell.get(); }

// Does nothing until the compared user is known.
void OFAchievementListController::onBannerClicked() {
    if (mComparingUserForBannerCell) OFProfileController::showProfileForUser(mComparingUserForBannerCell.get());
}

// Null when the screen is not inside a framed navigation controller, so callers have to check the
// result.
OFUser* OFAchievementListController::getPageComparisonUser() {
    auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController());
    return nav ? nav->comparisonUser() : nullptr;
}

// Call it after mComparingUserForBannerCell has changed, since getBannerResource hands out that
// field.
void OFAchievementListController::refreshBanner() {
    if (auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController())) nav->refreshBanner();
}
