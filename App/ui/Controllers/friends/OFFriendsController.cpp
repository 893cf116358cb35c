/*
 * Shows a player's friends and, for the local player, the pending requests, from one list that
 * mCurTabType switches. Selecting a tab sets that field and reloads; the request hooks read it to
 * choose the service call, and onResourcesDownloaded reads it to update the counts and the right
 * bar button. Removals go to the server first, and their answers adjust the pending count and
 * reload. Notifications keep the badge and mFriendCount current between downloads. Two flags,
 * mRefreshOnNextDidAppear and mAlwaysRefresh, carry the wish for a fresh list over to the next
 * time the screen appears.
 */
#include "OFFriendsController.h"

#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFControllerLoaderObjC.h"
#include "OFFriendsHeaderController.h"
#include "OFFriendsService.h"
#include "OFImportFriendsController.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFProfileController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFriendsController, OFTableSequenceControllerHelper,
    cls.method("profileUsersChanged:comparedToUser:", &OFFriendsController::profileUsersChanged);
    cls.method("onFollowingSelected", &OFFriendsController::onFollowingSelected);
    cls.method("onFollowersSelected", &OFFriendsController::onFollowersSelected);
    cls.method("findFriendsPressed", &OFFriendsController::findFriendsPressed);
    cls.method("_toggleEditing", &OFFriendsController::_toggleEditing);
    cls.method("friendPresenceDidChange:", &OFFriendsController::friendPresenceDidChange);
    cls.method("_notificationCallback:", &OFFriendsController::_notificationCallback);
    cls.method("_removedFriend:user:", &OFFriendsController::_removedFriend);
    cls.method("_removedPendingFriend", &OFFriendsController::_removedPendingFriend);
    cls.method("_failedRemoving", &OFFriendsController::_failedRemoving);
)

namespace {
// These texts are also the keys by which the header finds a tab, so addTab, setBadgeValue and
// showTab must be given the same ones.
constexpr const char* kFriendsTabName = "Friends";
constexpr const char* kPendingTabName = "Pending";

// The stored count is a long and the badge takes an int, so it is clamped at both ends: -3 becomes
// 0, and anything over 2147483647 becomes 2147483647.
int friendsBadgeValue(long count) { return count < 0 ? 0 : count > 0x7fffffff ? 0x7fffffff : static_cast<int>(count); }

// Users in a downloaded page, whether it came sectioned or flat.
int countUsers(OFPaginatedSeries* series) {
    // Sections are counted by recursion: two sections with 3 and 4 users give 7. A section without
    // a page adds 0, and objects of other kinds are skipped.
    int n = 0;
    if (!series) return 0;
    for (NSObject* object : *series) {
        if (dynamic_cast<OFUser*>(object)) ++n;
        else if (auto* section = dynamic_cast<OFTableSectionDescription*>(object)) n += countUsers(section->page());
    }
    return n;
}

// The page header of the first section (or of the series itself).
OFPaginatedSeriesHeader* firstHeader(OFPaginatedSeries* series) {
    if (!series) return nullptr;
    // The series' own header wins; the sections are searched only when it has none. Null means
    // that no header was found anywhere.
    if (series->header()) return series->header();
    for (NSObject* object : *series)
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(object))
            if (section->page() && section->page()->header()) return section->page()->header();
    return nullptr;
}
}  // namespace

bool OFFriendsController::initWithNibName(const std::string& nibName, NSBundle* bundle) {
    if (!OFTableSequenceControllerHelper::initWithNibName(nibName, bundle)) return false;
    // Both ways of creating the screen must end in _sharedInit, or the screen would miss the
    // friend notifications.
    _sharedInit();
    return true;
}

bool OFFriendsController::initWithCoder(NSCoder* coder) {
    if (!OFTableSequenceControllerHelper::initWithCoder(coder)) return false;
    _sharedInit();
    return true;
}

void OFFriendsController::_sharedInit() {
    // Registering twice could deliver each notification twice, and mFriendCount would then move by
    // two for one friend.
    if (mObserving) return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // These three are observed for the whole life of the screen, so the counts also follow changes
    // made while another screen is in front.
    for (const char* name : {OFNSNotificationPendingFriendCountChanged, OFNSNotificationAddFriend, OFNSNotificationRemoveFriend})
        center->addObserver(this, sel("_notificationCallback:"), name, nullptr);
    mObserving = true;
}

OFFriendsController::~OFFriendsController() {
    // The notification center does not retain its observers, so a destroyed screen must not stay
    // registered. This form drops every registration at once.
    if (mObserving || mObservingPresence) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Without a page user the answer is false, so the screen then behaves as it does for another
// player.
bool OFFriendsController::localUsersFriends() {
    OFUser* user = getPageContextUser();
    return user && user->isLocalUser();
}

// --- list hooks -----------------------------------------------------------------------

void OFFriendsController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "User";
}

NSObject* OFFriendsController::getService() { return OFFriendsService::sharedInstance(); }

void OFFriendsController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFFriendsController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    OFUser* user = getPageContextUser();
    const std::string userId = user ? user->resourceId() : std::string();
    if (mCurTabType == kFriendsTab)
        // One complete alphabetical list: the page is not asked for.
        OFFriendsService::getAllUsersFollowedByUserAlphabetical(userId, success, failure);
    else if (mCurTabType == kPendingTab)
        OFFriendsService::getUsersFollowingUser(userId, true, static_cast<int>(page), success, failure);
}

std::string OFFriendsController::getTableHeaderControllerName() {
    return localUsersFriends() ? "FriendsHeader" : "";
}

void OFFriendsController::onTableHeaderCreated(UIViewController* controller) {
    auto* header = dynamic_cast<OFFriendsHeaderController*>(controller);
    if (!header) return;
    // onResourcesDownloaded throws the header away, so this runs again for new data and has to
    // restore tabs, badge and selection from the stored state. The tabs are added first because
    // the badge and the selection refer to them by name.
    header->setCallbackTarget(this);
    header->addTab(kFriendsTabName, "onFollowingSelected");
    header->addTab(kPendingTabName, "onFollowersSelected");
    header->setIsDisplayingForLocalUser(localUsersFriends());
    header->setBadgeValue(friendsBadgeValue(VuzoVedev::pendingFriendsCount()), kPendingTabName);
    header->showTab(mCurTabType != kFriendsTab ? kPendingTabName : kFriendsTabName);
}

std::string OFFriendsController::noDataFoundMessage(bool localUser, int tab) {
    if (localUser)
        return tab == kPendingTab ? "Here's where you'll find any pending friend requests.  You can choose to either add "
                                    "them to your Friends list or delete the request."
                                  : "You have not added any VuzoVedev friends yet. Check the Pending tab to see who "
                                    "wants to friend you!";
    return tab == kPendingTab ? "This user has no pending friends." : "This user has not added any VuzoVedev friends yet.";
}

std::string OFFriendsController::getNoDataFoundMessage() { return noDataFoundMessage(localUsersFriends(), mCurTabType); }

UIViewController* OFFriendsController::getNoDataFoundViewController() {
    // The import screen stands in only on the local player's Friends tab and only while
    // mFriendCount is 0. In the other cases null is returned, and getNoDataFoundMessage has the
    // text for the tab.
    if (!localUsersFriends() || mCurTabType != kFriendsTab || mFriendCount != 0) return nullptr;
    setEditing(false, false);
    // shouldAlwaysRefreshWhenShown now answers true, so the list is fetched again after an import.
    // The flag stays set until a viewDidAppear that takes its refresh branch clears it.
    mAlwaysRefresh = true;
    auto* import = dynamic_cast<OFImportFriendsController*>(OFControllerLoaderObjC::loader()->load("ImportFriends"));
    if (!import) return nullptr;
    // The importer works through this screen's stack and loading screen.
    import->setController(this);
    return import;
}

void OFFriendsController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (!user) return;
    OFProfileController::showProfileForUser(user);
    // The friendship can change on the profile screen, so the list is fetched again on return.
    mRefreshOnNextDidAppear = true;
}

void OFFriendsController::onResourcesDownloaded(OFPaginatedSeries* series) {
    // A fresh header for the new data: the base builds it again.
    clearTableHeaderController();
    if (mCurTabType == kPendingTab) {
        // This tab is paged, so the total comes from the page header and not from the rows: a page
        // of 20 out of 45 requests stores 45. Without a header the stored count is kept.
        if (OFPaginatedSeriesHeader* header = firstHeader(series)) VuzoVedev::setPendingFriendsCount(header->totalObjects());
        // With requests left the tab gets its Edit or Done button. With none, control falls
        // through to the last line, which removes the button.
        if (VuzoVedev::pendingFriendsCount() != 0) {
            _updateEditButtonState();
            return;
        }
    } else if (mCurTabType == kFriendsTab) {
        // The friends request brings the complete list, so counting its users gives the real total
        // and replaces whatever the notifications had added or subtracted.
        mFriendCount = countUsers(series);
        if (localUsersFriends()) {
            // The local player gets the Add button here; for another player's list control falls
            // through and the button is removed.
            navigationItem()->setRightBarButtonItem(
                UIBarButtonItem::systemItem(UIBarButtonSystemItemAdd, this, sel("findFriendsPressed")));
            return;
        }
    } else {
        return;
    }
    navigationItem()->setRightBarButtonItem(nullptr);
}

// Passes the removal on to the server; success and failure both end in a reload. On the Friends
// tab the local player stops following the user, and otherwise the user is removed as a follower.
// Only the first needs the user in its answer, so that invocation carries it along.
void OFFriendsController::onResourceWasDeleted(NSObject* resource) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (!user) return;
    showLoadingScreen();
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("_failedRemoving"));
    if (mCurTabType == kFriendsTab)
        OFFriendsService::makeLocalUserStopFollowing(
            user->resourceId(), OFInvocation::invocationForTargetWithUserParam(this, sel("_removedFriend:user:"), user),
            failure);
    else
        OFFriendsService::removeLocalUsersFollower(
            user->resourceId(), OFInvocation::invocationForTarget(this, sel("_removedPendingFriend")), failure);
}

void OFFriendsController::profileUsersChanged(NSObject*, NSObject*) { reloadDataFromServer(); }

// --- appearing ---------------------------------------------------------------------------

void OFFriendsController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle(localUsersFriends() ? "Rivor Friends" : "Friends");
    // Presence is watched only while the screen is showing. The flag prevents a second
    // registration when viewWillAppear comes twice without a viewDidDisappear between.
    if (!mObservingPresence) {
        NSNotificationCenter::defaultCenter()->addObserver(this, sel("friendPresenceDidChange:"),
                                                           OFNSNotificationFriendPresenceChanged, nullptr);
        mObservingPresence = true;
    }
}

void OFFriendsController::viewDidAppear(bool animated) {
    if (mRefreshOnNextDidAppear) {
        // Raised just around the base call, which can ask for it through
        // shouldAlwaysRefreshWhenShown, so later appearances do not reload without a reason.
        mAlwaysRefresh = true;
        OFTableSequenceControllerHelper::viewDidAppear(animated);
        mAlwaysRefresh = false;
    } else {
        OFTableSequenceControllerHelper::viewDidAppear(animated);
    }
    mRefreshOnNextDidAppear = false;
}

void OFFriendsController::viewDidDisappear(bool animated) {
    if (mObservingPresence) {
        // Removes the presence registration by name; the three from _sharedInit must remain.
        NSNotificationCenter::defaultCenter()->removeObserver(this, OFNSNotificationFriendPresenceChanged, nullptr);
        mObservingPresence = false;
    }
    OFTableSequenceControllerHelper::viewDidDisappear(animated);
}

// --- actions -------------------------------------------------------------------------------

void OFFriendsController::onFollowingSelected() {
    // The tab is set before the reload because the request is chosen from it. Editing ends because
    // the local player's Friends tab has an Add button in place of the Done button.
    mCurTabType = kFriendsTab;
    setEditing(false, false);
    reloadDataFromServer();
}

void OFFriendsController::onFollowersSelected() {
    mCurTabType = kPendingTab;
    reloadDataFromServer();
}

void OFFriendsController::findFriendsPressed() {
    mRefreshOnNextDidAppear = true;
    if (UIViewController* import = OFControllerLoaderObjC::loader()->load("ImportFriends"))
        if (navigationController()) navigationController()->pushViewController(import, true);
    // Switches to the Friends tab so that the refresh on return loads the list an import would
    // have changed.
    mCurTabType = kFriendsTab;
    setEditing(false, false);
}

void OFFriendsController::_toggleEditing() {
    // The mode is flipped first, since the button is chosen from isEditing.
    setEditing(!isEditing(), false);
    _updateEditButtonState();
}

void OFFriendsController::_updateEditButtonState() {
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::systemItem(
        isEditing() ? UIBarButtonSystemItemDone : UIBarButtonSystemItemEdit, this, sel("_toggleEditing")));
}

void OFFriendsController::friendPresenceDidChange(NSObject*) { reloadDataFromServer(); }

void OFFriendsController::_notificationCallback(NSObject* object) {
    auto* notification = dynamic_cast<NSNotification*>(object);
    if (!notification) return;
    const std::string& name = notification->name();
    // Only the badge changes, in place and without a reload. When no friends header exists the
    // cast gives null, and the next header reads the count as it is built.
    if (name == OFNSNotificationPendingFriendCountChanged) {
        if (auto* header = dynamic_cast<OFFriendsHeaderController*>(tableHeaderController()))
            header->setBadgeValue(friendsBadgeValue(VuzoVedev::pendingFriendsCount()), kPendingTabName);
    } else if (name == OFNSNotificationAddFriend) {
        // Keeps the count usable until the next Friends download sets it afresh; the reload waits
        // until the screen appears again.
        ++mFriendCount;
        mRefreshOnNextDidAppear = true;
    } else if (name == OFNSNotificationRemoveFriend) {
        --mFriendCount;
        mRefreshOnNextDidAppear = true;
    }
}

void OFFriendsController::_removedFriend(NSObject*, NSObject* object) {
    auto* user = dynamic_cast<OFUser*>(object);
    // A removed friend who still follows the local player becomes a pending request again, so a
    // count of 2 turns into 3.
    if (user && user->followsLocalUser()) VuzoVedev::setPendingFriendsCount(VuzoVedev::pendingFriendsCount() + 1);
    if (user) VuzoVedev::postRemoveFriend(user);
    reloadDataFromServer();
}

void OFFriendsController::_removedPendingFriend() {
    const long pending = VuzoVedev::pendingFriendsCount();
    // The last request is gone and there are no friends either, so the screen moves to the Friends
    // tab, where the import screen can take the place of an empty list. The count read above is
    // the one from before this removal, hence the test against 1.
    if (mFriendCount == 0 && pending == 1) {
        mCurTabType = kFriendsTab;
        setEditing(false, false);
    }
    // Never below none: the badge would read -1.
    VuzoVedev::setPendingFriendsCount(pending > 0 ? pending - 1 : 0);
    reloadDataFromServer();
}

// Asks for the list again so that it shows what the server still holds.
void OFFriendsController::_failedRemoving() { reloadDataFromServer(); }
