/*
 * Keeps one switch in step with the server. An ordinary appearance asks whether the player is
 * subscribed for the stack's game, behind a loading screen that success and failure both take
 * down. Moving the switch sends the new state at once, unless the player turns it on without an
 * e-mail login; then it goes back off and a sheet offers to create one. mSecuringAccount carries
 * that choice across the pushed login screen, so the next viewDidAppear finishes the subscription
 * instead of asking the server.
 */
#include "OFNewsLetterController.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFUserSettingService.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UISwitch.h"
#include "VuzoVedev.h"

// The service calls find their handlers by these strings: a name ending in a colon receives the
// reply, one without takes no argument.
NS_IMPLEMENT_CLASS(OFNewsLetterController, OFViewController,
    cls.field("summaryLabel", &OFNewsLetterController::mSummaryLabel);
    cls.field("descriptionLabel", &OFNewsLetterController::mDescriptionLabel);
    cls.field("subscriptionSwitch", &OFNewsLetterController::mSubscriptionSwitch);
    cls.method("subscriptionChanged", &OFNewsLetterController::subscriptionChanged);
    cls.method("onRetrievedSetting:", &OFNewsLetterController::onRetrievedSetting);
    cls.method("onFailedRetrievingSetting", &OFNewsLetterController::onFailedRetrievingSetting);
    cls.method("onSubscriptionChanged:", &OFNewsLetterController::onSubscriptionChanged);
    cls.method("onSubscriptionFailedToChange", &OFNewsLetterController::onSubscriptionFailedToChange);
)

OFNewsLetterController::~OFNewsLetterController() = default;

void OFNewsLetterController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // In landscape the summary keeps the text the layout gave it.
    if (mSummaryLabel && !VuzoVedev::isInLandscapeMode()) mSummaryLabel->setText("Subscribe to new updates!");
    // The game's name is shown as it stands: it is data, not format.
    if (mDescriptionLabel)
        mDescriptionLabel->setText(NSFormat("Subscribe to email updates from the developer of %@.  Don't worry, your "
                                            "email address is stored securely and won't be shared with any third parties.",
                                            VuzoVedev::applicationDisplayName()));
}

void OFNewsLetterController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    if (mSecuringAccount) {
        // Back from creating a login: with one in place the subscription is sent straight away.
        // Without one nothing is sent, and the switch stays off as subscriptionChanged left it.
        if (VuzoVedev::loggedInUserHasHttpBasicCredential()) setSubscriptionState(true);
    } else {
        showLoadingScreen();
        doServerAction();
    }
    // The choice holds for one return only; later appearances ask the server again.
    mSecuringAccount = false;
}

std::string OFNewsLetterController::getClientApplicationId() const {
    // A plain navigation controller, or none at all, also ends in the empty id.
    auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFGameProfilePageInfo* game = nav ? nav->currentGameContext() : nullptr;
    return game ? game->resourceId() : std::string();
}

// Expects the loading screen to be up already; whichever handler answers hides it.
void OFNewsLetterController::doServerAction() {
    OFUserSettingService::getSubscribingToDeveloperNewsLetter(
        getClientApplicationId(), OFInvocation::invocationForTarget(this, sel("onRetrievedSetting:")),
        OFInvocation::invocationForTarget(this, sel("onFailedRetrievingSetting")));
}

void OFNewsLetterController::onRetrievedSetting(NSObject* resources) {
    auto* series = NSCast<OFPaginatedSeries>(resources);
    // The reply is a list, and having any entry means subscribed. An empty list or a reply of
    // another type turns the switch off.
    if (mSubscriptionSwitch) mSubscriptionSwitch->setOn(series && series->count() > 0);
    hideLoadingScreen();
}

// The switch keeps its position, since nothing was learned about the subscription.
void OFNewsLetterController::onFailedRetrievingSetting() { hideLoadingScreen(); }

void OFNewsLetterController::subscriptionChanged() {
    if (!mSubscriptionSwitch) return;
    // Only turning on needs the login; turning off goes straight to the server.
    if (mSubscriptionSwitch->isOn() && !VuzoVedev::loggedInUserHasHttpBasicCredential()) {
        // Put back before the sheet opens, so that a cancelled offer leaves the switch showing
        // that nothing was sent.
        mSubscriptionSwitch->setOn(false, true);
        UIActionSheet* sheet = UIActionSheet::sheetWithTitle(
            "To subscribe you must first enable account retrieval with an e-mail and password.", this, "Cancel",
            "Enable Account Retrieval", {});
        sheet->showInView(view());
        return;
    }
    setSubscriptionState(mSubscriptionSwitch->isOn());
}

void OFNewsLetterController::setSubscriptionState(bool subscribed) {
    showLoadingScreen();
    // Needed for the call from viewDidAppear, where the switch is still off; after a tap it
    // already has this value.
    if (mSubscriptionSwitch) mSubscriptionSwitch->setOn(subscribed);
    OFUserSettingService::setSubscribeToDeveloperNewsLetter(
        subscribed, getClientApplicationId(), OFInvocation::invocationForTarget(this, sel("onSubscriptionChanged:")),
        OFInvocation::invocationForTarget(this, sel("onSubscriptionFailedToChange")));
}

// setSubscriptionState has already moved the switch, so success only has to uncover the page.
void OFNewsLetterController::onSubscriptionChanged(NSObject*) { hideLoadingScreen(); }
void OFNewsLetterController::onSubscriptionFailedToChange() { hideLoadingScreen(); }

void OFNewsLetterController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) {
    // The destructive button is "Enable Account Retrieval"; any other choice falls through and
    // drops the pending subscription.
    if (sheet && buttonIndex == sheet->destructiveButtonIndex()) {
        // Set before the push, because viewDidAppear reads it when the player returns.
        mSecuringAccount = true;
        UIViewController* create = OFControllerLoaderObjC::loader()->load("HttpCredentialsCreate");
        if (!create) {
            // No login screen will open, so the next appearance must be an ordinary one.
            mSecuringAccount = false;
            return;
        }
        // The screen is loaded by name and known here only as a UIViewController, so it is asked
        // whether it has this setter first.
        if (create->respondsToSelector(sel("setAddingAdditionalCredential:")))
            create->performSelector(sel("setAddingAdditionalCredential:"), NSArg(true));
        if (navigationController()) navigationController()->pushViewController(create, true);
        return;
    }
    mSecuringAccount = false;
}
