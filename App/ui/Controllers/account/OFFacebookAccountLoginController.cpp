/*
 * Sends the Facebook login form without a tap and keeps up to two submissions in order. A session
 * login arrives at _sessionDidLogin, which submits at once. A permission dialog that succeeds
 * before that first form has finished is parked, and onFormSubmitted passes it to the base class
 * afterwards. isComplete and controllerToPushOnCompletion then decide whether the flow ends and
 * which screen follows.
 */
#include "OFFacebookAccountLoginController.h"

#include "OFFBDialog.h"
#include "OFFBPermissionDialog.h"
#include "OFTFBDialog.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFacebookAccountLoginController, OFFacebookAccountController,
    cls.field("findFriendsLabel", &OFFacebookAccountLoginController::mFindFriendsLabel);
    cls.method("setControllerToPopTo:", &OFFacebookAccountLoginController::setControllerToPopTo);
)

OFFacebookAccountLoginController::~OFFacebookAccountLoginController() = default;

// With posting permission wanted, a finished first submission is not enough: the flow counts as
// complete once the base's update flag is set.
bool OFFacebookAccountLoginController::isComplete() {
    return getPostingPermission() ? updateServerPostingPermissions() : true;
}

UIViewController* OFFacebookAccountLoginController::controllerToPushOnCompletion() {
    VuzoVedev::setLoggedInUserHasFbconnectCredential(true);
    if (!addingAdditionalCredential()) return getStandardLoggedInController();
    return messageController(
        "Your VuzoVedev account is now connected to Facebook. Any of your Facebook friends with VuzoVedev will be "
        "added to your My Friends list.",
        "Connected to Facebook", "Finding Friends");
}

UIViewController* OFFacebookAccountLoginController::getControllerToPopTo() {
    if (mControllerToPopTo) return mControllerToPopTo;
    return OFFacebookAccountController::getControllerToPopTo();
}

// The flag goes up before the base call, so a permission dialog that succeeds from then on is
// passed straight through instead of being parked. The parked dialog moves to a local and its
// field is cleared before the replay, so a further submission finds nothing to replay.
void OFFacebookAccountLoginController::onFormSubmitted(NSObject* resources) {
    Ref<OFFacebookAccountLoginController> keep(this);
    mInitialFormHasBeenSubmitted = true;
    OFFacebookAccountController::onFormSubmitted(resources);
    if (Ref<OFTFBDialog> granted = mSuccessfulExtendedCredentialsDialog) {
        mSuccessfulExtendedCredentialsDialog = nullptr;
        OFFacebookAccountController::dialogDidSucceed(granted);
    }
}

void OFFacebookAccountLoginController::viewWillAppear(bool animated) {
    OFFacebookAccountController::viewWillAppear(animated);
    if (addingAdditionalCredential() || !mFindFriendsLabel) return;
    // Finding friends is for linking: logging in shows the privacy note in its place.
    if (UIView* privacy = privacyDisclosure()) {
        CGRect frame = privacy->frame();
        frame.origin.y = mFindFriendsLabel->frame().origin.y;
        privacy->setFrame(frame);
    }
    mFindFriendsLabel->setHidden(true);
}

void OFFacebookAccountLoginController::_sessionDidLogin(OFFBSession*, uint64_t) { onSubmitForm(nullptr); }

void OFFacebookAccountLoginController::dialogDidSucceed(OFTFBDialog* dialog) {
    // A dialog other than the login dialog is taken for the permission dialog. Granted while the
    // first form is still running, it waits here; the login dialog itself goes straight to the
    // base.
    if (dialog && dialog != loginDialog() && !mInitialFormHasBeenSubmitted) {
        mSuccessfulExtendedCredentialsDialog = dialog;
        return;
    }
    OFFacebookAccountController::dialogDidSucceed(dialog);
}

void OFFacebookAccountLoginController::dialogDidCancel(OFTFBDialog* dialog) {
    Ref<OFFacebookAccountLoginController> keep(this);
    OFFacebookAccountController::dialogDidCancel(dialog);
    // Pops only while this screen is still on top, so that a screen change made by the base call
    // does not cost the player a second screen.
    if (UINavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}
