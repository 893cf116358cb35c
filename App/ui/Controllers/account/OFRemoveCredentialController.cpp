/*
 * Removes one linked network from the account, with the same screen serving Facebook and Twitter.
 * A set-up method must run first: it fills the credential type, the spoken name and the title that
 * the later steps read. The submit button sends the form directly or by way of a warning sheet.
 * Once the form has been submitted, the follow-up invocation runs, the profile picture and the
 * credential flag are cleared, and the screen pops.
 */
#include "OFRemoveCredentialController.h"

#include "Foundation/NSStringFormat.h"
#include "OFFBSession.h"
#include "OFISerializer.h"
#include "OFUser.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFRemoveCredentialController, OFFormControllerHelper,
    cls.field("warningText", &OFRemoveCredentialController::mWarningText);
    cls.field("warningTextTwo", &OFRemoveCredentialController::mWarningTextTwo);
    cls.field("headerTitle", &OFRemoveCredentialController::mHeaderTitle);
    cls.field("submitButton", &OFRemoveCredentialController::mSubmitButton);
    cls.method("onSubmitPressed", &OFRemoveCredentialController::onSubmitPressed);
    cls.method("_logoutFacebookSession", &OFRemoveCredentialController::_logoutFacebookSession);
    // What a settings row opening this screen names as its action.
    cls.method("setupForFacebook", &OFRemoveCredentialController::setupForFacebook);
    cls.method("setupForTwitter", &OFRemoveCredentialController::setupForTwitter);
)

OFRemoveCredentialController::~OFRemoveCredentialController() = default;

void OFRemoveCredentialController::setupForFacebook() {
    // The target is found by selector, so the name has to match the method registered in the class
    // table above.
    mSubmittedInvocation = OFInvocation::invocationForTarget(this, sel("_logoutFacebookSession"));
    mCredentialType = "FbconnectCredential";
    mCredentialSpokenName = "facebook";
    mScreenTitle = "Remove Facebook";
    applyScreenTitle();
}

void OFRemoveCredentialController::setupForTwitter() {
    // Clears what an earlier setupForFacebook may have left, so that removing Twitter does not log
    // out of Facebook.
    mSubmittedInvocation = nullptr;
    mCredentialType = "TwitterCredential";
    mCredentialSpokenName = "twitter";
    mScreenTitle = "Remove Twitter";
    applyScreenTitle();
}

// The set-up may come before the layout is loaded: the texts go on again once it is.
void OFRemoveCredentialController::applyScreenTitle() {
    // Before a set-up method has run the title is empty, and the texts from the layout stay as
    // they are.
    if (mScreenTitle.empty()) return;
    setTitle(mScreenTitle);
    if (mHeaderTitle) mHeaderTitle->setText(mScreenTitle);
    // The title is set for each of the four states, so that a text the layout gives to one of them
    // does not show through.
    if (mSubmitButton)
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled,
                               UIControlStateSelected})
            mSubmitButton->setTitle(mScreenTitle, state);
}

void OFRemoveCredentialController::viewDidLoad() {
    OFFormControllerHelper::viewDidLoad();
    applyScreenTitle();
}

// The sentences are built at each appearance from the spoken name: "twitter" gives "You are about
// to disconnect twitter from your account."
void OFRemoveCredentialController::viewWillAppear(bool animated) {
    if (mWarningText)
        mWarningText->setText(NSFormat("You are about to disconnect %@ from your account.", mCredentialSpokenName));
    if (mWarningTextTwo)
        mWarningTextTwo->setText(
            NSFormat("You will no longer be able use your %@ profile picture.", mCredentialSpokenName));
    OFFormControllerHelper::viewWillAppear(animated);
}

void OFRemoveCredentialController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("credential_type", mCredentialType);
}

void OFRemoveCredentialController::onSubmitPressed() {
    // With an e-mail login the player still has a way back into the account, so the form goes out
    // without a warning.
    if (VuzoVedev::loggedInUserHasHttpBasicCredential()) {
        onSubmitForm(view());
        return;
    }
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle(
        NSFormat("By disconnecting %@ you will have no way of recovering your account if you lose your device. You may "
                 "secure your account by tapping 'Go Back' and choosing 'Enable Account Retrieval'.",
                 mCredentialSpokenName),
        this, "Go Back", "Continue", {});
    sheet->showInView(VuzoVedev::getTopLevelView());
}

void OFRemoveCredentialController::actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) {
    Ref<OFRemoveCredentialController> keep(this);
    // The first test matters for a sheet that has no destructive button: its index is -1, and a
    // dismissal with -1 would otherwise pass for "Continue".
    const bool proceed = buttonIndex >= 0 && buttonIndex == sheet->destructiveButtonIndex();
    // Detached before the form is sent or the screen pops, so the sheet makes no further calls to
    // this controller.
    sheet->setDelegate(nullptr);
    if (proceed) {
        onSubmitForm(view());
    } else if (UINavigationController* nav = navigationController()) {
        nav->popViewControllerAnimated(true);
    }
}

void OFRemoveCredentialController::_logoutFacebookSession() {
    if (OFFBSession* session = OFFBSession::session()) session->logout();
}

void OFRemoveCredentialController::onFormSubmitted(NSObject*) {
    Ref<OFRemoveCredentialController> keep(this);
    if (Ref<OFInvocation> submitted = mSubmittedInvocation) {
        // Cleared before it is invoked, so the follow-up runs once for each set-up.
        mSubmittedInvocation = nullptr;
        submitted->invoke();
    }
    // The picture is dropped only if it came from the network being removed. With
    // "TwitterCredential" as the source, removing Facebook leaves it alone. The source and the
    // credential type must therefore use the same spelling.
    if (OFUser* me = VuzoVedev::localUser(); me && me->profilePictureSource() == mCredentialType) {
        me->changeProfilePictureUrl("", false, false, false);
        VuzoVedev::setLocalUser(me);
    }
    if (mCredentialType == "TwitterCredential") VuzoVedev::setLoggedInUserHasTwitterCredential(false);
    else if (mCredentialType == "FbconnectCredential") VuzoVedev::setLoggedInUserHasFbconnectCredential(false);
    // Popping comes last, and the local reference above keeps the controller alive until the
    // method returns.
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
