/*
 * Drives the form that changes the password. The three typed texts are copied into members just
 * before submission, and the success handler uses them to refill the fields and choose its
 * message. The copies are then overwritten and emptied, by that handler or at the latest by the
 * destructor.
 */
#include "OFChangePasswordController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFAccountSetupBaseController.h"
#include "OFISerializer.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChangePasswordController, OFFormControllerHelper,
    cls.field("oldPasswordField", &OFChangePasswordController::mOldPasswordField);
    cls.field("passwordField", &OFChangePasswordController::mPasswordField);
    cls.field("passwordConfirmationField", &OFChangePasswordController::mPasswordConfirmationField);
)

namespace {
std::string textOfTag(UIView* root, int tag) {
    auto* field = dynamic_cast<UITextField*>(OFFindViewByTag(root, tag));
    return field ? field->text() : std::string();
}

void setPasswordFieldText(UITextField* field, const std::string& text) {
    if (field) field->setText(text);
}
}  // namespace

// Covers the case where a submission was started but onFormSubmitted never ran, so the copies are
// still filled.
OFChangePasswordController::~OFChangePasswordController() { forgetTypedPasswords(); }

void OFChangePasswordController::forgetTypedPasswords() {
    // Overwritten before release, so the passwords do not linger in freed memory.
    for (std::string* kept : {&mOldPassword, &mPassword, &mPasswordConfirmation}) {
        // Assigning the string's own size needs no larger buffer, so the zeros go over the
        // existing characters; clear() alone would just set the length to 0. An 8-character
        // password becomes eight zero characters, then an empty string.
        kept->assign(kept->size(), '\0');
        kept->clear();
    }
}

void OFChangePasswordController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    // Also empties the fields that onFormSubmitted refilled, once the player comes back from the
    // message screen.
    setPasswordFieldText(mOldPasswordField, "");
    setPasswordFieldText(mPasswordField, "");
    setPasswordFieldText(mPasswordConfirmationField, "");
}

void OFChangePasswordController::populateViewDataMap(NSMutableDictionary* dataMap) {
    // The keys are view tags written as text; onBeforeFormSubmitted reads the same tags 1, 2 and 3
    // as numbers, so the two lists must change together.
    dataMap->setObject(NSString::stringWithString("old_password"), "1");
    dataMap->setObject(NSString::stringWithString("password"), "2");
    dataMap->setObject(NSString::stringWithString("password_confirmation"), "3");
}

void OFChangePasswordController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("id", "me");
}

void OFChangePasswordController::onBeforeFormSubmitted() {
    mOldPassword = textOfTag(view(), 1);
    mPassword = textOfTag(view(), 2);
    mPasswordConfirmation = textOfTag(view(), 3);
}

void OFChangePasswordController::onFormSubmitted(NSObject*) {
    setPasswordFieldText(mOldPasswordField, mOldPassword);
    setPasswordFieldText(mPasswordField, mPassword);
    setPasswordFieldText(mPasswordConfirmationField, mPasswordConfirmation);
    // Judged by the submitted texts, not by the response: a new password with an empty
    // confirmation gives the "has not been changed" message.
    const bool changed = !mPassword.empty() && !mPasswordConfirmation.empty();
    UIViewController* done = OFAccountSetupBaseController::messageController(
        changed ? "Your password has been successfully changed!" : "Your password has not been changed.",
        "Change Password", "");
    if (done && navigationController()) navigationController()->pushViewController(done, true);
    // Must stay last, since the refill and the choice of message above read these strings.
    forgetTypedPasswords();
}
