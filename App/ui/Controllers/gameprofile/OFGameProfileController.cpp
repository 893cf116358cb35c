/*
 * Shows the page of one game: a panel of buttons leading to its leaderboards, achievements,
 * challenges, forums, fan club and players. The show methods load the page, give it a client
 * application id and push it, or open the dashboard with it. On appearing without a profile the
 * page requests one by that id, so the id has to be set first. Success and failure both end in
 * _refreshView, which rebuilds the panel from the profile's features, the online state and the
 * orientation. A page owned by a tab also observes two counts and puts their sum on the tab.
 */
#include "OFGameProfileController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFAchievementService.h"
#include "OFAnnouncementService.h"
#include "OFBadgeButton.h"
#include "OFBadgeView.h"
#include "OFButtonPanel.h"
#include "OFClientApplicationService.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFImageLoader.h"
#include "OFInvocation.h"
#include "OFLeaderboardService.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFUser.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// Selectors are looked up by these strings at run time, so each sel(...) callback on this class
// has to match a name here exactly, with one colon per argument: "_downloadedGameProfile:" takes
// the reply, "_failedDownloadingGameProfile" takes nothing.
NS_IMPLEMENT_CLASS(OFGameProfileController, OFViewController,
    cls.field("leaderboardsButton", &OFGameProfileController::mLeaderboardsButton);
    cls.field("achievementsButton", &OFGameProfileController::mAchievementsButton);
    cls.field("challengesButton", &OFGameProfileController::mChallengesButton);
    cls.field("discussionsButton", &OFGameProfileController::mDiscussionsButton);
    cls.field("fanClubButton", &OFGameProfileController::mFanClubButton);
    cls.field("whosPlayingButton", &OFGameProfileController::mWhosPlayingButton);
    cls.field("discussionsLongButton", &OFGameProfileController::mDiscussionsLongButton);
    cls.field("fanClubLongButton", &OFGameProfileController::mFanClubLongButton);
    cls.field("whosPlayingLongButton", &OFGameProfileController::mWhosPlayingLongButton);
    cls.field("backgroundView", &OFGameProfileController::mBackgroundView);
    cls.field("buttonPanel", &OFGameProfileController::mButtonPanel);
    cls.method("setClientApplicationId:", &OFGameProfileController::setClientApplicationId);
    cls.method("pressedLeaderboards", &OFGameProfileController::pressedLeaderboards);
    cls.method("pressedAchievements", &OFGameProfileController::pressedAchievements);
    cls.method("pressedChallenges", &OFGameProfileController::pressedChallenges);
    cls.method("pressedDiscussions", &OFGameProfileController::pressedDiscussions);
    cls.method("pressedFanClub", &OFGameProfileController::pressedFanClub);
    cls.method("pressedWhosPlaying", &OFGameProfileController::pressedWhosPlaying);
    cls.method("pressedEnableVuzoVedev", &OFGameProfileController::pressedEnableVuzoVedev);
    cls.method("setOwningTabBarItem:", &OFGameProfileController::setOwningTabBarItem);
    cls.method("setOnlineStatus:", &OFGameProfileController::setOnlineStatus);
    cls.method("refreshView", &OFGameProfileController::refreshView);
    cls.method("profileUsersChanged:comparedToUser:", &OFGameProfileController::profileUsersChanged);
    cls.method("isBannerAvailableNow", &OFGameProfileController::isBannerAvailableNow);
    cls.method("bannerCellControllerName", &OFGameProfileController::bannerCellControllerName);
    cls.method("getBannerResource", &OFGameProfileController::getBannerResource);
    cls.method("onBannerClicked", &OFGameProfileController::onBannerClicked);
    cls.method("supportsComparison", &OFGameProfileController::supportsComparison);
    cls.method("_downloadedGameProfile:", &OFGameProfileController::_downloadedGameProfile);
    cls.method("_failedDownloadingGameProfile", &OFGameProfileController::_failedDownloadingGameProfile);
    cls.method("_switchToOnlineMode", &OFGameProfileController::_switchToOnlineMode);
    cls.method("_stayInOfflineMode", &OFGameProfileController::_stayInOfflineMode);
    cls.method("_approvalDenied", &OFGameProfileController::_approvalDenied);
    cls.method("_switchDashboardMode", &OFGameProfileController::_switchDashboardMode);
    cls.method("_unviewedChallengeCountChanged:", &OFGameProfileController::_unviewedChallengeCountChanged);
    cls.method("_unreadAnnouncementCountChanged:", &OFGameProfileController::_unreadAnnouncementCountChanged);
)

namespace {
// Shared by all pages of this class, so the forum notice appears once per run and not once per
// page, until _resetForumRulesShown clears it.
bool g_forumRulesShown = false;

// Walks from the object's class up through its superclasses and compares names, so a subclass of
// the named page matches too and the page's header isn't needed here. A null object gives false.
bool isPageKindOfClassNamed(const NSObject* object, const char* name) {
    for (const NSClass* k = object ? object->getClass() : nullptr; k; k = k->superclass())
        if (k->name() == name) return true;
    return false;
}

// A page that lacks the setter is skipped without an error, so setPushControllerData can offer
// values to whatever class the loader returned.
void sendIfAnswered(UIViewController* controller, const char* selector, NSArg value) {
    const SEL s = sel(selector);
    if (controller->respondsToSelector(s)) controller->performSelector(s, value);
}

// Counts come from the server and the offline store: never below 0 on a badge.
unsigned countFrom(NSNotification* notification, const char* key) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* number = info ? NSCast<NSNumber>(info->objectForKey(key)) : nullptr;
    // No notification, no user info, a missing key and a value that isn't a number all count as 0.
    if (!number) return 0;
    const long long v = number->longLongValue();
    // The upper limit is the largest 32-bit int, so the result still fits when it is later turned
    // into a badge number: -3 gives 0, and 5000000000 gives 2147483647.
    return v < 0 ? 0u : (v > 0x7fffffffLL ? 0x7fffffffu : static_cast<unsigned>(v));
}

// Clamps to the same range as countFrom, for counts read straight from the services and for the
// tab's sum.
int asBadge(long long count) { return count < 0 ? 0 : (count > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(count)); }
}  // namespace

bool OFGameProfileController::init() {
    if (!OFViewController::init()) return false;
    return true;
}

OFGameProfileController::~OFGameProfileController() {
    // Only a page that went through registerForBadgeNotifications has an observer to take off.
    if (mObservingBadges) NSNotificationCenter::defaultCenter()->removeObserver(this);
    // Drops a _switchDashboardMode that viewDidAppear queued and that hasn't run yet, so it isn't
    // sent to a page that is gone.
    NSObject::cancelPreviousPerformRequests(this);
}

// --- opening a game's page -----------------------------------------------------------

void OFGameProfileController::showGameProfileWithClientApplicationId(const std::string& clientApplicationId,
                                                                     OFUser* compareToUser) {
    const bool large = VuzoVedev::isLargeScreen();
    auto* page = dynamic_cast<OFGameProfileController*>(
        OFControllerLoaderObjC::loader()->load(large ? "GameProfileWithNavBar" : "GameProfile"));
    // Null covers two cases: the loader found no such page, or the page it made is of another
    // class.
    if (!page) {
        OFLog(kOFLogRankDeveloperWarning, "No page called \"GameProfile\"; no game profile shown.");
        return;
    }
    if (large && page->buttonPanel()) page->buttonPanel()->setWithNavBar(true);
    // The id goes in before the page is shown, because viewDidAppear starts the download with it.
    page->setClientApplicationId(clientApplicationId);
    if (UINavigationController* nav = VuzoVedev::getActiveNavigationController()) {
        auto* framed = dynamic_cast<OFFramedNavigationController*>(nav);
        // A comparison needs another player than the local one and a framed navigation controller;
        // otherwise the page is pushed plainly and compareToUser is dropped.
        if (compareToUser && !compareToUser->isLocalUser() && framed)
            framed->pushViewControllerComparedTo(page, true, compareToUser);
        else
            nav->pushViewController(page, true);
        return;
    }
    // With no navigation controller active there is nothing to push onto, so the dashboard is
    // launched with the page handed to it.
    VuzoVedev::launchDashboardWithDelegate(nullptr, "MyRivor", page);
}

void OFGameProfileController::showGameProfileWithClientApplicationId(const std::string& clientApplicationId) {
    showGameProfileWithClientApplicationId(clientApplicationId, nullptr);
}

void OFGameProfileController::showGameProfileWithLocalApplication() {
    showGameProfileWithClientApplicationId(VuzoVedev::clientApplicationId());
}

// Tells a page which game it is about, before it is pushed. The kind of page decides which setters
// are tried; a page of another kind is left untouched, and so is every page while there is no
// profile.
void OFGameProfileController::setPushControllerData(UIViewController* controller, OFGameProfilePageInfo* info) {
    if (!controller || !info) return;
    NSObject* game = info;
    if (isPageKindOfClassNamed(controller, "OFLeaderboardController")) {
        sendIfAnswered(controller, "setGameProfileInfo:", NSArg(game));
    } else if (isPageKindOfClassNamed(controller, "OFAchievementListController")) {
        sendIfAnswered(controller, "setApplicationName:", NSArg(info->name()));
        sendIfAnswered(controller, "setApplicationId:", NSArg(info->resourceId()));
        sendIfAnswered(controller, "setApplicationIconUrl:", NSArg(info->iconUrl()));
        sendIfAnswered(controller, "setDoesUserHaveApplication:", NSArg(info->ownedByLocalPlayer()));
    } else if (isPageKindOfClassNamed(controller, "OFWhosPlayingController")) {
        sendIfAnswered(controller, "setApplicationName:", NSArg(info->name()));
        sendIfAnswered(controller, "setApplicationId:", NSArg(info->resourceId()));
        sendIfAnswered(controller, "setApplicationIconUrl:", NSArg(info->iconUrl()));
    } else if (isPageKindOfClassNamed(controller, "OFChallengeListController")) {
        sendIfAnswered(controller, "setClientApplicationId:", NSArg(info->resourceId()));
        // The type is spelled out because a bare 0 could also convert to a null pointer in C++.
        sendIfAnswered(controller, "setListType:", NSArg(int64_t{0}));
    }
}

void OFGameProfileController::_resetForumRulesShown() { g_forumRulesShown = false; }

// Fewer than 4 buttons means a single column of wide ones, otherwise a grid. On a small screen a
// wide button spans a full grid row: 2 x 154 = 308 in portrait, 3 x 156 = 468 in landscape.
CGSize OFGameProfileController::_buttonSizeForMaxButtons(int maxButtons) {
    const bool few = maxButtons < 4;
    if (VuzoVedev::isLargeScreen()) return few ? CGSizeMake(628, 99) : CGSizeMake(210, 149);
    if (VuzoVedev::isInLandscapeMode()) return few ? CGSizeMake(468, 65) : CGSizeMake(156, 97);
    return few ? CGSizeMake(308, 65) : CGSizeMake(154, 118);
}

// The first three bits come from the profile and stay clear without one. The forum bit depends on
// the client's setting alone, so it can be set even when info is null.
unsigned OFGameProfileController::featureMask(OFGameProfilePageInfo* info) {
    unsigned mask = 0;
    if (info && info->hasLeaderboards()) mask |= kFeatureLeaderboards;
    if (info && info->hasAchievements()) mask |= kFeatureAchievements;
    if (info && info->hasChallenges()) mask |= kFeatureChallenges;
    if (VuzoVedev::allowUserGeneratedContent()) mask |= kFeatureForums;
    return mask;
}

// --- pushing ---------------------------------------------------------------------------

void OFGameProfileController::pushController(UIViewController* controller) {
    if (!controller) return;
    // The game's data is set before the push, so the page already has it when its view loads and
    // appears.
    setPushControllerData(controller, mGameProfileInfo.get());
    if (UINavigationController* nav = navigationController()) nav->pushViewController(controller, true);
}

UIViewController* OFGameProfileController::pushControllerByName(const std::string& name) {
    UIViewController* controller = OFControllerLoaderObjC::loader()->load(name);
    if (!controller) {
        OFLog(kOFLogRankDiagnostic, "No page called \"%@\"", name);
        return nullptr;
    }
    // The controller is returned even when there is no navigation controller to push it onto, so a
    // non-null result means that the page was loaded, not that it is on screen.
    pushController(controller);
    return controller;
}

// --- buttons ---------------------------------------------------------------------------

void OFGameProfileController::pressedLeaderboards() { pushControllerByName("Leaderboard"); }

void OFGameProfileController::pressedAchievements() {
    UIViewController* list = pushControllerByName("AchievementList");
    // Sent after the push, when the list already has its application data from
    // setPushControllerData.
    if (list && list->respondsToSelector(sel("postPushAchievementListController")))
        list->performSelector(sel("postPushAchievementListController"));
}

void OFGameProfileController::pressedChallenges() { pushControllerByName("ChallengeList"); }

void OFGameProfileController::pressedDiscussions() {
    // The notice and the flag concern the first visit; the topic list is pushed on every press,
    // with or without the notice.
    if (!g_forumRulesShown) {
        g_forumRulesShown = true;
        UIAlertView::alertWithTitle("",
                                    "We will never ask for your password or contact information in forums or chat. "
                                    "Posting of profanity, hateful, or threatening material may result in account "
                                    "suspension or removal.",
                                    nullptr, "Ok", {})
            ->show();
    }
    pushControllerByName("ForumTopicList");
}

void OFGameProfileController::pressedFanClub() { pushControllerByName("FanClub"); }

void OFGameProfileController::pressedWhosPlaying() { pushControllerByName("WhosPlaying"); }

void OFGameProfileController::pressedEnableVuzoVedev() {
    showLoadingScreen();
    // Both outcomes are registered before the approval dialog is presented, so they are in place
    // whatever the user answers. The loading screen put up above is taken down on each path: by
    // _stayInOfflineMode, by _approvalDenied, or by the profile's reply after _switchToOnlineMode.
    VuzoVedev::addBootstrapInvocations(OFInvocation::invocationForTarget(this, sel("_switchToOnlineMode")),
                                       OFInvocation::invocationForTarget(this, sel("_stayInOfflineMode")));
    VuzoVedev::presentUserRivorApprovalModalInvocation(nullptr,
                                                       OFInvocation::invocationForTarget(this, sel("_approvalDenied")));
}

void OFGameProfileController::_switchToOnlineMode() {
    VuzoVedev::switchToOnlineDashboard();
    // The loading screen stays up here; the reply or the failure of this download hides it. Asking
    // again also replaces a profile obtained while offline.
    _downloadGameProfileInfo();
}

void OFGameProfileController::_stayInOfflineMode() {
    hideLoadingScreen();
    _refreshView();
}

void OFGameProfileController::_approvalDenied() { hideLoadingScreen(); }

// --- the dashboard's calls -----------------------------------------------------------------

void OFGameProfileController::setOwningTabBarItem(NSObject* item) {
    OFViewController::setOwningTabBarItem(item);
    // A provisional title: the local application's name stands until a profile with a non-empty
    // short name arrives.
    setTitle(VuzoVedev::applicationShortDisplayName());
    registerForBadgeNotifications();
}

// The flag passed in is ignored, since _refreshView asks VuzoVedev for the current state itself.
void OFGameProfileController::setOnlineStatus(bool) {
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
        framed->changeGameContext(mGameProfileInfo.get());
    if (mGameProfileInfo && !mGameProfileInfo->shortName().empty()) setTitle(mGameProfileInfo->shortName());
    _refreshView();
}

// The two users aren't read here; the change is just a reason to fetch the profile again and
// rebuild the panel from the answer.
void OFGameProfileController::profileUsersChanged(OFUser*, OFUser*) { _downloadGameProfileInfo(); }

bool OFGameProfileController::isBannerAvailableNow() {
    UINavigationController* nav = navigationController();
    // The banner belongs to the bottom page of the stack: with one page the result is true, with
    // two or more, or without a navigation controller, it is false.
    return nav && nav->viewControllers().size() < 2;
}

void OFGameProfileController::viewDidLoad() {
    OFViewController::viewDidLoad();
    if (!mButtonPanel) {
        // Without a layout: a panel over the whole page.
        mButtonPanel = OFButtonPanel::panelWithFrame(view()->bounds(), 6, _buttonSizeForMaxButtons(6), CGSizeZero,
                                                     nullptr);
        view()->addSubview(mButtonPanel.get());
    }
    // Six slots is the starting setup for a panel from a layout as well as one made here;
    // _refreshView configures it again once it knows which buttons to place.
    mButtonPanel->configureMaxButtonCount(6, _buttonSizeForMaxButtons(6), CGSizeZero, nullptr);
    // Badges are made here: a layout only says which buttons carry one.
    for (OFBadgeButton* b : {mChallengesButton.get(), mFanClubButton.get(), mFanClubLongButton.get()}) {
        // A badge view that is already there is kept, so loading the view again doesn't replace
        // it.
        if (b && !b->badgeView()) b->setBadgeView(OFBadgeView::redBadge());
    }
}

void OFGameProfileController::viewWillAppear(bool animated) {
    // Rebuilt on each appearance, because the online state, the orientation or the counts may have
    // changed while another page was on top.
    _refreshView();
    OFViewController::viewWillAppear(animated);
}

void OFGameProfileController::viewDidAppear(bool animated) {
    // A failed download leaves the profile null, so coming back to the page tries again; a profile
    // that did arrive is kept.
    if (!mGameProfileInfo) _downloadGameProfileInfo();
    // The two flags have opposite senses, so equality below means that the state changed: online
    // now and offline at the last refresh (true, true), or offline now and online then (false,
    // false). _refreshView has to run before this check, as viewWillAppear does, for the flag to
    // be current.
    const bool online = VuzoVedev::isOnline();
    // Not inside this call: the switch rebuilds the tabs this page sits in.
    if (online == mWasOfflineLastRefresh) performSelectorAfterDelay(sel("_switchDashboardMode"), nullptr, 0);
    OFViewController::viewDidAppear(animated);
}

void OFGameProfileController::_switchDashboardMode() {
    // The state is read again because this runs later than the check that queued it, and the
    // connection may have changed in between.
    if (VuzoVedev::isOnline()) VuzoVedev::switchToOnlineDashboard();
    else VuzoVedev::switchToOfflineDashboard();
}

// --- the profile ------------------------------------------------------------------------------

bool OFGameProfileController::isLocalGame() const {
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    // False until a profile has arrived, so _refreshView writes no counts to the buttons before
    // then.
    return mGameProfileInfo && local && mGameProfileInfo->resourceId() == local->resourceId();
}

void OFGameProfileController::_downloadGameProfileInfo() {
    // The local game's profile is at hand: no loading screen for it.
    if (!mClientApplicationId.empty() && mClientApplicationId != VuzoVedev::clientApplicationId()) showLoadingScreen();
    // Both callbacks end in _refreshView and hide the loading screen, including when none was
    // shown because the id is empty or the local game's.
    OFClientApplicationService::getGameProfilePageInfo(
        mClientApplicationId, OFInvocation::invocationForTarget(this, sel("_downloadedGameProfile:")),
        OFInvocation::invocationForTarget(this, sel("_failedDownloadingGameProfile")));
}

void OFGameProfileController::_downloadedGameProfile(NSObject* reply) {
    hideLoadingScreen();
    mProfileAnswered = true;
    NSObject* first = nullptr;
    // The reply may be a paginated series or a plain array; the profile is its first object. Any
    // other kind of reply, or an empty one, leaves no profile, and the page then looks as it does
    // after a failure.
    if (auto* series = NSCast<OFPaginatedSeries>(reply)) first = series->objects() ? series->objects()->firstObject() : nullptr;
    else if (auto* array = NSCast<NSArray>(reply)) first = array->firstObject();
    mGameProfileInfo = NSCast<OFGameProfilePageInfo>(first);
    // The frame is told even when the profile is null, so that it doesn't go on showing the
    // previous game.
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController()))
        framed->changeGameContext(mGameProfileInfo.get());
    if (mGameProfileInfo && !mGameProfileInfo->shortName().empty()) setTitle(mGameProfileInfo->shortName());
    _refreshView();
}

void OFGameProfileController::_failedDownloadingGameProfile() {
    hideLoadingScreen();
    // A failure counts as an answer too: it lets the offline alert in _refreshView appear.
    mProfileAnswered = true;
    // An earlier profile is dropped as well, so the panel falls back to the buttons that need no
    // profile.
    mGameProfileInfo = nullptr;
    _refreshView();
}

// --- the panel -----------------------------------------------------------------------------------

void OFGameProfileController::configureButton(UIButton* button, int row) {
    const bool portrait = !VuzoVedev::isInLandscapeMode();
    // Picks the artwork by row. Portrait has 2 columns, so positions 0 to 5 fall in rows 0, 0, 1,
    // 1, 2, 2 and use Top, Middle and Bottom. Landscape has 3 columns and two rows, so row 1 is
    // already Bottom.
    const char* part = row == 0 ? "Top" : (row == 1 && portrait ? "Middle" : "Bottom");
    const std::string base = std::string("OFGameProfileButton") + part;
    UIImage* normal = OFImageLoader::loadImage(base + ".png");
    UIImage* hit = OFImageLoader::loadImage(base + "Hit" + ".png");
    // The 1-point caps keep the left and top edges unscaled while the rest stretches to the
    // button's size. If an image can't be loaded, the background for that state is cleared.
    button->setBackgroundImage(normal ? normal->stretchableImageWithLeftCapWidth(1, 1) : nullptr, UIControlStateNormal);
    button->setBackgroundImage(hit ? hit->stretchableImageWithLeftCapWidth(1, 1) : nullptr, UIControlStateHighlighted);
}

void OFGameProfileController::configureLongButton(UIButton* button) {
    UIImage* normal = OFImageLoader::loadImage("OFButtonBevel.png");
    UIImage* hit = OFImageLoader::loadImage("OFButtonBevelHit.png");
    button->setBackgroundImage(normal ? normal->stretchableImageWithLeftCapWidth(0, 1) : nullptr, UIControlStateNormal);
    button->setBackgroundImage(hit ? hit->stretchableImageWithLeftCapWidth(0, 1) : nullptr, UIControlStateHighlighted);
}

// Sizes the button before the panel takes it, because the badge's offset is worked out from the
// new width. With a button 154 wide and a badge 24 wide, the badge starts at 154 - 24 - 4 = 126.
// The frame's origin is left alone here.
void OFGameProfileController::placeButton(UIButton* button, int position, CGSize size) {
    if (!button) return;
    CGRect f = button->frame();
    f.size = size;
    button->setFrame(f);
    if (auto* badged = dynamic_cast<OFBadgeButton*>(button)) {
        // Top right inside the button, whatever its width.
        if (OFBadgeView* badge = badged->badgeView())
            badged->setBadgeOffset(CGPointMake(size.width - badge->frame().size.width - 4, 4));
    }
    mButtonPanel->setButton(button, position);
}

// Rebuilds the whole panel from the current state and can be called at any time. It clears both
// sets of buttons, chooses the long or the grid layout, places the buttons that apply, and then
// disables those that can't work offline.
void OFGameProfileController::_refreshView() {
    // Asking for the view makes it load if it hasn't yet, and viewDidLoad creates the panel when
    // no layout supplied one. The null check has to come after this.
    view();
    if (!mButtonPanel) return;
    // Assumed online here and set to true in the offline branch at the end; viewDidAppear compares
    // it with the state at that time.
    mWasOfflineLastRefresh = false;
    // Being online ends the offline spell, so the next one may show its alert again.
    if (VuzoVedev::isOnline()) mOfflineAlertShown = false;
    // Both sets are hidden first, so a button that isn't placed again, such as one from the other
    // layout, doesn't stay visible. The casts give the list a single element type, which C++ needs
    // to deduce it from a mix of UIButton and OFBadgeButton pointers.
    for (UIButton* b : {mLeaderboardsButton.get(), mAchievementsButton.get(), static_cast<UIButton*>(mChallengesButton.get()),
                        mDiscussionsButton.get(), static_cast<UIButton*>(mFanClubButton.get()), mWhosPlayingButton.get(),
                        mDiscussionsLongButton.get(), static_cast<UIButton*>(mFanClubLongButton.get()),
                        mWhosPlayingLongButton.get()})
        if (b) b->setHidden(true);
    mButtonPanel->removeAllButtons();
    mButtonPanel->setHeaderView(nullptr);

    const unsigned mask = featureMask(mGameProfileInfo.get());
    const bool local = isLocalGame();
    // All three have to exist, which is why the long branch uses them without null checks. A
    // layout without them gets the grid whatever the mask says.
    const bool hasLongButtons = mDiscussionsLongButton && mFanClubLongButton && mWhosPlayingLongButton;
    const unsigned gridOnly = kFeatureLeaderboards | kFeatureAchievements | kFeatureChallenges;
    // Long buttons are for a game with none of the three profile features. A missing profile gives
    // the same mask, so the page may start with long buttons and change to the grid when the
    // profile arrives.
    if (hasLongButtons && (mask & gridOnly) == 0) {
        // Set on each rebuild, because setFanClubBadge uses it to pick the fan club button that is
        // in the panel.
        mUsingLongButtons = true;
        const CGSize size = _buttonSizeForMaxButtons(3);
        mButtonPanel->configureMaxButtonCount(3, size, CGSizeZero, nullptr);
        mButtonPanel->setFixedNumColumns(1);
        mButtonPanel->setCenteredVertically(false);
        // The position moves on only when a button is placed, so without forums the fan club takes
        // slot 0 and there is no gap at the top.
        int position = 0;
        if (mask & kFeatureForums) {
            configureLongButton(mDiscussionsLongButton.get());
            placeButton(mDiscussionsLongButton.get(), position++, size);
        }
        // The unread count is the running game's own, so it is written here only when the page
        // shows that game.
        if (local) mFanClubLongButton->setBadgeNumber(asBadge(OFAnnouncementService::unreadAnnouncements()));
        configureLongButton(mFanClubLongButton.get());
        placeButton(mFanClubLongButton.get(), position++, size);
        configureLongButton(mWhosPlayingLongButton.get());
        placeButton(mWhosPlayingLongButton.get(), position++, size);
    } else {
        mUsingLongButtons = false;
        const CGSize size = _buttonSizeForMaxButtons(6);
        mButtonPanel->configureMaxButtonCount(6, size, CGSizeZero, nullptr);
        // Six slots fill 3 columns by 2 rows in landscape and 2 columns by 3 rows in portrait.
        const int columns = VuzoVedev::isInLandscapeMode() ? 3 : 2;
        mButtonPanel->setFixedNumColumns(columns);
        mButtonPanel->setCenteredVertically(true);
        int position = 0;
        // Places the next button and moves on. A button missing from the layout returns before the
        // increment, so the ones after it close up. The row must be taken from the position before
        // it grows: in portrait, position 3 is in row 3 / 2 = 1.
        auto place = [&](UIButton* button) {
            if (!button) return;
            configureButton(button, position / columns);
            placeButton(button, position++, size);
        };
        if (mask & kFeatureLeaderboards) place(mLeaderboardsButton.get());
        if (mask & kFeatureAchievements) place(mAchievementsButton.get());
        if (mask & kFeatureChallenges) {
            // Read afresh from the client, because a rebuild may follow a change of profile, with
            // no notification to bring the count.
            if (local && mChallengesButton) mChallengesButton->setBadgeNumber(asBadge(VuzoVedev::unviewedChallengesCount()));
            place(mChallengesButton.get());
        }
        if (mask & kFeatureForums) place(mDiscussionsButton.get());
        if (local && mFanClubButton) mFanClubButton->setBadgeNumber(asBadge(OFAnnouncementService::unreadAnnouncements()));
        // The fan club and the players' page depend on no feature bit, so they are placed for
        // every game whose layout has the buttons.
        place(mFanClubButton.get());
        place(mWhosPlayingButton.get());
    }

    // Runs after the buttons are placed, on the panel that has just been filled. Buttons of both
    // sets are passed, whichever layout is in use.
    if (!VuzoVedev::isOnline()) {
        // The community's pages need the server, in either size of button.
        for (UIButton* b : {static_cast<UIButton*>(mChallengesButton.get()), mDiscussionsButton.get(),
                            mWhosPlayingButton.get(), static_cast<UIButton*>(mFanClubButton.get()),
                            mDiscussionsLongButton.get(), static_cast<UIButton*>(mFanClubLongButton.get()),
                            mWhosPlayingLongButton.get()})
            if (b) mButtonPanel->disableButton(b, nullptr);
        // These two can work offline, so they are disabled one by one, according to whether their
        // service reports any data.
        const bool achievements = OFAchievementService::hasAchievements();
        const bool leaderboards = OFLeaderboardService::hasLeaderboards();
        if (!achievements && mAchievementsButton) mButtonPanel->disableButton(mAchievementsButton.get(), nullptr);
        if (!leaderboards && mLeaderboardsButton) mButtonPanel->disableButton(mLeaderboardsButton.get(), nullptr);
        mWasOfflineLastRefresh = true;
        // Once per offline spell, and only once the profile has been asked
        // for: each rebuild would repeat it, the first without the game's name.
        if (!achievements && !leaderboards && mProfileAnswered && !mOfflineAlertShown) {
            mOfflineAlertShown = true;
            const std::string name = mGameProfileInfo ? mGameProfileInfo->shortName() : std::string();
            UIAlertView::alertWithTitle("No offline support", "No offline functionality has been enabled for " + name,
                                        nullptr, "OK", {})
                ->show();
        }
    }
}

// --- badges ---------------------------------------------------------------------------------------

void OFGameProfileController::registerForBadgeNotifications() {
    // The tab item may be set more than once; a second registration would deliver each
    // notification twice. The same flag tells the destructor to unregister.
    if (mObservingBadges) return;
    mObservingBadges = true;
    // The tab's badge starts from the client's counts (the tab bar's own
    // sum); each notification then replaces its half, whether or not this
    // page's profile has arrived or its buttons are loaded yet.
    mTabChallengeCount = static_cast<unsigned>(asBadge(VuzoVedev::unviewedChallengesCount()));
    mTabAnnouncementCount = static_cast<unsigned>(asBadge(OFAnnouncementService::unreadAnnouncements()));
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // A null object means that the notification is accepted from any sender.
    center->addObserver(this, sel("_unviewedChallengeCountChanged:"), OFNSNotificationUnviewedChallengeCountChanged,
                        nullptr);
    center->addObserver(this, sel("_unreadAnnouncementCountChanged:"), OFNSNotificationUnreadAnnouncementCountChanged,
                        nullptr);
}

void OFGameProfileController::_unviewedChallengeCountChanged(NSNotification* notification) {
    const unsigned count = countFrom(notification, OFNSNotificationInfoUnviewedChallengeCount);
    // The tab counts challenges whatever the profile says (as the tab bar
    // did when it was made): a profile not yet downloaded must not leave a
    // stale count on it.
    mTabChallengeCount = count;
    // The long layout is used only when the profile has no challenges, so the grid's button is the
    // one that can carry this count.
    if (mChallengesButton) mChallengesButton->setBadgeNumber(asBadge(count));
    refreshTabBadge();
}

void OFGameProfileController::_unreadAnnouncementCountChanged(NSNotification* notification) {
    const unsigned count = countFrom(notification, OFNSNotificationInfoUnreadAnnouncementCount);
    mTabAnnouncementCount = count;
    // This also reaches a page that is already built, which would otherwise keep the old number
    // until its next rebuild.
    setFanClubBadge(count);
    refreshTabBadge();
}

void OFGameProfileController::refreshTabBadge() {
    // Each half is at most 2147483647, so their sum can exceed an int. It is added in 64 bits and
    // then clamped: 2147483647 + 1 shows as 2147483647.
    const unsigned long long sum = static_cast<unsigned long long>(mTabChallengeCount) + mTabAnnouncementCount;
    setBadgeValue(std::to_string(asBadge(static_cast<long long>(sum))));
}

void OFGameProfileController::setFanClubBadge(unsigned count) {
    // Goes by the layout of the last _refreshView. The button may be missing while the view isn't
    // loaded; the count is then left to the tab's sum.
    OFBadgeButton* fanClub = mUsingLongButtons ? mFanClubLongButton.get() : mFanClubButton.get();
    if (fanClub) fanClub->setBadgeNumber(asBadge(count));
}
