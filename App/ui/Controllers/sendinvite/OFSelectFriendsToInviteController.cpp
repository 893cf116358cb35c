/*
 * Shows the friends who can be invited as a check list and hands the checked ones back to the
 * entry screen. Once the screen has appeared it asks whether the local user follows anyone; that
 * answer starts the list refresh, at once or after a stall timer. Two flags, one for each request,
 * hold the loading screen up until the replies lower them. Taps change a copy of the selection,
 * which done() writes to the entry screen. The note that the list was already requested is kept
 * there too, so it outlives one picker.
 */
#include "OFSelectFriendsToInviteController.h"

#include "Foundation/NSIndexPath.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFFriendsService.h"
#include "OFFullScreenImportFriendsMessage.h"
#include "OFInvocation.h"
#include "OFSelectInviteTypeController.h"
#include "OFSelectableUserCell.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSelectFriendsToInviteController, OFTableSequenceControllerHelper,
    cls.method("done", &OFSelectFriendsToInviteController::done);
    cls.method("cancel", &OFSelectFriendsToInviteController::cancel);
    cls.method("shouldAlwaysShowNavBar", &OFSelectFriendsToInviteController::shouldAlwaysShowNavBar);
    cls.method("localUserFollowingAnyone:", &OFSelectFriendsToInviteController::localUserFollowingAnyone);
    cls.method("localUserFollowingAnyoneFail", &OFSelectFriendsToInviteController::localUserFollowingAnyoneFail);
    cls.method("_refreshDataNow", &OFSelectFriendsToInviteController::_refreshDataNow);
    // The list's replies come through its forwarder by these names: the
    // download is over before the base hides the loading screen.
    cls.method("_onDataLoadedWrapper:", &OFSelectFriendsToInviteController::_friendsLoaded);
    cls.method("_onDataFailedLoading:", &OFSelectFriendsToInviteController::_friendsFailed);
)

OFSelectFriendsToInviteController* OFSelectFriendsToInviteController::inviteController(
    OFSelectInviteTypeController* inviteType, NSArray* alreadySelected) {
    auto* picker = dynamic_cast<OFSelectFriendsToInviteController*>(
        OFControllerLoaderObjC::loader()->load("SelectFriendsToInvite"));
    if (!picker) return nullptr;
    picker->setTitle("Invite Friends");
    picker->mInviteTypeController = inviteType;
    // The entry screen remembers whether a picker has already requested the list: the first picker
    // starts with false and refreshes at once, a second one of the same flow starts with true and
    // waits 5.0 s.
    picker->mStallNextRefresh = inviteType && inviteType->friendsListRequested();
    picker->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::titled("Done", UIBarButtonItemStylePlain, picker, sel("done")));
    picker->navigationItem()->setHidesBackButton(true);
    // A copy, so that checking and unchecking here leaves the entry screen's list alone until
    // done().
    picker->mSelectedUsers = alreadySelected ? NSMutableArray::arrayWithArray(alreadySelected) : NSMutableArray::array();
    return picker;
}

OFSelectFriendsToInviteController::~OFSelectFriendsToInviteController() {
    // A pending timer is aimed at this object and must not fire once it is gone.
    if (mStallTimer) mStallTimer->invalidate();
}

NSObject* OFSelectFriendsToInviteController::getService() { return OFFriendsService::sharedInstance(); }

void OFSelectFriendsToInviteController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "SelectableUser";
}

void OFSelectFriendsToInviteController::onSectionsCreated(NSMutableArray* sections) {
    if (!sections || sections->count() == 0) return;
    if (auto* first = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0)))
        first->setTitle("Friends To Invite");
}

// --- loading ------------------------------------------------------------------------------

void OFSelectFriendsToInviteController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    showLoadingScreen();
}

void OFSelectFriendsToInviteController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // Raised before the request, so that a reply delivered during the call is not overwritten.
    mAnyFriendsDownloadOutstanding = true;
    OFFriendsService::isLocalUserFollowingAnyone(
        OFInvocation::invocationForTarget(this, sel("localUserFollowingAnyone:")),
        OFInvocation::invocationForTarget(this, sel("localUserFollowingAnyoneFail")));
}

void OFSelectFriendsToInviteController::localUserFollowingAnyone(NSObject* number) {
    // A screen popped before the answer does nothing with it.
    if (!navigationController()) return;
    // Lowered first, because hideLoadingScreen() does nothing while it is up.
    mAnyFriendsDownloadOutstanding = false;
    hideLoadingScreen();
    auto* value = NSCast<NSNumber>(number);
    // A null answer or one that is not a number counts as following no one; the value only picks
    // the text of the empty list's message.
    mFollowingAnyone = value && value->boolValue();
    _refreshData();
}

// On failure no list is requested, and mFollowingAnyone keeps its earlier value.
void OFSelectFriendsToInviteController::localUserFollowingAnyoneFail() {
    if (!navigationController()) return;
    mAnyFriendsDownloadOutstanding = false;
    hideLoadingScreen();
}

void OFSelectFriendsToInviteController::_refreshData() {
    if (!mStallNextRefresh) {
        _refreshDataNow();
        return;
    }
    showLoadingScreen();
    // A second refresh during the wait restarts it, so one request leaves instead of two.
    if (mStallTimer) mStallTimer->invalidate();
    mStallTimer = NSTimer::scheduledTimerWithTimeInterval(kRefreshStall, this, sel("_refreshDataNow"), nullptr, false);
}

void OFSelectFriendsToInviteController::_refreshDataNow() {
    mStallTimer = nullptr;
    OFTableSequenceControllerHelper::_refreshData();
}

void OFSelectFriendsToInviteController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
    // Kept from now on: every later refresh of this screen, and of the next
    // picker of the same flow, waits.
    mStallNextRefresh = true;
    if (mInviteTypeController) mInviteTypeController->setFriendsListRequested(true);
}

void OFSelectFriendsToInviteController::doIndexActionWithPage(unsigned page, OFInvocation* success,
                                                             OFInvocation* failure) {
    mFriendsDownloadOutstanding = true;
    OFFriendsService::getInvitableFriends(static_cast<int>(page), success, failure);
}

void OFSelectFriendsToInviteController::_friendsLoaded(NSObject* data) {
    mFriendsDownloadOutstanding = false;
    OFTableSequenceControllerHelper::_onDataLoadedWrapper(data, false);
}

void OFSelectFriendsToInviteController::_friendsFailed(NSObject* data) {
    // A failure ends the download as well; with the flag still up the loading screen would stay.
    mFriendsDownloadOutstanding = false;
    OFTableSequenceControllerHelper::_onDataFailedLoading(data);
}

// Two requests share one loading screen. If the friends list is still on its way when the answer
// about following comes in, the screen stays up until the list's reply.
void OFSelectFriendsToInviteController::hideLoadingScreen() {
    if (!mFriendsDownloadOutstanding && !mAnyFriendsDownloadOutstanding) OFTableSequenceControllerHelper::hideLoadingScreen();
}

void OFSelectFriendsToInviteController::viewWillDisappear(bool animated) {
    mFriendsDownloadOutstanding = false;
    mAnyFriendsDownloadOutstanding = false;
    // A stalled refresh does not outlive the screen's appearance.
    if (mStallTimer) mStallTimer->invalidate();
    mStallTimer = nullptr;
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
}

// --- check marks --------------------------------------------------------------------------

long OFSelectFriendsToInviteController::_userIsAtSelectedIndex(OFUser* user) {
    if (!user || !mSelectedUsers) return -1;
    for (unsigned i = 0; i < mSelectedUsers->count(); ++i) {
        auto* selected = dynamic_cast<OFUser*>(mSelectedUsers->objectAtIndex(i));
        // Matched by id and not by pointer, since a fresh download may bring new objects for the
        // same users. With ids 7, 9 and 12 selected, a user with id 9 gives 1 and one with id 5
        // gives -1.
        if (selected && selected->resourceId() == user->resourceId()) return static_cast<long>(i);
    }
    return -1;
}

void OFSelectFriendsToInviteController::onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) {
    auto* selectable = dynamic_cast<OFSelectableUserCell*>(cell);
    // The mark is worked out from the selection whenever a cell gets a resource, so a cell reused
    // for another friend does not keep the old mark.
    if (selectable) selectable->setChecked(_userIsAtSelectedIndex(dynamic_cast<OFUser*>(resource)) >= 0);
}

void OFSelectFriendsToInviteController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    if (auto* user = dynamic_cast<OFUser*>(resource)) toggleSelectionOfUser(user);
}

void OFSelectFriendsToInviteController::toggleSelectionOfUser(OFUser* user) {
    if (!mSelectedUsers) mSelectedUsers = NSMutableArray::array();
    NSIndexPath* path = getFirstIndexPathForResource(user);
    // A user the list does not show cannot be toggled, even when selected.
    if (!path) return;
    // Null for a row that is off screen; the selection still changes, and the mark follows when
    // the row gets its cell.
    auto* cell = dynamic_cast<OFSelectableUserCell*>(tableView()->cellForRowAtIndexPath(path));
    NSObject* shown = getResourceAtIndexPath(path);
    const long index = _userIsAtSelectedIndex(user);
    if (index < 0) {
        if (cell) cell->setChecked(true);
        mSelectedUsers->addObject(shown ? shown : user);
    } else {
        if (cell) cell->setChecked(false);
        mSelectedUsers->removeObjectAtIndex(static_cast<unsigned>(index));
    }
    tableView()->deselectRowAtIndexPath(path, true);
}

UIViewController* OFSelectFriendsToInviteController::getNoDataFoundViewController() {
    auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(
        OFControllerLoaderObjC::loader()->load("HeaderedFullscreenImportFriendsMessage"));
    if (!message) return nullptr;
    // Loads the view, which has to exist before its label can be given a text.
    message->view();
    if (mFollowingAnyone && message->messageLabel())
        message->messageLabel()->setText(
            NSFormat("All of your friends have %@. You can make more friends by importing them from Facebook or "
                     "Twitter or find friends by their VuzoVedev name.",
                     VuzoVedev::applicationDisplayName()));
    message->setOwner(this);
    return message;
}

// --- leaving ------------------------------------------------------------------------------

void OFSelectFriendsToInviteController::done() {
    // Popping may drop the last reference to this screen, so it is held until the method returns.
    Ref<OFSelectFriendsToInviteController> keep(this);
    // Handed over before the pop; updateSelectedType() copies the list and refreshes the row's
    // count.
    if (mInviteTypeController) mInviteTypeController->updateSelectedType(OFSelectInviteTypeController::kInviteTypeFriends, mSelectedUsers);
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OFSelectFriendsToInviteController::cancel() {
    // Closes the whole modal and leaves the entry screen's selection as it was.
    if (UIViewController* root = VuzoVedev::getRootController()) root->dismissModalViewControllerAnimated(true);
}
