/*
 * Fits the header to the current challenge: it fills the description frame, decides whether the
 * start button shows and sets the height to match. The record comes from the owning detail
 * controller, either when the view loads or when a later download calls setChallengeToUser.
 * resizeView follows with the table's width and a tighter height.
 */
#include "OFChallengeDetailHeaderController.h"

#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDelegate.h"
#include "OFChallengeDetailController.h"
#include "OFChallengeDetailFrame.h"
#include "OFChallengeToUser.h"
#include "OFLogging.h"
#include "OFUser.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChallengeDetailHeaderController, UIViewController,
    cls.field("startChallengeButton", &OFChallengeDetailHeaderController::mStartChallengeButton);
    cls.field("challengeDescriptionContainer", &OFChallengeDetailHeaderController::mChallengeDescriptionContainer);
    cls.field("challengeDetailController", &OFChallengeDetailHeaderController::mChallengeDetailController);
    cls.method("_challengeDefinitionDownloadFailed", &OFChallengeDetailHeaderController::_challengeDefinitionDownloadFailed);
)

OFChallengeDetailHeaderController::~OFChallengeDetailHeaderController() = default;

void OFChallengeDetailHeaderController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Covers a record that arrived before this view was loaded; one that arrives later is passed
    // on by the detail controller.
    if (mChallengeDetailController && mChallengeDetailController->userChallenge())
        setChallengeToUser(mChallengeDetailController->userChallenge());
}

float OFChallengeDetailHeaderController::contentBottom(bool bubbleOnly) const {
    UIView* edge = nullptr;
    // A visible button sets the bottom edge in both modes. bubbleOnly matters only when it is
    // hidden: the bubble is then measured instead of the whole frame around it.
    if (mStartChallengeButton && !mStartChallengeButton->isHidden()) edge = mStartChallengeButton;
    else if (bubbleOnly && mChallengeDescriptionContainer && mChallengeDescriptionContainer->speechBubble())
        edge = mChallengeDescriptionContainer->speechBubble();
    else edge = mChallengeDescriptionContainer;
    if (!edge) return 0;
    UIView* root = viewIfLoaded();
    CGRect frame = edge->frame();
    // A frame is relative to its superview, so a nested view must be converted. A bubble at y 90
    // and 60 high, in a container at y 10, ends at 160 in the header, not at 150.
    if (root && edge->superview() && edge->superview() != root)
        frame = edge->superview()->convertRectToView(frame, root);
    return frame.origin.y + frame.size.height;
}

void OFChallengeDetailHeaderController::setChallengeToUser(OFChallengeToUser* given) {
    OFChallengeToUser* record = mChallengeDetailController ? mChallengeDetailController->userChallenge() : given;
    if (mChallengeDescriptionContainer) mChallengeDescriptionContainer->setChallengeToUser(record);
    OFChallenge* challenge = record ? record->getChallenge() : nullptr;
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    // Only the local player's own challenge, still open, of the game running
    // now can be started here, and only when that game takes a started
    // challenge: a button it cannot answer would start nothing.
    OFChallengeDelegate* game = VuzoVedev::getChallengeDelegate();
    // The null tests come first in the chain because the later terms call through those pointers.
    // A missing recipient, definition or delegate hides the button.
    const bool startable = record && record->getRecipient() && record->getRecipient()->isLocalUser() &&
                           !record->isCompleted() && definition &&
                           definition->clientApplicationId() == VuzoVedev::clientApplicationId() && game &&
                           game->implements(OFChallengeDelegate::kUserLaunchedChallenge);
    if (mStartChallengeButton) mStartChallengeButton->setHidden(!startable);
    if (UIView* root = view()) {
        CGRect frame = root->frame();
        // Measured after the button is shown or hidden, since that decides the edge. A button
        // ending at 240 gives a height of 260.
        frame.size.height = contentBottom(false) + 20;
        root->setFrame(frame);
        root->setNeedsLayout();
    }
}

void OFChallengeDetailHeaderController::resizeView(UIView* tableView) {
    const float width = tableView ? tableView->frame().size.width : view()->frame().size.width;
    view()->setFrame(CGRectMake(0, 0, width, contentBottom(true) + 20));
}

void OFChallengeDetailHeaderController::_challengeDefinitionDownloadFailed() {
    OFLog(kOFLogRankDiagnostic, "OFChallengeService challenge data download failed!");
}
