/*
 * Runs one list screen in three scopes: a user's games, the games of friends, or a named discovery
 * page. The scope, set by a launcher's parameters or by pushDiscoveryPage, decides which service
 * is asked, which header and leading cell appear and what an empty list says. Arriving sections
 * are searched for a banner, which is taken out of the list and kept for the navigation's banner
 * strip. Row and banner taps meet in onCellWasClicked, which chooses the next screen by resource
 * type. On the shuffle page the screen also borrows the shared accelerometer while visible and
 * reloads on a shake.
 */
#include "OFPlayedGameController.h"

#include <algorithm>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFApplicationDescriptionController.h"
#include "OFClientApplicationService.h"
#include "OFControllerLoaderObjC.h"
#include "OFDefaultLeadingCell.h"
#include "OFFramedNavigationController.h"
#include "OFGameDiscoveryCategory.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFGameDiscoveryImageHyperlinkCell.h"
#include "OFGameDiscoveryNewsItem.h"
#include "OFGameDiscoveryNewsItemController.h"
#include "OFGameDiscoveryService.h"
#include "OFGameProfileController.h"
#include "OFPaginatedSeries.h"
#include "OFPlayedGame.h"
#include "OFProfileService.h"
#include "OFTabbedPageHeaderController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

// These names must match the strings used elsewhere in the class, such as the tab callbacks and
// the sel() names of buttons and delayed calls.
NS_IMPLEMENT_CLASS(OFPlayedGameController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFPlayedGameController::customLoader);
    cls.method("setScope:", &OFPlayedGameController::setScope);
    cls.method("setTargetDiscoveryPageName:", &OFPlayedGameController::setTargetDiscoveryPageName);
    cls.method("profileUsersChanged:comparedToUser:", &OFPlayedGameController::profileUsersChanged);
    cls.method("onAllGamesSelected", &OFPlayedGameController::onAllGamesSelected);
    cls.method("onFavoriteGamesSelected", &OFPlayedGameController::onFavoriteGamesSelected);
    cls.method("_toggleEditing", &OFPlayedGameController::_toggleEditing);
    cls.method("rivorFiveShuffle", &OFPlayedGameController::rivorFiveShuffle);
    cls.method("enableShakeAgain", &OFPlayedGameController::enableShakeAgain);
)

namespace {
constexpr const char* kAllGamesTab = "All Games";
constexpr const char* kFavoriteGamesTab = "Favorite Games";
constexpr int kPerPage = 10;

// A missing dictionary, a missing key and a value that is not a string all give an empty string,
// so callers need only one test.
std::string playedGameStringParam(NSDictionary* params, const char* key) {
    auto* value = params ? dynamic_cast<NSString*>(params->objectForKey(key)) : nullptr;
    return value ? value->string() : std::string();
}
}  // namespace

OFPlayedGameController::~OFPlayedGameController() {
    // A delayed enableShakeAgain may still be pending and would otherwise be sent to a destroyed
    // object.
    NSObject::cancelPreviousPerformRequests(this);
    // A screen never leaves the accelerometer pointing at itself.
    giveBackAccelerometer();
    mTargetDiscoveryPageName.clear();
}

// Naming a page also switches the scope, since the name is used for requests only in the discovery
// scope.
void OFPlayedGameController::setTargetDiscoveryPageName(const std::string& name) {
    mTargetDiscoveryPageName = name;
    mScope = kDiscoveryPage;
}

// Accepts 1 to 128 ASCII letters, digits, underscores and hyphens. "developers_picks" passes; an
// empty name, "a/b" and "a b" do not. Names that come from links, categories and launcher
// parameters pass through this test before they are requested.
bool OFPlayedGameController::isPlainPageName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

void OFPlayedGameController::pushDiscoveryPage(UINavigationController* navigation, const std::string& pageName,
                                               const std::string& title) {
    if (!navigation || !isPlainPageName(pageName)) return;
    auto* page = dynamic_cast<OFPlayedGameController*>(OFControllerLoaderObjC::loader()->load("PlayedGame"));
    if (!page) return;
    // The name is set before the push, so the new screen is already in the discovery scope when it
    // appears and asks for its data.
    page->setTargetDiscoveryPageName(pageName);
    page->navigationItem()->setTitle(title);
    page->setTitle(title);
    navigation->pushViewController(page, true);
}

// Applies parameters from general to specific: the context supplies defaults, then explicit scope,
// page and title keys override them. For example, context "more_games" with title "Picks" keeps
// the page developers_picks but ends with the title "Picks". An unknown context changes nothing.
void OFPlayedGameController::customLoader(NSObject* object) {
    auto* params = dynamic_cast<NSDictionary*>(object);
    if (!params) return;
    const std::string context = playedGameStringParam(params, "context");
    if (context == "more_games") {
        setTargetDiscoveryPageName("developers_picks");
        setTitle("More Games");
    } else if (context == kShufflePage) {
        setTargetDiscoveryPageName(kShufflePage);
        setTitle("Rivor Five");
    } else if (context == "my_games") {
        setTitle("Rivor Games");
    } else if (context == "friends_games") {
        mScope = kFriendsGames;
    }
    // The launcher's own keys: with a custom loader no setter runs, so they are read here.
    if (NSNumber* number = params->numberForKey("scope")) {
        const int scope = number->intValue();
        // A number outside the known scopes is ignored and the scope chosen so far stays.
        if (scope >= kUsersGames && scope <= kDiscoveryPage) mScope = scope;
    } else {
        const std::string scope = playedGameStringParam(params, "scope");
        // The scope may also arrive as text. Only a single digit from 0 to 2 is taken, so "1"
        // gives '1' - '0' = 1, while "12" or an empty string is ignored.
        if (scope == "0" || scope == "1" || scope == "2") mScope = scope[0] - '0';
    }
    const std::string page = playedGameStringParam(params, "target_discovery_page_name");
    // Read after the scope key, so a valid page name wins and forces the discovery scope.
    if (isPlainPageName(page)) setTargetDiscoveryPageName(page);
    const std::string title = playedGameStringParam(params, "title");
    if (!title.empty()) setTitle(title);
}

// --- list hooks -----------------------------------------------------------------------

void OFPlayedGameController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFPlayedGame::staticClass()] = "PlayedGame";
    map[OFGameDiscoveryImageHyperlink::staticClass()] = "GameDiscoveryImageHyperlink";
    map[OFGameDiscoveryCategory::staticClass()] = "GameDiscoveryCategory";
    map[OFGameDiscoveryNewsItem::staticClass()] = "GameDiscoveryNewsItem";
}

NSObject* OFPlayedGameController::getService() { return OFClientApplicationService::sharedInstance(); }

// Without a page user the answer is false, so editing stays off until the user is known to be the
// local one.
bool OFPlayedGameController::onLocalUsersPage() {
    OFUser* user = getPageContextUser();
    return user && user->isLocalUser();
}

std::string OFPlayedGameController::getTableHeaderControllerName() {
    return mScope == kUsersGames ? "TabbedPageHeader" : "";
}

void OFPlayedGameController::onTableHeaderCreated(UIViewController* controller) {
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(controller);
    if (!header) return;
    header->setCallbackTarget(this);
    // A tab is tied to its action by method name, and both actions reload the list.
    header->addTab(kAllGamesTab, "onAllGamesSelected");
    header->addTab(kFavoriteGamesTab, "onFavoriteGamesSelected");
    // Selects the tab that matches mInFavoriteTab, so a header created again agrees with the list
    // it stands above.
    header->showTab(mInFavoriteTab ? kFavoriteGamesTab : kAllGamesTab);
}

std::string OFPlayedGameController::getLeadingCellControllerNameForSection(OFTableSectionDescription*) {
    return mScope == kDiscoveryPage ? "" : "DefaultLeading";
}

// Friends' games have a fixed heading; a user's games carry the name only when that user is
// someone else. A missing user gets the same heading as the local one.
void OFPlayedGameController::onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription*) {
    auto* leading = dynamic_cast<OFDefaultLeadingCell*>(cell);
    if (!leading) return;
    OFUser* user = getPageContextUser();
    leading->populateRightIconsAsComparison(user);
    UILabel* label = leading->headerLabel();
    if (!label) return;
    if (mScope == kFriendsGames) label->setText("Friends' Games");
    else if (mScope == kUsersGames)
        label->setText(user && !user->isLocalUser() ? NSFormat("%s's Games", user->name().c_str()) : "Rivor Games");
}

void OFPlayedGameController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    // Pages are counted from 1, so a fresh load is simply a request for page 1.
    doIndexActionWithPage(1, success, failure);
}

// The favorites tab and kPerPage affect only the request for a user's games; the other two scopes
// pass just the page number. With no page user, an empty id is sent.
void OFPlayedGameController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    const int p = static_cast<int>(page);
    if (mScope == kDiscoveryPage) {
        OFGameDiscoveryService::getDiscoveryPageNamed(mTargetDiscoveryPageName, p, success, failure);
    } else if (mScope == kFriendsGames) {
        OFClientApplicationService::getPlayedGamesForLocalUsersFriends(p, success, failure);
    } else {
        OFUser* user = getPageContextUser();
        OFProfileService::getPlayedGamesForUser(user ? user->resourceId() : std::string(), mInFavoriteTab, p, kPerPage,
                                                success, failure);
    }
}

// The tests run from broad to narrow: the friends scope ignores the tab, and the user matters only
// for favorites. An empty list outside the favorites tab is reported as a failed download.
std::string OFPlayedGameController::noDataFoundMessage(int scope, bool favorites, bool localUser,
                                                       const std::string& userName) {
    if (scope == kFriendsGames)
        return "You have not added any VuzoVedev friends yet. Find friends on the friends tab.";
    if (!favorites) return "Failed to download games list";
    if (localUser)
        return "You don't have any favorite games. To favorite this game go to the game tab and press the Fan Club "
               "button.";
    return NSFormat("%s has not added any favorite games yet.", userName.c_str());
}

std::string OFPlayedGameController::getNoDataFoundMessage() {
    OFUser* user = getPageContextUser();
    // A missing user counts as local here, unlike in onLocalUsersPage, so the message does not
    // start with an empty name.
    return noDataFoundMessage(mScope, mInFavoriteTab, !user || user->isLocalUser(), user ? user->name() : "");
}

bool OFPlayedGameController::allowEditing() { return onLocalUsersPage(); }

std::string OFPlayedGameController::getResourceDeletePromptText(NSObject* resource) {
    if (auto* game = dynamic_cast<OFPlayedGame*>(resource))
        return NSFormat("%s will be removed from your games list but it will be added again the next time you play it.",
                        game->name().c_str());
    return "Are you sure?";
}

void OFPlayedGameController::onResourceWasDeleted(NSObject* resource) {
    // No callbacks are passed, so this screen is not told whether the removal succeeded.
    if (auto* game = dynamic_cast<OFPlayedGame*>(resource))
        OFClientApplicationService::removeGameFromLocalUsersList(game->resourceId(), nullptr, nullptr);
}

// Handles both rows and the banner, which arrives with a null path. Branches that push a news,
// category or import page return early; the others reach the end, where a tapped row is
// deselected.
void OFPlayedGameController::onCellWasClicked(NSObject* resource, NSIndexPath* path) {
    mReloadWhenShownNext = false;
    // The placement label joins page and row: row 3 of developers_picks gives
    // "playedGameController_developers_picks_3". A tap without a path counts as row 0.
    const std::string placement =
        NSFormat("playedGameController_%s_%d", mTargetDiscoveryPageName.c_str(), path ? static_cast<int>(path->row()) : 0);
    UINavigationController* navigation = navigationController();
    if (auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(resource)) {
        UITableViewCell* visible = path ? tableView()->cellForRowAtIndexPath(path) : nullptr;
        if (auto* cell = dynamic_cast<OFGameDiscoveryImageHyperlinkCell*>(visible)) cell->onCellWasClicked(navigation);
        // The banner strip's resource has no row: its link is followed all the same.
        else if (!path) OFGameDiscoveryImageHyperlinkCell::followLink(link, navigation);
    } else if (auto* game = dynamic_cast<OFPlayedGame*>(resource)) {
        // An owned game opens its profile. One not owned opens its description page, but only if
        // it has both an icon address and an id.
        if (game->isOwnedByCurrentUser()) {
            OFGameProfileController::showGameProfileWithClientApplicationId(game->clientApplicationId(),
                                                                            getPageContextUser());
        } else if (!game->iconUrl().empty() && !game->clientApplicationId().empty() && navigation) {
            if (UIViewController* page = OFApplicationDescriptionController::applicationDescriptionForId(
                    game->clientApplicationId(), placement))
                navigation->pushViewController(page, true);
        }
    } else if (auto* news = dynamic_cast<OFGameDiscoveryNewsItem*>(resource)) {
        auto* page = NSMakeAutoreleased<OFGameDiscoveryNewsItemController>(
            [](OFGameDiscoveryNewsItemController* c) { return c->init(); });
        page->setNewsItem(news);
        if (navigation) navigation->pushViewController(page, true);
        return;
    } else if (auto* category = dynamic_cast<OFGameDiscoveryCategory*>(resource)) {
        const std::string& action = category->targetDiscoveryActionName();
        if (action == kFindFriendsAction) {
            if (UIViewController* import = OFControllerLoaderObjC::loader()->load("ImportFriends")) {
                // Importing friends can change what this list should hold, so viewWillAppear
                // reloads it on return. Any other tap clears the flag at the top of this method.
                mReloadWhenShownNext = true;
                if (navigation) navigation->pushViewController(import, true);
                return;
            }
        } else if (isPlainPageName(action)) {
            pushDiscoveryPage(navigation, action, category->targetDiscoveryPageTitle());
            return;
        }
    }
    if (path) tableView()->deselectRowAtIndexPath(path, false);
}

// Takes the first section marked as banner out of the series before the rows are made, so it is
// not listed as well. Its first resource becomes the banner; a missing or empty page gives none.
void OFPlayedGameController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    OFTableSectionDescription* banner = nullptr;
    if (series) {
        for (unsigned i = 0; i < series->count(); ++i) {
            auto* section = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(i));
            if (section && section->identifier() == kBannerSection) {
                banner = section;
                // Kept alive past its removal from the series.
                Ref<OFTableSectionDescription> keep(banner);
                // Removing an element shifts the later indexes, which does no harm because the
                // loop ends right after.
                series->objects()->removeObjectAtIndex(i);
                OFPaginatedSeries* page = banner->page();
                mHeaderBannerResource =
                    page && page->count() > 0 ? dynamic_cast<OFResource*>(page->objectAtIndex(0)) : nullptr;
                break;
            }
        }
    }
    // A load without a banner section drops the previous banner. The strip is refreshed in either
    // case, so it follows the latest data.
    if (!banner) mHeaderBannerResource = nullptr;
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController())) framed->refreshBanner();
}

void OFPlayedGameController::onBannerClicked() {
    // The null path tells onCellWasClicked that there is no row to look up or deselect.
    if (mHeaderBannerResource) onCellWasClicked(mHeaderBannerResource.get(), nullptr);
}

void OFPlayedGameController::profileUsersChanged(NSObject*, NSObject*) { reloadDataFromServer(); }

// --- appearing ---------------------------------------------------------------------------

void OFPlayedGameController::resetShakeHistory() {
    mPreviousX.fill(0);
    mPreviousY.fill(0);
    mPreviousZ.fill(0);
}

void OFPlayedGameController::viewWillAppear(bool animated) {
    // Old samples are dropped, so movement from before the screen was left cannot complete a shake
    // now.
    resetShakeHistory();
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    if (mReloadWhenShownNext) {
        mReloadWhenShownNext = false;
        reloadDataFromServer();
    }
    // Editing is offered only on the local user's full list, not on favorites, friends' games or
    // discovery pages.
    if (mScope == kUsersGames && !mInFavoriteTab && onLocalUsersPage()) showEditButton();
    else hideEditButton();
}

void OFPlayedGameController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // The mHoldsAccelerometer test matters: a second pass while holding it would save this screen
    // as the delegate to restore.
    if (!isShufflePage() || mHoldsAccelerometer) return;
    UIAccelerometer* accelerometer = UIAccelerometer::sharedAccelerometer();
    // The interval and delegate are saved before being replaced, since the accelerometer is shared
    // and giveBackAccelerometer must restore them.
    mDefaultUpdateInterval = accelerometer->updateInterval();
    mDefaultDelegate = accelerometer->delegate();
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::titled("Shuffle", UIBarButtonItemStylePlain, this,
                                                                    sel("rivorFiveShuffle")));
    accelerometer->setUpdateInterval(kShakeInterval);
    accelerometer->setDelegate(this);
    mHoldsAccelerometer = true;
    mEnableShake = true;
}

void OFPlayedGameController::giveBackAccelerometer() {
    // The flag makes this harmless to repeat: it runs when the screen disappears and again in the
    // destructor, but only the first call after a takeover restores anything.
    if (!mHoldsAccelerometer) return;
    UIAccelerometer* accelerometer = UIAccelerometer::sharedAccelerometer();
    accelerometer->setUpdateInterval(mDefaultUpdateInterval);
    // Only when nobody took it since.
    if (accelerometer->delegate() == this) accelerometer->setDelegate(mDefaultDelegate);
    mDefaultDelegate = nullptr;
    mHoldsAccelerometer = false;
}

void OFPlayedGameController::viewDidDisappear(bool animated) {
    giveBackAccelerometer();
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
}

// A shake turns further shakes off until its reload is done. When the loading screen goes, a rest
// of kShakeRestSeconds starts before shaking works again. Any earlier timer is cancelled first, so
// the full rest counts from the latest load.
void OFPlayedGameController::hideLoadingScreen() {
    OFTableSequenceControllerHelper::hideLoadingScreen();
    if (isShufflePage() && !mEnableShake) {
        NSObject::cancelPreviousPerformRequests(this, sel("enableShakeAgain"));
        performSelectorAfterDelay(sel("enableShakeAgain"), nullptr, kShakeRestSeconds);
    }
}

// --- actions -------------------------------------------------------------------------------

void OFPlayedGameController::onAllGamesSelected() {
    mInFavoriteTab = false;
    // Favorites hides the edit button, so coming back must restore it, though only for the local
    // user.
    if (onLocalUsersPage()) showEditButton();
    reloadDataFromServer();
}

void OFPlayedGameController::onFavoriteGamesSelected() {
    mInFavoriteTab = true;
    // Edit mode is left before the button goes, since the user would otherwise have no Done button
    // to end it.
    setEditing(false, false);
    hideEditButton();
    reloadDataFromServer();
}

void OFPlayedGameController::showEditButton() {
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::systemItem(UIBarButtonSystemItemEdit, this, sel("_toggleEditing")));
}

void OFPlayedGameController::showDoneButton() {
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::systemItem(UIBarButtonSystemItemDone, this, sel("_toggleEditing")));
}

void OFPlayedGameController::hideEditButton() {
    // The shuffle page keeps its "Shuffle" button.
    if (!mHoldsAccelerometer) navigationItem()->setRightBarButtonItem(nullptr);
}

void OFPlayedGameController::_toggleEditing() {
    setEditing(!isEditing(), false);
    // Runs after the switch, so the button offers the opposite of the new state: Done while
    // editing, Edit otherwise.
    _updateEditButtonState();
}

void OFPlayedGameController::_updateEditButtonState() {
    if (isEditing()) showDoneButton();
    else showEditButton();
}

// Shared by the Shuffle button and the shake; clearing the samples keeps the same movement from
// being counted again later.
void OFPlayedGameController::rivorFiveShuffle() {
    resetShakeHistory();
    reloadDataFromServer();
}

void OFPlayedGameController::enableShakeAgain() { mEnableShake = true; }

// --- shake ---------------------------------------------------------------------------------

bool OFPlayedGameController::checkShakeOnAxis(const std::array<float, kShakeSamples>& samples) {
    // A shake needs a swing both ways on one axis within the kept samples. 1.4 and -1.2 together
    // pass; 1.4 and 0.2 do not, nor does exactly 1.0, so a device lying still at about 1 g does
    // not trigger. Both extremes start at 0, so the cleared history has no effect.
    float highest = 0, lowest = 0;
    for (float v : samples) {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    return highest > 1.0f && lowest < -1.0f;
}

void OFPlayedGameController::accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration* acceleration) {
    if (!mEnableShake || !acceleration) return;
    auto push = [](std::array<float, kShakeSamples>& history, double value) {
        // Shifts the samples one place towards the end, dropping the oldest, and leaves index 0
        // for the newest. The copy runs backward because the ranges overlap; going forward would
        // repeat the first value through the whole history.
        std::copy_backward(history.begin(), history.end() - 1, history.end());
        history[0] = static_cast<float>(value);
    };
    push(mPreviousX, acceleration->x());
    push(mPreviousY, acceleration->y());
    push(mPreviousZ, acceleration->z());
    // Each axis is judged alone, so a high on x and a low on y do not make a shake.
    if (checkShakeOnAxis(mPreviousX) || checkShakeOnAxis(mPreviousY) || checkShakeOnAxis(mPreviousZ)) {
        // Turned off before the reload starts, so samples that arrive while it runs cannot request
        // another one.
        mEnableShake = false;
        rivorFiveShuffle();
    }
}
