/*
 * Takes the account off this device and logs the player out once the form has been submitted. The
 * warning depends on whether an e-mail login exists; without one, a sheet also covers the form
 * when the screen appears. "Go Back" pops the screen, while "Continue" only uncovers the form,
 * which still has to be sent.
 */
#include "OFRemoveDeviceFromAccountController.h"

#include "OFISerializer.h"
#include "OFSession.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFRemoveDeviceFromAccountController, OFFormControllerHelper,
    cls.field("warningText", &OFRemoveDeviceFromAccountController::mWarningText);
    cls.field("titleLabel", &OFRemoveDeviceFromAccountController::mTitleLabel);
)

OFRemoveDeviceFromAccountController::~OFRemoveDeviceFromAccountController() = default;

void OFRemoveDeviceFromAccountController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    // Comes after the base call, so the back button shows whatever the base chose.
    navigationItem()->setHidesBackButton(false);
    if (VuzoVedev::loggedInUserHasHttpBasicCredential()) {
        if (mWarningText)
            mWarningText->setText(
                "You are about to remove your account from this device and log out. You will be able to log in to "
                "this account at any time with the email address and password you used to secure this account.");
    } else {
        if (mWarningText)
            mWarningText->setText(
                "You are about to remove your account from this device and log out. You will not be able to recover "
                "your account unless you first secure it in the Settings tab!");
        // Built at every appearance, not just the first, for as long as the account has no e-mail
        // login.
        UIActionSheet* sheet = UIActionSheet::sheetWithTitle(
            "Warning! Your account will be lost and you will not be able to recover it. Tap 'Go Back' to return to "
            "the Settings tab and choose 'Enable Account Retrieval'.",
            this, "Go Back", "Continue", {});
        sheet->showInView(VuzoVedev::getTopLevelView());
    }
    // The shorter title is set only outside landscape mode; in landscape the label keeps its text.
    if (mTitleLabel && !VuzoVedev::isInLandscapeMode()) mTitleLabel->setText("Remove Account");
}

void OFRemoveDeviceFromAccountController::addHiddenParameters(OFISerializer* parameterStream) {
    // The request names both the player and the device, since the account is removed from this one
    // device only.
    parameterStream->ioNSStringToKey("user_id", VuzoVedev::lastLoggedInUserId());
    parameterStream->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
}

void OFRemoveDeviceFromAccountController::actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet,
                                                                                int buttonIndex) {
    Ref<OFRemoveDeviceFromAccountController> keep(this);
    // Only the cancel index counts as going back; the index of "Continue", like any other, leaves
    // the screen in place.
    const bool goBack = buttonIndex == sheet->cancelButtonIndex();
    sheet->setDelegate(nullptr);
    // "Continue" leaves the form up for the player to confirm with its button.
    if (goBack)
        if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OFRemoveDeviceFromAccountController::onFormSubmitted(NSObject*) {
    Ref<OFRemoveDeviceFromAccountController> keep(this);
    // The logout comes before the dashboard closes. With no session the logout is skipped, but the
    // dashboard is dismissed all the same. The local reference keeps this controller alive while
    // its screens are taken down.
    if (OFSession* session = VuzoVedev::session()) session->logoutUser();
    VuzoVedev::dismissDashboard();
}
