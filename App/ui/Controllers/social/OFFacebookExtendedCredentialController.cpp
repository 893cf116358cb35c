/*
 * Runs the Facebook login and permission dialogs for a caller and reports the result through its
 * three invocations. getExtendedCredentials stores them and starts the prompt; the overridden
 * callbacks of the base class then each invoke the matching one. An invocation may be null, in
 * which case that result goes unreported.
 */
#include "OFFacebookExtendedCredentialController.h"

#include "UIKit/UIAlertView.h"

NS_IMPLEMENT_CLASS(OFFacebookExtendedCredentialController, OFFacebookAccountController)

OFFacebookExtendedCredentialController::~OFFacebookExtendedCredentialController() {
    mOnSuccess = nullptr;
    mOnFailure = nullptr;
    mOnCancel = nullptr;
}

void OFFacebookExtendedCredentialController::getExtendedCredentials(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                                    OFInvocation* onCancel) {
    // Stored before the prompt starts, since the callbacks answer through these fields.
    mOnSuccess = onSuccess;
    mOnFailure = onFailure;
    mOnCancel = onCancel;
    setSkipLoginOnAppear(true);
    setGetPostingPermission(true);
    promptToLogin();
}

void OFFacebookExtendedCredentialController::displayError(const std::string& message) {
    // The caller may let go of this controller while the invocation runs, so a reference is held
    // until the method ends.
    Ref<OFFacebookExtendedCredentialController> keep(this);
    closeLoginDialog();
    UIAlertView::alertWithTitle("Facebook Connect Error", message, nullptr, "Ok", {})->show();
    if (mOnFailure) mOnFailure->invoke();
}

void OFFacebookExtendedCredentialController::onFormSubmitted(NSObject*) {
    Ref<OFFacebookExtendedCredentialController> keep(this);
    setUpdateServerPostingPermissions(false);
    if (mOnSuccess) mOnSuccess->invoke();
}

void OFFacebookExtendedCredentialController::onPresentingErrorDialog() {
    Ref<OFFacebookExtendedCredentialController> keep(this);
    setUpdateServerPostingPermissions(false);
    if (mOnFailure) mOnFailure->invoke();
}

void OFFacebookExtendedCredentialController::dialogDidCancel(OFTFBDialog* dialog) {
    Ref<OFFacebookExtendedCredentialController> keep(this);
    // The base class finishes its own handling of the cancel before the caller hears of it.
    OFFacebookAccountController::dialogDidCancel(dialog);
    if (mOnCancel) mOnCancel->invoke();
}
