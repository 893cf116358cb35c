/*
 * Lists the friends who can be challenged, keeps the checked ones, and sends them a new challenge
 * or a result in reply. Both kinds of sending meet in send(), which checks selection and
 * connection, shows the loading screen and hands the service two invocations that lead to the
 * success or failure method. mSelectedUsers is the truth about what is checked; the rows only
 * mirror it and are redrawn from it. Refreshing passes through a gate that lets the first load go
 * at once and delays later ones by a timer. Closing first cuts off any pending answer.
 */
#include "OFSendChallengeController.h"

#include "Foundation/NSStringFormat.h"
#include "OFChallenge.h"
#include "OFChallengeDelegate.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFCompletedChallengeHeaderController.h"
#include "OFControllerLoaderObjC.h"
#include "OFDefaultTextField.h"
#include "OFFriendsService.h"
#include "OFFullScreenImportFriendsMessage.h"
#include "OFInvocation.h"
#include "OFReachability.h"
#include "OFRequestHandle.h"
#include "OFSelectableUserCell.h"
#include "OFSendChallengeHeaderController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "VuzoVedev.h"

// These names are what sel() and performSelector look up at run time: the result header's button
// reaches submitChallengeBack by its string, and the timer reaches _refreshDataNow. Renaming a
// method means changing its string here and at its callers.
NS_IMPLEMENT_CLASS(OFSendChallengeController, OFTableSequenceControllerHelper,
    cls.method("setChallengeDefinitionId:", &OFSendChallengeController::setChallengeDefinitionId);
    cls.method("setChallengeText:", &OFSendChallengeController::setChallengeText);
    cls.method("setHiddenText:", &OFSendChallengeController::setHiddenText);
    cls.method("submitChallenge", &OFSendChallengeController::submitChallenge);
    cls.method("shouldAlwaysShowNavBar", &OFSendChallengeController::shouldAlwaysShowNavBar);
    cls.method("submitChallengeBack", &OFSendChallengeController::submitChallengeBack);
    cls.method("tryChallengeAgain", &OFSendChallengeController::tryChallengeAgain);
    cls.method("cancel", &OFSendChallengeController::cancel);
    cls.method("challengeSubmittedSuccess", &OFSendChallengeController::challengeSubmittedSuccess);
    cls.method("challengeSubmittedFailure", &OFSendChallengeController::challengeSubmittedFailure);
    cls.method("_refreshDataNow", &OFSendChallengeController::_refreshDataNow);
)

OFSendChallengeController::~OFSendChallengeController() {
    // The timer and the send invocations both name this screen as their target, so both are cut
    // off before it goes.
    if (mStallTimer) mStallTimer->invalidate();
    dropSendReplies();
}

void OFSendChallengeController::setUserChallenge(OFChallengeToUser* v) { mUserChallenge = v; }

std::vector<std::string> OFSendChallengeController::selectedUserIds() const {
    std::vector<std::string> ids;
    for (const Ref<OFUser>& u : mSelectedUsers) ids.push_back(u->resourceId());
    return ids;
}

// Compares ids, not pointers, since a refresh may bring a new object for the same friend.
bool OFSendChallengeController::isSelected(OFUser* user) const {
    if (!user) return false;
    for (const Ref<OFUser>& u : mSelectedUsers)
        if (u->resourceId() == user->resourceId()) return true;
    return false;
}

// --- selecting ------------------------------------------------------------------------

void OFSendChallengeController::toggleSelectionOfUser(OFUser* user) {
    // A user without a row in the list cannot be toggled, and the selection stays unchanged.
    NSIndexPath* path = getFirstIndexPathForResource(user);
    if (!path) return;
    // The cell is null when the row is scrolled out of view. The selection still changes, and
    // onCellResourceChanged sets the check when the row is next filled.
    auto* cell = dynamic_cast<OFSelectableUserCell*>(tableView()->cellForRowAtIndexPath(path));
    auto* shown = dynamic_cast<OFUser*>(getResourceAtIndexPath(path));
    if (!shown) return;
    if (isSelected(shown)) {
        if (cell) cell->setChecked(false);
        // Erasing keeps the order of the rest, and the loop must stop there because the iterator
        // is no longer valid. After checking A, B and C, clearing and rechecking A gives B, C, A.
        for (auto it = mSelectedUsers.begin(); it != mSelectedUsers.end(); ++it)
            if ((*it)->resourceId() == shown->resourceId()) {
                mSelectedUsers.erase(it);
                break;
            }
    } else {
        if (cell) cell->setChecked(true);
        mSelectedUsers.emplace_back(shown);
    }
    tableView()->deselectRowAtIndexPath(path, true);
}

// --- sending --------------------------------------------------------------------------

std::string OFSendChallengeController::getUserMessage(UITextField* field) {
    if (!field) return "";
    // An untouched field sends its placeholder as the message.
    return field->text().empty() ? field->placeholder() : field->text();
}

void OFSendChallengeController::showNoFriendsSelectedMessage() {
    UIAlertView::alertWithTitle("No Friends Selected", "You must select at least one friend to challenge.", nullptr,
                                "OK", {})->show();
}

void OFSendChallengeController::showNoConnectionMessage() {
    UIAlertView::alertWithTitle("No internet connection", "You must have an internet connection to submit challenges.",
                                nullptr, "OK", {})->show();
}

void OFSendChallengeController::showSubmitFailedMessage() {
    UIAlertView::alertWithTitle("An error occurred", "Your challenge was not submitted. Please try again.", nullptr,
                                "OK", {})->show();
}

// The targets are cleared before the request is cancelled, so even an answer given during cancel()
// finds nobody to call. With nothing pending this does nothing, so every exit can call it.
void OFSendChallengeController::dropSendReplies() {
    if (mSendSuccess) mSendSuccess->setTarget(nullptr);
    if (mSendFailure) mSendFailure->setTarget(nullptr);
    mSendSuccess = nullptr;
    mSendFailure = nullptr;
    if (mSendRequest) mSendRequest->cancel();
    mSendRequest = nullptr;
}

void OFSendChallengeController::send(NSData* data, const std::string& inResponseTo) {
    // Both checks come before the loading screen, so an early return leaves none to take down.
    // With no friend checked and no connection, only the first alert appears.
    if (mSelectedUsers.empty()) {
        showNoFriendsSelectedMessage();
        return;
    }
    if (!OFReachability::isConnectedToInternet()) {
        showNoConnectionMessage();
        return;
    }
    // The message field belongs to whichever header getTableHeaderControllerName chose. If neither
    // cast fits, the field stays null and getUserMessage gives an empty message.
    UITextField* field = nullptr;
    if (auto* header = dynamic_cast<OFSendChallengeHeaderController*>(tableHeaderController()))
        field = header->userMessageTextField();
    else if (auto* completed = dynamic_cast<OFCompletedChallengeHeaderController*>(tableHeaderController()))
        field = completed->userMessageTextField();
    showLoadingScreen();
    // The answer goes through invocations this screen lets go of when it
    // closes: an answer for a closed screen reaches nothing.
    dropSendReplies();
    mSendSuccess = OFInvocation::invocationForTarget(this, sel("challengeSubmittedSuccess"));
    mSendFailure = OFInvocation::invocationForTarget(this, sel("challengeSubmittedFailure"));
    // A refusal is told by this screen's own alert alone.
    mSendRequest = OFChallengeService::sendChallenge(mChallengeDefinitionId, mChallengeText, data, getUserMessage(field),
                                                     mHiddenText, selectedUserIds(), inResponseTo, mSendSuccess.get(),
                                                     mSendFailure.get(), true);
}

// A new challenge carries the challenge data and an empty response id, while the reply below
// carries the result data and the id of the record it answers.
void OFSendChallengeController::submitChallenge() { send(mChallengeData, ""); }

void OFSendChallengeController::submitChallengeBack() {
    send(mResultData, mUserChallenge ? mUserChallenge->resourceId() : std::string());
}

void OFSendChallengeController::challengeSubmittedSuccess() {
    Ref<OFSendChallengeController> keep(this);
    // The request has been answered, so it is let go first and the cancel() below has nothing left
    // to cancel. The game hears that challenges were sent before it hears that the screen closed.
    mSendRequest = nullptr;
    hideLoadingScreen();
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (delegate && delegate->implements(OFChallengeDelegate::kUserSentChallenges)) delegate->userSentChallenges();
    cancel();
}

// The screen stays open with its selection and text, so the player can press send again.
void OFSendChallengeController::challengeSubmittedFailure() {
    mSendRequest = nullptr;
    showSubmitFailedMessage();
    hideLoadingScreen();
}

void OFSendChallengeController::cancel() {
    Ref<OFSendChallengeController> keep(this);
    // Replies are dropped before the dismissal, so a late answer cannot run the success path and
    // close the screen a second time.
    dropSendReplies();
    VuzoVedev::dismissDashboard();
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (delegate && delegate->implements(OFChallengeDelegate::kSendChallengeScreenClosed))
        delegate->sendChallengeScreenClosed();
}

// Leaves as cancel() does, but tells the game of a restart instead of a closed screen.
void OFSendChallengeController::tryChallengeAgain() {
    Ref<OFSendChallengeController> keep(this);
    dropSendReplies();
    VuzoVedev::dismissDashboard();
    // Only a game that has the method hears of it.
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (delegate && delegate->implements(OFChallengeDelegate::kUserRestartedChallenge)) delegate->userRestartedChallenge();
}

// --- refreshing -----------------------------------------------------------------------

void OFSendChallengeController::viewDidAppear(bool animated) {
    // The base's appearance, with this screen's own refresh.
    UITableViewController::viewDidAppear(animated);
    if (autoLoadData() && _shouldRefresh()) _refreshData();
}

void OFSendChallengeController::_refreshData() {
    // The flag is false until the first load has been asked for, so that one runs directly. Later
    // calls restart the wait: calls at 0 and 3 seconds produce a single load, at 8 seconds.
    if (!mStallNextRefresh) {
        _refreshDataNow();
        return;
    }
    showLoadingScreen();
    if (mStallTimer) mStallTimer->invalidate();
    mStallTimer = NSTimer::scheduledTimerWithTimeInterval(kStalledRefreshDelay, this, sel("_refreshDataNow"), nullptr,
                                                          false);
}

void OFSendChallengeController::_refreshDataNow() {
    mStallTimer = nullptr;
    // Names the base version explicitly; calling this class's own _refreshData would only start
    // another wait.
    OFTableSequenceControllerHelper::_refreshData();
}

// --- list hooks -----------------------------------------------------------------------

std::string OFSendChallengeController::getTableHeaderControllerName() {
    return mIsCompleted ? "CompletedChallengeHeader" : "SendChallengeHeader";
}

void OFSendChallengeController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "SelectableUser";
}

NSObject* OFSendChallengeController::getService() { return OFFriendsService::sharedInstance(); }

void OFSendChallengeController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
    // Set once the first page is requested, whether or not it succeeds. Later pages go straight to
    // doIndexActionWithPage and are not delayed.
    mStallNextRefresh = true;
}

void OFSendChallengeController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    OFChallenge* challenge = mUserChallenge ? mUserChallenge->getChallenge() : nullptr;
    OFUser* challenger = challenge ? challenge->getChallenger() : nullptr;
    // The challenger's id goes along only on the result screen and only when the challenger is
    // someone else; otherwise the request carries an empty id.
    const std::string challengerId =
        mIsCompleted && challenger && !challenger->isLocalUser() ? challenger->resourceId() : std::string();
    OFChallengeService::getUsersToChallenge(challengerId, page, success, failure);
}

UIViewController* OFSendChallengeController::getNoDataFoundViewController() {
    auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(
        OFControllerLoaderObjC::loader()->load("FullscreenImportFriendsMessage"));
    if (message) message->setOwner(this);
    return message;
}

std::string OFSendChallengeController::getNoDataFoundMessage() {
    return NSFormat("You have no friends with %@.", VuzoVedev::applicationDisplayName());
}

void OFSendChallengeController::onTableHeaderCreated(UIViewController* header) {
    // Only the result header takes the record from here. For a won multi-attempt challenge its
    // setChallenge may call back into toggleSelectionOfUser.
    if (!mIsCompleted) return;
    if (auto* completed = dynamic_cast<OFCompletedChallengeHeaderController*>(header))
        completed->setChallenge(mUserChallenge);
}

void OFSendChallengeController::onSectionsCreated(NSMutableArray* sections) {
    // Only a list with exactly one section gets this title; the result screen's sections keep
    // theirs.
    if (mIsCompleted || !sections || sections->count() != 1) return;
    if (auto* section = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0)))
        section->setTitle("Friends To Challenge");
}

void OFSendChallengeController::onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) {
    // A reused cell may carry another friend's check, so it is set or cleared from the selection
    // each time the row gets a resource.
    if (auto* selectable = dynamic_cast<OFSelectableUserCell*>(cell))
        selectable->setChecked(isSelected(dynamic_cast<OFUser*>(resource)));
}

void OFSendChallengeController::onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) {
    auto* user = dynamic_cast<OFUser*>(resource);
    if (!user) return;
    // The selection changes only if the tapped row is a check-box cell.
    if (dynamic_cast<OFSelectableUserCell*>(tableView()->cellForRowAtIndexPath(indexPathInTable)))
        toggleSelectionOfUser(user);
}
