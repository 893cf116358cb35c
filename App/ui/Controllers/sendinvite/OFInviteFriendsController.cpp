/*
 * Lists the selected people under the message header and sends them the invitation. The list is
 * served from memory, so no request precedes it. Sending passes through three steps: inviteFriends
 * checks the selection and the connection, locks the screen and hands over the message; then
 * either inviteSuccess pushes the confirmation or inviteFailure unlocks the screen for another
 * try. The sending flag ties an answer to the send that is waiting for it. The selection,
 * definition and close invocation have to be set from outside beforehand.
 */
#include "OFInviteFriendsController.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeviceContact.h"
#include "OFFriendsService.h"
#include "OFImageView.h"
#include "OFInviteCompleteController.h"
#include "OFInviteDefinition.h"
#include "OFInviteFriendsHeaderController.h"
#include "OFInviteService.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFReachability.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextView.h"
#include "VuzoVedev.h"

// The bar button and the invocations reach these methods through sel() with the same strings, so a
// renamed method needs both places changed.
NS_IMPLEMENT_CLASS(OFInviteFriendsController, OFTableSequenceControllerHelper,
    cls.method("inviteFriends", &OFInviteFriendsController::inviteFriends);
    cls.method("cancel", &OFInviteFriendsController::cancel);
    cls.method("inviteSuccess", &OFInviteFriendsController::inviteSuccess);
    cls.method("inviteFailure", &OFInviteFriendsController::inviteFailure);
)

OFInviteFriendsController::~OFInviteFriendsController() = default;

// Null while there is no header or when it is of another class, so callers check the result before
// reading the message.
OFInviteFriendsHeaderController* OFInviteFriendsController::header() const {
    return dynamic_cast<OFInviteFriendsHeaderController*>(tableHeaderController());
}

// Zero and one share the singular: 1 gives "Invitation Sent", 2 gives "Invitations Sent".
std::pair<std::string, std::string> OFInviteFriendsController::completionTexts(unsigned people) {
    if (people < 2) return {"Invitation Sent", "Your invitation was sent!"};
    return {"Invitations Sent", "Your invitations were sent!"};
}

void OFInviteFriendsController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::titled("Send", UIBarButtonItemStylePlain, this, sel("inviteFriends")));
    setTitle("Compose Invite");
}

// Answers the list's load at once with a single section holding the selected people. Without a
// selection the section is still delivered, with an empty page. The failure invocation is left
// unused, since nothing here is fetched.
void OFInviteFriendsController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation*) {
    OFPaginatedSeries* page = OFPaginatedSeries::paginatedSeries();
    if (mSelectedUsers)
        for (NSObject* person : *mSelectedUsers) page->addObject(person);
    OFPaginatedSeries* sections = OFPaginatedSeries::paginatedSeriesWithObject(
        OFTableSectionDescription::sectionWithTitle("Selected Friends", page));
    if (success) success->invokeWith(sections);
}

// The selection may mix both kinds: users get the "User" row, address-book contacts the "Contact"
// row.
void OFInviteFriendsController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "User";
    map[OFDeviceContact::staticClass()] = "Contact";
}

NSObject* OFInviteFriendsController::getService() { return OFFriendsService::sharedInstance(); }

void OFInviteFriendsController::onTableHeaderCreated(UIViewController* controller) {
    auto* compose = dynamic_cast<OFInviteFriendsHeaderController*>(controller);
    if (!compose) return;
    // Asking for the view makes it load, which connects the outlets read below.
    compose->view();
    if (compose->inviteText())
        compose->inviteText()->setText(mDefinition ? mDefinition->suggestedSenderMessage() : std::string());
    if (compose->titleLabel())
        compose->titleLabel()->setText(NSFormat("Invite Friends to play %@", VuzoVedev::applicationDisplayName()));
}

UIViewController* OFInviteFriendsController::getNoDataFoundViewController() {
    return OFControllerLoaderObjC::loader()->load("FullscreenImportFriendsMessage", this);
}

std::string OFInviteFriendsController::getNoDataFoundMessage() {
    return NSFormat("All of your friends have %@.  Make some more!", VuzoVedev::applicationDisplayName());
}

// --- sending ------------------------------------------------------------------------------

void OFInviteFriendsController::inviteFriends() {
    // Both checks come before any change of state, so a send turned down here leaves the button
    // enabled and no loading screen behind.
    if (!mSelectedUsers || mSelectedUsers->count() == 0) {
        showNoFriendsSelectedMessage();
        return;
    }
    if (!OFReachability::isConnectedToInternet()) {
        showNoConnectionMessage();
        return;
    }
    // Stays disabled while the send runs, so a second tap cannot send the invitation twice. Only
    // inviteFailure enables it again.
    if (UIBarButtonItem* send = navigationItem()->rightBarButtonItem()) send->setEnabled(false);
    showLoadingScreen();
    OFInviteFriendsHeaderController* compose = header();
    // The message is read from the text view at this moment, edited or not; without a header or
    // text view an empty string is sent.
    const std::string message = compose && compose->inviteText() ? compose->inviteText()->text() : std::string();
    // Set before the service is called, so that an answer given from within the call would already
    // be accepted.
    mSending = true;
    // A refusal is told by this screen's own alert alone.
    OFInviteService::sendInvite(mDefinition, message, mSelectedUsers,
                                OFInvocation::invocationForTarget(this, sel("inviteSuccess")),
                                OFInvocation::invocationForTarget(this, sel("inviteFailure")), true);
}

void OFInviteFriendsController::inviteSuccess() {
    // Popped while sending: the answer concerns no screen.
    if (!mSending || !navigationController()) return;
    // Cleared on the first answer, so a repeated one stops at the check above and cannot push a
    // second confirmation.
    mSending = false;
    hideLoadingScreen();
    auto* complete = dynamic_cast<OFInviteCompleteController*>(OFControllerLoaderObjC::loader()->load("InviteComplete"));
    if (!complete) return;
    // Loads the view first, as the icon, labels and button below are outlets.
    complete->view();
    if (complete->inviteIcon() && mDefinition && !mDefinition->inviteIconURL().empty())
        complete->inviteIcon()->setImageUrl(mDefinition->inviteIconURL());
    // The texts follow the number of selected people, so three friends give the plural; a missing
    // selection counts as zero and gives the singular.
    const auto [title, message] = completionTexts(mSelectedUsers ? mSelectedUsers->count() : 0);
    if (complete->messageLabel()) complete->messageLabel()->setText(message);
    if (complete->messageTitleLabel()) complete->messageTitleLabel()->setText(title);
    complete->setTitle("Sending Invite");
    if (complete->continueButton())
        for (UIControlState state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled,
                                     UIControlStateSelected})
            complete->continueButton()->setTitle("OK", state);
    // Passes the flow's ending on: the confirmation's button runs the same invocation that cancel
    // runs here.
    complete->setContinueInvocation(mCloseInvocation);
    navigationController()->pushViewController(complete, true);
}

// Takes the answer under the same conditions as inviteSuccess, then brings the screen back to its
// state before the send. The selection and the typed message are untouched, so "Send" can be
// tapped again.
void OFInviteFriendsController::inviteFailure() {
    if (!mSending || !navigationController()) return;
    mSending = false;
    if (UIBarButtonItem* send = navigationItem()->rightBarButtonItem()) send->setEnabled(true);
    showSubmitFailedMessage();
    hideLoadingScreen();
}

// Does nothing when no close invocation was set.
void OFInviteFriendsController::cancel() {
    if (mCloseInvocation) mCloseInvocation->invoke();
}

// --- alerts -------------------------------------------------------------------------------

void OFInviteFriendsController::showNoFriendsSelectedMessage() {
    UIAlertView::alertWithTitle("No Friends Selected", "You must select at least one friend to invite.", nullptr, "OK", {})
        ->show();
}

void OFInviteFriendsController::showNoConnectionMessage() {
    UIAlertView::alertWithTitle("No internet connection", "You must have an internet connection to invite friends.",
                                nullptr, "OK", {})
        ->show();
}

void OFInviteFriendsController::showSubmitFailedMessage() {
    UIAlertView::alertWithTitle("An error occurred", "Your invite was not submitted. Please try again.", nullptr, "OK", {})
        ->show();
}
