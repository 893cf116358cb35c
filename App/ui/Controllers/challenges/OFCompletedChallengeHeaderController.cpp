/*
 * Sets up the result screen's header for one record and routes its single button. setChallenge
 * picks a target and a selector name together, and a later press performs that pair, either on the
 * send controller or on this object. It also moves the button when the message field is hidden, so
 * resizeView, which measures down to the button, gives the right height only after setChallenge
 * has run.
 */
#include "OFCompletedChallengeHeaderController.h"

#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDelegate.h"
#include "OFChallengeDetailFrame.h"
#include "OFChallengeToUser.h"
#include "OFDefaultTextField.h"
#include "OFSendChallengeController.h"
#include "OFUser.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFCompletedChallengeHeaderController, OFViewController,
    cls.field("challengeDescriptionContainer", &OFCompletedChallengeHeaderController::mChallengeDescriptionContainer);
    cls.field("actionButton", &OFCompletedChallengeHeaderController::mActionButton);
    cls.field("userMessageTextField", &OFCompletedChallengeHeaderController::mUserMessageTextField);
    cls.field("personalMessageLabel", &OFCompletedChallengeHeaderController::mPersonalMessageLabel);
    cls.field("sendChallengeController", &OFCompletedChallengeHeaderController::mSendChallengeController);
    cls.method("onActionButtonPressed", &OFCompletedChallengeHeaderController::onActionButtonPressed);
    cls.method("tryAgainPressed", &OFCompletedChallengeHeaderController::tryAgainPressed);
    cls.method("cancel", &OFCompletedChallengeHeaderController::cancel);
)

OFCompletedChallengeHeaderController::~OFCompletedChallengeHeaderController() = default;

void OFCompletedChallengeHeaderController::setChallenge(OFChallengeToUser* record) {
    view();  // the outlets come with the view
    if (mChallengeDescriptionContainer) mChallengeDescriptionContainer->setChallengeToUser(record);
    OFChallenge* challenge = record ? record->getChallenge() : nullptr;
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    // True only when record, challenge and definition all exist, which is why record->result()
    // below needs no null check of its own.
    const bool multiAttempt = definition && definition->multiAttempt();
    std::string title;
    if (multiAttempt && record->result() == kChallengeResultRecipientWon && mSendChallengeController) {
        title = "Send Result As Challenge";
        mActionTarget = mSendChallengeController;
        mActionSelector = "submitChallengeBack";
        // This is a toggle that works on the listed friends: the list must already hold the
        // challenger, and a second call for the same record would clear the check.
        if (challenge && challenge->getChallenger()) mSendChallengeController->toggleSelectionOfUser(challenge->getChallenger());
        if (mUserMessageTextField) {
            mUserMessageTextField->setCloseKeyboardOnReturn(true);
            mUserMessageTextField->setManageScrollViewOnFocus(true);
        }
    } else {
        title = multiAttempt ? "Try Again" : "OK";
        mActionTarget = this;
        mActionSelector = multiAttempt ? "tryAgainPressed" : "cancel";
        if (mPersonalMessageLabel) mPersonalMessageLabel->setHidden(true);
        if (mUserMessageTextField) mUserMessageTextField->setHidden(true);
        UIImageView* bubble = mChallengeDescriptionContainer ? mChallengeDescriptionContainer->speechBubble() : nullptr;
        if (mActionButton && bubble) {
            // The bubble's frame is in its superview's coordinates and the button's in its own
            // superview's, so it is converted before use. A converted bubble at y 40 with height
            // 100 puts the button at y 160.
            CGRect under = bubble->frame();
            if (bubble->superview() && mActionButton->superview())
                under = bubble->superview()->convertRectToView(under, mActionButton->superview());
            CGRect frame = mActionButton->frame();
            frame.origin.y = under.origin.y + under.size.height + 20;
            mActionButton->setFrame(frame);
        }
    }
    // Set for all four states, since a state with a title of its own would otherwise keep showing
    // it.
    if (mActionButton)
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled, UIControlStateSelected})
            mActionButton->setTitle(title, state);
}

void OFCompletedChallengeHeaderController::onActionButtonPressed() {
    // Does nothing until setChallenge has chosen a target and selector.
    if (mActionTarget && !mActionSelector.empty()) mActionTarget->performSelector(sel(mActionSelector.c_str()));
}

void OFCompletedChallengeHeaderController::resizeView(UIView* tableView) {
    // The view ends 10 points below the button: a button at y 300 with height 40 gives 350.
    // Without a button the height is 10.
    const float bottom = mActionButton ? mActionButton->frame().origin.y + mActionButton->frame().size.height : 0;
    const float width = tableView ? tableView->frame().size.width : view()->frame().size.width;
    view()->setFrame(CGRectMake(0, 0, width, bottom + 10));
}

void OFCompletedChallengeHeaderController::tryAgainPressed() {
    // Keeps this object alive through the calls below, which may release its last other reference.
    Ref<OFCompletedChallengeHeaderController> keep(this);
    // Only a game that has the method hears of it; any other only sees the screen close.
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    // The restart is reported before cancel dismisses the dashboard, and cancel then reports the
    // closed screen as well, so a game with both methods hears both, in that order.
    if (delegate && delegate->implements(OFChallengeDelegate::kUserRestartedChallenge)) delegate->userRestartedChallenge();
    cancel();
}

void OFCompletedChallengeHeaderController::cancel() {
    Ref<OFCompletedChallengeHeaderController> keep(this);
    VuzoVedev::dismissDashboard();
    // Told only after the dismissal has been asked for.
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (delegate && delegate->implements(OFChallengeDelegate::kCompletedChallengeScreenClosed))
        delegate->completedChallengeScreenClosed();
}
