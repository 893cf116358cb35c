/*
 * Shows a player's page: finds out whose page it is, downloads the friend and game counts, fills
 * the labels and buttons, and runs the page's actions. The player comes from the page context or
 * from an id given to customLoader, which has to be fetched first. viewDidAppear starts the chain:
 * the user when needed, then the profile, whose reply leaves two section headers holding the
 * counts. Replies arrive through the selectors registered below, and the handlers take down the
 * loading screen put up before the request.
 */
#include "OFProfileController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFAbuseReporter.h"
#include "OFControllerLoaderObjC.h"
#include "OFConversation.h"
#include "OFConversationController.h"
#include "OFConversationService.h"
#include "OFFramedNavigationController.h"
#include "OFFriendsService.h"
#include "OFGreenBorderedButton.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFProfileService.h"
#include "OFProfileUserLookup.h"
#include "OFRedBorderedButton.h"
#include "OFSession.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

// These names are looked up at run time. A string that no longer matches its sel(...) call or its
// outlet still compiles, but the callback or view is then not connected. A trailing colon marks a
// method that takes an argument.
NS_IMPLEMENT_CLASS(OFProfileController, OFViewController,
    cls.field("friendsSubtextLabel", &OFProfileController::mFriendsSubtextLabel);
    cls.field("gamesSubtextLabel", &OFProfileController::mGamesSubtextLabel);
    cls.field("actionPanelView", &OFProfileController::mActionPanelView);
    cls.field("imButton", &OFProfileController::mImButton);
    cls.field("toggleFriendButton", &OFProfileController::mToggleFriendButton);
    cls.method("customLoader:", &OFProfileController::customLoader);
    cls.method("bannerProfilePictureTouched", &OFProfileController::bannerProfilePictureTouched);
    cls.method("onFriendsClicked", &OFProfileController::onFriendsClicked);
    cls.method("onGamesClicked", &OFProfileController::onGamesClicked);
    cls.method("onToggleFollowing", &OFProfileController::onToggleFollowing);
    cls.method("onInstantMessage", &OFProfileController::onInstantMessage);
    cls.method("onFlag", &OFProfileController::onFlag);
    cls.method("_getUserSuccess:", &OFProfileController::_getUserSuccess);
    cls.method("_profileDownloadSucceeded:", &OFProfileController::_profileDownloadSucceeded);
    cls.method("_requestFailed", &OFProfileController::_requestFailed);
    cls.method("onFollowChangedState", &OFProfileController::onFollowChangedState);
    cls.method("_conversationStarted:", &OFProfileController::_conversationStarted);
    cls.method("_conversationError", &OFProfileController::_conversationError);
)

namespace {
// Compares ids, because two OFUser objects can stand for the same player. A null on either side
// counts as different, even null against null.
bool sameProfileUser(OFUser* a, OFUser* b) { return a && b && a->resourceId() == b->resourceId(); }

OFFramedNavigationController* framed(UINavigationController* nav) {
    return dynamic_cast<OFFramedNavigationController*>(nav);
}
}  // namespace

OFProfileController::~OFProfileController() = default;

// --- opening -------------------------------------------------------------------------

void OFProfileController::showProfileForUser(OFUser* user) {
    UINavigationController* nav = VuzoVedev::getActiveNavigationController();
    if (!nav || !user) return;
    OFProfileController* controller = getProfileControllerForUser(user, nav);
    // Null also means that this player's page is already the visible one, so nothing is pushed a
    // second time.
    if (!controller) return;
    // The user travels with the push as the page's context, from which getUser reads it; the
    // controller itself stores no user on this path.
    if (OFFramedNavigationController* f = framed(nav)) f->pushViewController(controller, true, user);
    else nav->pushViewController(controller, true);
}

OFProfileController* OFProfileController::getProfileControllerForUser(OFUser* user, UINavigationController* nav) {
    // Only the visible page is compared, so the same player's page deeper in the stack does not
    // stop a new one.
    if (auto* shown = dynamic_cast<OFProfileController*>(nav ? nav->visibleViewController() : nullptr))
        if (sameProfileUser(shown->getUser(), user)) return nullptr;
    auto* controller = dynamic_cast<OFProfileController*>(OFControllerLoaderObjC::loader()->load("Profile"));
    // A first title, the bare name; refreshTitle replaces it with the "'s Profile" form when the
    // page appears.
    if (controller && user) controller->setTitle(user->name());
    return controller;
}

void OFProfileController::showProfileForUserId(const std::string& userId) {
    OFProfileUserLookup* lookup = NSCreate<OFProfileUserLookup>();
    // The invocations keep the lookup until the answer.
    OFUserService::getUser(userId, OFInvocation::invocationForTarget(lookup, sel("found:")),
                           OFInvocation::invocationForTarget(lookup, sel("failed")));
}

void OFProfileController::showProfileForPaginatedSeries(NSObject* data) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    // The count is checked before index 0 is read, so an empty reply opens nothing. An object that
    // is not a user becomes null and is turned away by showProfileForUser.
    if (series && series->count() > 0) showProfileForUser(dynamic_cast<OFUser*>(series->objectAtIndex(0)));
}

void OFProfileController::failedToLoadUser() {
    UIAlertView::alertWithTitle("Failed to Load User", "We encountered an error finding that user.  Please try again later.",
                                nullptr, "OK", {})
        ->show();
}

void OFProfileController::customLoader(NSObject* params) {
    auto* dictionary = NSCast<NSDictionary>(params);
    if (!dictionary) return;
    // Each key is optional. The id switches the page from the page context to a player it fetches
    // itself, so it has to be set before viewDidAppear. The name serves for the title until that
    // player arrives.
    if (auto* id = NSCast<NSString>(dictionary->objectForKey("user_id"))) mUserIdOverride = id->string();
    if (auto* name = NSCast<NSString>(dictionary->objectForKey("user_name"))) mUserNameOverride = name->string();
}

// --- the player shown --------------------------------------------------------------------

OFUser* OFProfileController::getUser() const {
    // With an id override the page context is not asked, even while the fetch is running and the
    // result is still null. Falling back to it would show and act on a different player in the
    // meantime.
    if (!mUserIdOverride.empty()) return mUserOverride;
    return getPageContextUser();
}

OFResource* OFProfileController::getBannerResource() { return getUser(); }

bool OFProfileController::isOwnProfile() const {
    OFUser* user = getUser();
    return user && user->isLocalUser();
}

// Zero stands both for no friends and for counts not loaded yet; the click handlers treat the two
// alike. The same goes for gamesCount.
int OFProfileController::friendsCount() const { return mFriendsInfo ? mFriendsInfo->totalObjects() : 0; }
int OFProfileController::gamesCount() const { return mGamesInfo ? mGamesInfo->totalObjects() : 0; }

void OFProfileController::bannerProfilePictureTouched() {
    // The picture chooser opens only from the player's own page, and not while parental controls
    // are on.
    if (!isOwnProfile()) return;
    OFSession* session = VuzoVedev::session();
    if (session && session->parentalControlsEnabled()) return;
    UIViewController* chooser = OFControllerLoaderObjC::loader()->load("SelectProfilePicture");
    if (chooser && navigationController()) navigationController()->pushViewController(chooser, true);
}

// --- appearing and loading -------------------------------------------------------------

void OFProfileController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    refreshTitle();
}

void OFProfileController::refreshTitle() {
    OFUser* user = getUser();
    // Three cases: an override still being fetched uses the name passed in, a known user their own
    // name, and with neither the title is just "Profile". Example: user_name "Player1" gives
    // "Player1's Profile" before the user arrives.
    if (!mUserIdOverride.empty() && !user) setTitle(NSFormat("%@'s Profile", mUserNameOverride));
    else if (user) setTitle(NSFormat("%@'s Profile", user->name()));
    else setTitle("Profile");
}

void OFProfileController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // The counts load once; a load under way is not started again.
    if (mFriendsInfo || mGamesInfo || mLoading) return;
    // Set before the request goes out, so appearing again meanwhile sends no second one. A failure
    // clears it and leaves both headers null, so the next appearance tries again.
    mLoading = true;
    showLoadingScreen();
    // On such a retry the user may already be there from the first attempt; then only the profile
    // is requested.
    if (!mUserIdOverride.empty() && !mUserOverride) {
        OFUserService::getUser(mUserIdOverride, OFInvocation::invocationForTarget(this, sel("_getUserSuccess:")),
                               OFInvocation::invocationForTarget(this, sel("_requestFailed")));
        return;
    }
    loadProfile();
}

void OFProfileController::loadProfile() {
    OFUser* user = getUser();
    if (!user) {
        // Called directly, because no request was sent whose failure would take down the loading
        // screen and clear mLoading.
        _requestFailed();
        return;
    }
    OFProfileService::getProfileForUser(user->resourceId(),
                                        OFInvocation::invocationForTarget(this, sel("_profileDownloadSucceeded:")),
                                        OFInvocation::invocationForTarget(this, sel("_requestFailed")));
}

void OFProfileController::_requestFailed() {
    // Shared by the user fetch, the profile download and the follow toggle. It shows no message;
    // the page just stays as it was.
    mLoading = false;
    hideLoadingScreen();
}

void OFProfileController::_getUserSuccess(NSObject* data) {
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    OFUser* user = series && series->count() > 0 ? dynamic_cast<OFUser*>(series->objectAtIndex(0)) : nullptr;
    if (!user) {
        _requestFailed();
        return;
    }
    // Stored first, because refreshTitle and loadProfile below both read the player through
    // getUser, which returned null until now.
    mUserOverride = user;
    // Gives the frame the fetched player as its user context in place of the earlier one. Without
    // a framed navigation, or once the page has left it, this step is skipped.
    if (OFFramedNavigationController* f = framed(navigationController())) f->changeUserContext(user);
    refreshTitle();
    loadProfile();
}

// Examples: own page with 1 gives "You have 1 friend", "Player1" with 3 gives "Player1 has 3
// friends", and 0 gives "Player1 has not added any friends". The singular test count < 2 sits
// behind count > 0, so it means exactly 1.
std::string OFProfileController::friendsText(const std::string& name, bool own, int count) {
    const std::string who = own ? std::string("You") : name;
    const char* verb = own ? "have" : "has";
    if (count > 0) return NSFormat("%@ %@ %d %@", who, std::string(verb), count, std::string(count < 2 ? "friend" : "friends"));
    return NSFormat("%@ %@ not added any friends", who, std::string(verb));
}

// Built like friendsText: "You have played 1 game", "Player1 has played 2 games", and for 0
// "Player1 has not played any games".
std::string OFProfileController::gamesText(const std::string& name, bool own, int count) {
    const std::string who = own ? std::string("You") : name;
    const char* verb = own ? "have" : "has";
    if (count > 0) return NSFormat("%@ %@ played %d %@", who, std::string(verb), count, std::string(count < 2 ? "game" : "games"));
    return NSFormat("%@ %@ not played any games", who, std::string(verb));
}

void OFProfileController::_profileDownloadSucceeded(NSObject* data) {
    mLoading = false;
    hideLoadingScreen();
    // Cleared first, so a reply that lacks a section reads as a count of 0 and not as the previous
    // one. If neither header arrives, viewDidAppear will load again.
    mFriendsInfo = nullptr;
    mGamesInfo = nullptr;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(data)) {
        for (NSObject* object : *series) {
            auto* section = dynamic_cast<OFTableSectionDescription*>(object);
            OFPaginatedSeriesHeader* header = section && section->page() ? section->page()->header() : nullptr;
            if (!section) continue;
            // Sections are told apart by identifier, not by position, so their order in the reply
            // does not matter. A section without a page leaves its header null.
            if (section->identifier() == "friends") mFriendsInfo = header;
            else if (section->identifier() == "games") mGamesInfo = header;
        }
    }
    OFUser* user = getUser();
    const bool own = isOwnProfile();
    // On the player's own page the action panel is hidden; the friend and message actions are for
    // other players.
    if (mActionPanelView) mActionPanelView->setHidden(own);
    _updateFriendButtonState(user && user->followedByLocalUser());
    if (mImButton) mImButton->setHidden(!VuzoVedev::allowUserGeneratedContent());
    const std::string name = user ? user->name() : std::string();
    if (mFriendsSubtextLabel) mFriendsSubtextLabel->setText(friendsText(name, own, friendsCount()));
    if (mGamesSubtextLabel) mGamesSubtextLabel->setText(gamesText(name, own, gamesCount()));
    if (own) OFProfileService::viewedOwnProfilePage();
}

void OFProfileController::_updateFriendButtonState(bool followed) {
    // The outlet is held as a more general type; if it is missing or not an OFDefaultButton, the
    // state change is skipped.
    auto* button = dynamic_cast<OFDefaultButton*>(mToggleFriendButton.get());
    if (!button) return;
    if (followed) OFRedBorderedButton::setupButton(button);
    else OFGreenBorderedButton::setupButton(button);
    const std::string title = followed ? "Remove Friend" : "Add Friend";
    // A UIButton uses the normal title for another state only if that state has none of its own.
    // Setting all four also replaces titles the layout may have given them.
    for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled, UIControlStateSelected})
        button->setTitle(title, state);
}

// --- the actions ---------------------------------------------------------------------------

void OFProfileController::onFriendsClicked() {
    // This also blocks taps before the counts have arrived, since they read as 0 until then.
    if (friendsCount() == 0 || !navigationController()) return;
    if (UIViewController* friends = OFControllerLoaderObjC::loader()->load("Friends"))
        navigationController()->pushViewController(friends, true);
}

void OFProfileController::onGamesClicked() {
    if (gamesCount() == 0 || !navigationController()) return;
    if (UIViewController* games = OFControllerLoaderObjC::loader()->load("PlayedGame")) {
        games->setTitle("Games Played");
        navigationController()->pushViewController(games, true);
    }
}

void OFProfileController::onToggleFollowing() {
    OFUser* user = getUser();
    if (!user || isOwnProfile()) return;
    showLoadingScreen();
    OFInvocation* success = OFInvocation::invocationForTarget(this, sel("onFollowChangedState"));
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("_requestFailed"));
    // The current flag decides the direction, and it is not changed here: it flips in
    // onFollowChangedState once the request has succeeded, so a failure leaves the user and the
    // button as they were.
    if (user->followedByLocalUser()) OFFriendsService::makeLocalUserStopFollowing(user->resourceId(), success, failure);
    else OFFriendsService::makeLocalUserFollow(user->resourceId(), success, failure);
}

void OFProfileController::onFollowChangedState() {
    hideLoadingScreen();
    OFUser* user = getUser();
    if (!user) return;
    // The success callback carries no data, so the new state is taken as the opposite of the
    // stored flag. This holds only as long as nothing else changes that flag while the request
    // runs.
    const bool followed = !user->followedByLocalUser();
    user->setFollowedByLocalUser(followed);
    _updateFriendButtonState(followed);
    // Read before the posts, so both branches count from the earlier value. Examples: befriending
    // a follower with 3 pending leaves 2, with 0 it stays 0; removing a friend who still follows
    // turns 2 into 3. For a user who does not follow back the number is unchanged.
    const long pending = VuzoVedev::pendingFriendsCount();
    if (followed) {
        VuzoVedev::postAddFriend(user);
        // A follower befriended back is no longer pending.
        if (user->followsLocalUser() && pending >= 1) VuzoVedev::setPendingFriendsCount(pending - 1);
    } else {
        VuzoVedev::postRemoveFriend(user);
        if (user->followsLocalUser()) VuzoVedev::setPendingFriendsCount(pending + 1);
    }
}

void OFProfileController::onInstantMessage() {
    OFUser* user = getUser();
    if (!user) return;
    showLoadingScreen();
    OFLog(kOFLogRankDiagnostic, "get page context: %s", user->name().c_str());
    OFConversationService::startConversationWithUser(user->resourceId(),
                                                     OFInvocation::invocationForTarget(this, sel("_conversationStarted:")),
                                                     OFInvocation::invocationForTarget(this, sel("_conversationError")),
                                                     /*callerTellsFailure=*/true);
}

void OFProfileController::_conversationStarted(NSObject* data) {
    // Done before the checks below, so an early return does not leave the loading screen up.
    hideLoadingScreen();
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    // Exactly one conversation is expected; an empty reply or one with several counts as none, and
    // the page stays without a message.
    auto* conversation = series && series->count() == 1 ? dynamic_cast<OFConversation*>(series->objectAtIndex(0)) : nullptr;
    // A page already left pushes nothing.
    if (!conversation || !navigationController()) return;
    // A reply that names only the conversation is with the player of this page:
    // without a player the conversation would show no title and no message box.
    OFUser* other = conversation->otherUser() ? conversation->otherUser() : getUser();
    navigationController()->pushViewController(OFConversationController::conversationWithId(conversation->resourceId(), other),
                                               true);
}

void OFProfileController::_conversationError() {
    hideLoadingScreen();
    UIAlertView::alertWithTitle("Error", "An error occurred. Please try again later.", nullptr, "Ok", {})->show();
}

void OFProfileController::onFlag() {
    OFUser* user = getUser();
    if (!user || isOwnProfile()) return;
    // With both the forum post and its thread view set, the report names the post along with the
    // player and is tied to the thread. If either is missing, it names only the player and goes
    // through the root controller.
    if (mReportUserForumPost && mForumThreadView)
        OFAbuseReporter::reportAbuseByUserForumPost(user->resourceId(), mReportUserForumPost->resourceId(),
                                                    mForumThreadView);
    else
        OFAbuseReporter::reportAbuseByUser(user->resourceId(), VuzoVedev::getRootController());
}
