/*
 * Puts a list of the followed players on screen and reports the chosen one to the delegate. The
 * shorter launch calls funnel into the three-argument one, which loads the screen, fills it in and
 * shows it as a popover or a modal. The inherited list then works through the hooks here for its
 * request, its prompt and its row taps. A row tap and the close button both run dismiss first and
 * tell the delegate afterwards. mOwningPopoverController records which way the picker was shown,
 * so dismiss knows what to undo, and error screens stay held back from viewWillAppear until the
 * picker closes.
 */
#include "OFFriendPickerController.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFDefaultLeadingCell.h"
#include "OFFramedNavigationController.h"
#include "OFFriendPickerDelegate.h"
#include "OFFriendsService.h"
#include "OFImportFriendsController.h"
#include "OFInvocation.h"
#include "OFNavigationController.h"
#include "OFPlainTableHeaderController.h"
#include "OFUser.h"
#include "OFUserCell.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// The strings given to sel() in this class have to match the names registered here, so a rename
// must change both places.
NS_IMPLEMENT_CLASS(OFFriendPickerController, OFTableSequenceControllerHelper,
    cls.method("dismiss", &OFFriendPickerController::dismiss);
    cls.method("cancel", &OFFriendPickerController::cancel);
    cls.method("_customFailHandler", &OFFriendPickerController::_customFailHandler);
    cls.method("shouldAlwaysShowNavBar", &OFFriendPickerController::shouldAlwaysShowNavBar);
)

namespace {
// Room for the prompt and about eight rows, with the name and game line whole.
constexpr CGSize kPopoverContentSize = {420, 560};

// The right bar button of the delegate's screen, when the delegate is one.
UIBarButtonItem* delegatesRightButton(OFFriendPickerDelegate* delegate) {
    // A cross-cast: the delegate protocol and the view controller are unrelated classes, so this
    // succeeds only for an object deriving from both. A null delegate gives null.
    auto* screen = dynamic_cast<UIViewController*>(delegate);
    return screen ? screen->navigationItem()->rightBarButtonItem() : nullptr;
}
}  // namespace

void OFFriendPickerController::launchPickerWithDelegate(OFFriendPickerDelegate* delegate) {
    launchPickerWithDelegate(delegate, kDefaultPrompt);
}

void OFFriendPickerController::launchPickerWithDelegate(OFFriendPickerDelegate* delegate,
                                                        const std::string& promptText) {
    launchPickerWithDelegate(delegate, promptText, "");
}

void OFFriendPickerController::launchPickerWithDelegate(OFFriendPickerDelegate* delegate,
                                                        const std::string& promptText,
                                                        const std::string& mustHaveApplicationId) {
    // Offline the call ends with nothing shown, and the delegate is not told.
    if (!VuzoVedev::isOnline()) return;
    auto* picker = dynamic_cast<OFFriendPickerController*>(OFControllerLoaderObjC::loader()->load("FriendPicker"));
    if (!picker) return;
    // The list hooks read the delegate, the prompt and the application id, so these are set before
    // the picker goes on screen.
    picker->setDelegate(delegate);
    picker->setPromptText(promptText);
    picker->setTitle(kDefaultPrompt);
    // The empty id is no filter.
    picker->setScopedByApplicationId(mustHaveApplicationId);
    OFNavigationController::addCloseButtonToViewController(picker, picker, sel("cancel"));

    UIViewController* root = VuzoVedev::getRootController();
    // Large screen: a popover pointing at the delegate's right bar button,
    // closed by a tap outside it, so without a close button of its own.
    // Without such a button to point at it is a modal as on the phone.
    UIBarButtonItem* anchor = root && VuzoVedev::isLargeScreen() ? delegatesRightButton(delegate) : nullptr;
    // The class is looked up by name as well, so a system without popovers takes the modal path
    // below even on a large screen.
    if (anchor && NSClassFromString("UIPopoverController")) {
        picker->navigationItem()->setRightBarButtonItem(nullptr);
        auto* nav = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(picker); });
        nav->setContentSizeForViewInPopover(kPopoverContentSize);
        auto* popover = NSMakeAutoreleased<UIPopoverController>(
            [&](UIPopoverController* p) { return p->initWithContentViewController(nav); });
        // Set before presenting: dismiss uses it to choose the popover path, and the dismissal
        // callback compares against it.
        picker->mOwningPopoverController = popover;
        popover->setDelegate(picker);
        popover->presentPopoverFromBarButtonItem(anchor, UIPopoverArrowDirectionAny, true);
        return;
    }
    auto* framed = NSMakeAutoreleased<OFFramedNavigationController>(
        [&](OFFramedNavigationController* n) { return n->initWithRootViewController(picker); });
    if (!root) VuzoVedev::presentRootControllerWithModal(framed);
    else root->presentModalViewController(framed, true);
}

OFFriendPickerController::~OFFriendPickerController() {
    setDelegate(nullptr);
    mPromptText.clear();
    mScopedByApplicationId.clear();
}

void OFFriendPickerController::setDelegate(OFFriendPickerDelegate* delegate) {
    mDelegate = delegate;
    // This reference is what keeps the delegate alive; mDelegate is a plain pointer to the same
    // object. For a delegate that is not an NSObject the cast gives null and nothing is retained.
    mDelegateObject = dynamic_cast<NSObject*>(delegate);
}

// --- closing ---------------------------------------------------------------------------

void OFFriendPickerController::dismiss() {
    // Closing can drop the last outside reference to the picker while this method is still
    // running.
    Ref<OFFriendPickerController> keep(this);
    VuzoVedev::allowErrorScreens(true);
    if (UIPopoverController* popover = mOwningPopoverController) {
        // Cleared before the popover is dismissed, so a callback arriving during the dismissal no
        // longer matches and returns at once.
        mOwningPopoverController = nullptr;
        popover->dismissPopoverAnimated(true);
    } else {
        VuzoVedev::dismissRootControllerOrItsModal();
    }
}

void OFFriendPickerController::cancel() {
    Ref<OFFriendPickerController> keep(this);
    // mDelegate is read and called after dismiss, so both the picker and the delegate must outlive
    // the closing.
    Ref<NSObject> keepDelegate(mDelegateObject);
    dismiss();
    // The answer is optional: respondsToPickerCancelled is false unless the delegate overrides it.
    if (mDelegate && mDelegate->respondsToPickerCancelled()) mDelegate->pickerCancelled();
}

void OFFriendPickerController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // Ignores a popover that is not the current one, including the one dismiss has just let go of.
    if (popover != mOwningPopoverController) return;
    if (UIBarButtonItem* button = delegatesRightButton(mDelegate)) button->setEnabled(true);
    mOwningPopoverController = nullptr;
    // Errors were held back while the picker showed.
    VuzoVedev::allowErrorScreens(true);
}

void OFFriendPickerController::_customFailHandler() {
    hideLoadingScreen();
    OFDeadEndErrorController* error = OFDeadEndErrorController::deadEndErrorWithMessage(kDownloadFailedMessage);
    // Without a navigation controller there is nowhere to push the message, so only the loading
    // screen is taken away.
    if (!error || !navigationController()) return;
    // The close button targets the picker, not the error screen, so closing the message cancels
    // the whole pick and tells the delegate.
    OFNavigationController::addCloseButtonToViewController(error, this, sel("cancel"));
    navigationController()->pushViewController(error, true);
}

// --- list hooks -------------------------------------------------------------------------

void OFFriendPickerController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "User";
}

NSObject* OFFriendPickerController::getService() { return OFFriendsService::sharedInstance(); }

void OFFriendPickerController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    if (!mScopedByApplicationId.empty())
        OFFriendsService::getAllUsersWithAppFollowedByUserAlphabetical(mScopedByApplicationId, "", success, failure);
    else
        OFFriendsService::getAllUsersFollowedByUserAlphabetical("", success, failure);
}

OFInvocation* OFFriendPickerController::onFailureInvocation() {
    // Through the list's forwarder: a picker already closed hears nothing.
    return OFInvocation::invocationForTarget(replyForwarder(), sel("_customFailHandler"));
}

UIViewController* OFFriendPickerController::getNoDataFoundViewController() {
    auto* import = dynamic_cast<OFImportFriendsController*>(OFControllerLoaderObjC::loader()->load("ImportFriends"));
    // The import screen works through the picker, so it is handed over before the list shows it.
    // If loading fails, null is returned.
    if (import) import->setController(this);
    return import;
}

void OFFriendPickerController::onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription*) {
    if (auto* leading = dynamic_cast<OFDefaultLeadingCell*>(cell))
        if (leading->headerLabel()) leading->headerLabel()->setText(mPromptText);
}

void OFFriendPickerController::onTableHeaderCreated(UIViewController* header) {
    // Fits the "PlainTableHeader" that getTableHeaderControllerName asks for; another kind of
    // header is left as it is.
    if (auto* plain = dynamic_cast<OFPlainTableHeaderController*>(header))
        if (plain->headerLabel()) plain->headerLabel()->setText(mPromptText);
}

void OFFriendPickerController::onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) {
    auto* user = dynamic_cast<OFUser*>(resource);
    // A tap counts only when the resource is a user and its row shows a user cell. Otherwise the
    // picker stays open.
    if (!user || !dynamic_cast<OFUserCell*>(tableView()->cellForRowAtIndexPath(indexPathInTable))) return;
    // The list may let go of its users as the picker closes, so the chosen one is held until the
    // delegate has received it.
    Ref<OFUser> chosen(user);
    Ref<OFFriendPickerController> keep(this);
    Ref<NSObject> keepDelegate(mDelegateObject);
    dismiss();
    if (mDelegate) mDelegate->pickerFinishedWithSelectedUser(chosen.get());
}

// Paired with the calls in dismiss and popoverControllerDidDismissPopover that allow error screens
// again; a new way of closing the picker needs the same call. It comes before the base call, so it
// already holds for whatever the base starts.
void OFFriendPickerController::viewWillAppear(bool animated) {
    // A failed download shows the picker's own dead end, not the dashboard's.
    VuzoVedev::allowErrorScreens(false);
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}
