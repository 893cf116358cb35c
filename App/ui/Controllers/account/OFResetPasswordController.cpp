/*
 * Sends the id of the last logged-in player to request a new password, then pushes a message
 * screen once the form has been submitted. The player types nothing: the id is the one parameter
 * added here.
 */
#include "OFResetPasswordController.h"

#include "OFAccountSetupBaseController.h"
#include "OFISerializer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFResetPasswordController, OFFormControllerHelper,
    cls.field("resetButton", &OFResetPasswordController::mResetButton);
)

OFResetPasswordController::~OFResetPasswordController() = default;

void OFResetPasswordController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    if (mResetButton)
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled,
                               UIControlStateSelected})
            mResetButton->setTitle("Reset Your Password", state);
}

void OFResetPasswordController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("id", VuzoVedev::lastLoggedInUserId());
}

// The message screen comes from a static helper of the account set-up base, which this class does
// not derive from. It goes on top of this form, and without a navigation controller no message
// appears.
void OFResetPasswordController::onFormSubmitted(NSObject*) {
    UIViewController* done = OFAccountSetupBaseController::messageController(
        "We generated a new password and sent an email to the address we have on file. It should be there in a few "
        "minutes.",
        "Password Reset", "");
    if (done && navigationController()) navigationController()->pushViewController(done, true);
}
