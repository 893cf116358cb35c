/*
 * Logs in with Twitter credentials or links Twitter to the logged-in account, using one form for
 * both. addingAdditionalCredential decides the address, the extra parameter, the texts and the
 * screen that follows. The rest is layout: the submit button is placed under the privacy note, and
 * scrolling keeps that note in view while the password is typed.
 */
#include "OFTwitterAccountLoginController.h"

#include <algorithm>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFISerializer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTwitterAccountLoginController, OFAccountSetupBaseController,
    cls.field("integrationInfoLabel", &OFTwitterAccountLoginController::mIntegrationInfoLabel);
    cls.field("contentView", &OFTwitterAccountLoginController::mContentView);
    cls.field("submitButton", &OFTwitterAccountLoginController::mSubmitButton);
    cls.method("setupForConnectTwitter", &OFTwitterAccountLoginController::setupForConnectTwitter);
    cls.method("setControllerToPopTo:", &OFTwitterAccountLoginController::setControllerToPopTo);
)

OFTwitterAccountLoginController::~OFTwitterAccountLoginController() = default;

void OFTwitterAccountLoginController::populateViewDataMap(NSMutableDictionary* dataMap) {
    // The keys are text field tags written as strings; the password's "2" is the same tag that
    // _scrollToActiveTextField tests for.
    dataMap->setObject(NSString::stringWithString("username"), "1");
    dataMap->setObject(NSString::stringWithString("password"), "2");
}

void OFTwitterAccountLoginController::addHiddenParameters(OFISerializer* parameterStream) {
    OFAccountSetupBaseController::addHiddenParameters(parameterStream);
    parameterStream->ioNSStringToKey("credential_type", "twitter");
    // Sent only when linking; a plain login leaves the parameter out.
    if (addingAdditionalCredential()) parameterStream->ioNSStringToKey("enable_stream_integration", "true");
}

std::string OFTwitterAccountLoginController::getLoadingScreenText() {
    return addingAdditionalCredential() ? "Connecting To Twitter" : "Logging In To VuzoVedev";
}

std::string OFTwitterAccountLoginController::getFormSubmissionUrl() {
    // Linking adds a credential to an existing account, while logging in posts to the session
    // address.
    return addingAdditionalCredential() ? "users_credentials.xml" : "session.xml";
}

UIViewController* OFTwitterAccountLoginController::controllerToPushOnCompletion() {
    // Set for both uses: a player who logged in through Twitter has that credential just as one
    // who has linked it.
    VuzoVedev::setLoggedInUserHasTwitterCredential(true);
    if (!addingAdditionalCredential()) return getStandardLoggedInController();
    return messageController(
        "Your VuzoVedev and Twitter accounts are now connected! Everyone you're following who has an VuzoVedev "
        "account will be added to your My Friends list.",
        "Connected to Twitter", "Finding Friends");
}

UIViewController* OFTwitterAccountLoginController::getControllerToPopTo() {
    // A screen set by the opener wins over the base's choice.
    if (mControllerToPopTo) return mControllerToPopTo;
    return OFAccountSetupBaseController::getControllerToPopTo();
}

void OFTwitterAccountLoginController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    if (mIntegrationInfoLabel)
        mIntegrationInfoLabel->setText(addingAdditionalCredential()
                                           ? "Connect Twitter to find friends with VuzoVedev and import your profile "
                                             "picture."
                                           : "Enter the Twitter credentials you used to secure your VuzoVedev "
                                             "account.");
    const int orientation = VuzoVedev::getDashboardOrientation();
    // Orientations 3 and 4 are treated as landscape and every other value as portrait.
    const bool portrait = orientation != 3 && orientation != 4;
    if (portrait && mSubmitButton && privacyDisclosure()) {
        CGRect frame = mSubmitButton->frame();
        const CGRect privacy = privacyDisclosure()->frame();
        // The button starts 5 points above the bottom edge of the note. A note at y 200 with
        // height 60 puts it at 255. Only y changes, so the button keeps its width and horizontal
        // place.
        frame.origin.y = privacy.origin.y + privacy.size.height - 5;
        mSubmitButton->setFrame(frame);
    }
    // viewWillDisappear posts the matching "Off".
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOn", nullptr);
}

void OFTwitterAccountLoginController::viewWillDisappear(bool animated) {
    OFAccountSetupBaseController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOff", nullptr);
}

void OFTwitterAccountLoginController::_scrollToActiveTextField() {
    // The base scrolls to the field first; what follows only widens the visible area for the
    // password field.
    OFAccountSetupBaseController::_scrollToActiveTextField();
    // The password is typed with the privacy note under it in sight: the
    // note says what becomes of that password.
    UIScrollView* scroll = scrollContainerView();
    UIView* field = activeTextField();
    UIView* note = privacyDisclosure();
    // Fields with another tag keep the base's scroll position, as does a screen without a privacy
    // note.
    if (!scroll || !field || !note || field->tag() != 2) return;
    // Both rectangles are converted to the scroll view's coordinates, because the field and the
    // note may sit in different parent views and could not be compared otherwise.
    const CGRect top = field->convertRectToView(field->bounds(), scroll);
    const CGRect bottom = note->convertRectToView(note->bounds(), scroll);
    const float y = std::min(top.origin.y, bottom.origin.y);
    // The span runs from the higher top to the lower bottom. A field at y 100 with height 30 and a
    // note at y 140 with height 50 give y 100 and height 190 - 100 = 90.
    const float height = std::max(top.origin.y + top.size.height, bottom.origin.y + bottom.size.height) - y;
    // The x and width come from the field alone, so a wider note causes no sideways scrolling.
    scroll->scrollRectToVisible(CGRectMake(top.origin.x, y, top.size.width, height), true);
}
