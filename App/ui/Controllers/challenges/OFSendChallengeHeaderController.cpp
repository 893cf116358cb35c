/*
 * Fetches one challenge definition when the view loads and shows its icon and title, with the
 * challenge's text taken from the send screen. viewDidLoad starts the request, and the answer
 * comes back through one of two selectors: success goes through setChallenge, failure through an
 * alert, and both end in releaseRetainers. Until then the header holds a reference to itself and
 * to the send screen. The two button actions end in cancel, which closes the dashboard and then
 * tells the game's delegate.
 */
#include "OFSendChallengeHeaderController.h"

#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionService.h"
#include "OFChallengeDelegate.h"
#include "OFDefaultTextField.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFSendChallengeController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSendChallengeHeaderController, UIViewController,
    cls.field("titleLabel", &OFSendChallengeHeaderController::mTitleLabel);
    cls.field("descriptionLabel", &OFSendChallengeHeaderController::mDescriptionLabel);
    cls.field("sendChallengeButton", &OFSendChallengeHeaderController::mSendChallengeButton);
    cls.field("challengeIconImageView", &OFSendChallengeHeaderController::mChallengeIconImageView);
    cls.field("descriptionContainer", &OFSendChallengeHeaderController::mDescriptionContainer);
    cls.field("userMessageTextField", &OFSendChallengeHeaderController::mUserMessageTextField);
    cls.field("tryAgainButton", &OFSendChallengeHeaderController::mTryAgainButton);
    cls.field("sendChallengeController", &OFSendChallengeHeaderController::mSendChallengeController);
    cls.method("createStrongerChallenge", &OFSendChallengeHeaderController::createStrongerChallenge);
    cls.method("cancel", &OFSendChallengeHeaderController::cancel);
    cls.method("_newChallengeDefinitionDownloaded:", &OFSendChallengeHeaderController::_newChallengeDefinitionDownloaded);
    cls.method("_challengeDefinitionDownloadFailed", &OFSendChallengeHeaderController::_challengeDefinitionDownloadFailed);
)

OFSendChallengeHeaderController::~OFSendChallengeHeaderController() = default;

void OFSendChallengeHeaderController::awakeFromNib() {
    UIViewController::awakeFromNib();
    // A definition that is already shown must not be overwritten by the placeholder; only
    // setChallenge turns this flag on.
    if (mFinishedDownloadingChallenge) return;
    if (mTitleLabel) mTitleLabel->setText("Loading...");
    if (mDescriptionLabel) mDescriptionLabel->setText("");
}

void OFSendChallengeHeaderController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Both live until the type answers, whatever happens to the screen meanwhile.
    // A failure is told by this header's own alert alone.
    mSelfRetainer = this;
    // The send screen is otherwise held by a plain pointer. Both references are taken before the
    // request goes out, so an answer that came during the call would still find them to release;
    // taken afterwards, they would stay and keep both objects alive.
    mParentRetainer = mSendChallengeController;
    OFChallengeDefinitionService::getChallengeDefinitionWithId(
        mSendChallengeController ? mSendChallengeController->challengeDefinitionId() : std::string(),
        OFInvocation::invocationForTarget(this, sel("_newChallengeDefinitionDownloaded:")),
        OFInvocation::invocationForTarget(this, sel("_challengeDefinitionDownloadFailed")), true);
    if (mUserMessageTextField) mUserMessageTextField->setCloseKeyboardOnReturn(true);
    view()->setAutoresizingMask(UIViewAutoresizingNone);
    // Uses the same test as resizeView, so a hidden button is also left out of the header's
    // height.
    if (mTryAgainButton) mTryAgainButton->setHidden(!allowCreateStrongerChallenge());
}

void OFSendChallengeHeaderController::releaseRetainers() {
    // Clearing mSelfRetainer may drop the last reference to this object. The local one puts off
    // destruction until the function returns, after both members have been written.
    Ref<NSObject> keep = mSelfRetainer;
    mParentRetainer = nullptr;
    mSelfRetainer = nullptr;
}

void OFSendChallengeHeaderController::_newChallengeDefinitionDownloaded(NSObject* object) {
    auto* page = dynamic_cast<OFPaginatedSeries*>(object);
    // A null object, another type, an empty page or a first entry of another class all give null
    // here, and are then treated as a failed download.
    OFChallengeDefinition* definition =
        page && page->count() > 0 ? dynamic_cast<OFChallengeDefinition*>(page->objectAtIndex(0)) : nullptr;
    if (!definition) {
        // The failure path releases the retainers itself, hence the return straight after it.
        _challengeDefinitionDownloadFailed();
        return;
    }
    // Keeps the header alive past releaseRetainers, to the end of this method.
    Ref<OFSendChallengeHeaderController> keep(this);
    setChallenge(definition);
    releaseRetainers();
}

void OFSendChallengeHeaderController::_challengeDefinitionDownloadFailed() {
    Ref<OFSendChallengeHeaderController> keep(this);
    UIAlertView::alertWithTitle("Error Occurred",
                                "VuzoVedev failed downloading data. Please check your connection and try again.",
                                nullptr, "OK", {})->show();
    releaseRetainers();
}

void OFSendChallengeHeaderController::setChallenge(OFChallengeDefinition* definition) {
    // A null definition is accepted: it clears the title and the icon address and still counts as
    // finished. The description doesn't depend on it, since it comes from the send screen.
    mFinishedDownloadingChallenge = true;
    if (mChallengeIconImageView) {
        mChallengeIconImageView->setDefaultImage(OFImageLoader::loadImage("OFDefaultChallengeIcon.png"));
        mChallengeIconImageView->setImageUrl(definition ? definition->iconUrl() : std::string());
    }
    if (mTitleLabel) mTitleLabel->setText(definition ? definition->title() : std::string());
    if (mDescriptionLabel)
        mDescriptionLabel->setText(mSendChallengeController ? mSendChallengeController->challengeText() : std::string());
}

bool OFSendChallengeHeaderController::allowCreateStrongerChallenge() {
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    return delegate && delegate->implements(OFChallengeDelegate::kUserRestartedCreateChallenge);
}

void OFSendChallengeHeaderController::resizeView(UIView* tableView) {
    // Picks the lowest visible control: the button if it is shown, otherwise the message field.
    UIView* edge = allowCreateStrongerChallenge() ? static_cast<UIView*>(mTryAgainButton.get())
                                                  : static_cast<UIView*>(mUserMessageTextField.get());
    // With a control at y 150 and height 30, bottom is 180 and the header becomes 200 high. With
    // no control connected, bottom is 0 and the height is 20.
    const float bottom = edge ? edge->frame().origin.y + edge->frame().size.height : 0;
    const float width = tableView ? tableView->frame().size.width : view()->frame().size.width;
    view()->setFrame(CGRectMake(0, 0, width, bottom + 20));
}

void OFSendChallengeHeaderController::createStrongerChallenge() {
    Ref<OFSendChallengeHeaderController> keep(this);
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (delegate && delegate->implements(OFChallengeDelegate::kCreateStrongerChallenge))
        delegate->createStrongerChallenge();
    // The delegate hears of the stronger challenge first; cancel then closes the dashboard and
    // reports the screen closed.
    cancel();
}

void OFSendChallengeHeaderController::cancel() {
    // Dismissing the dashboard may release the screen that owns this header, so a local reference
    // covers the rest of the call.
    Ref<OFSendChallengeHeaderController> keep(this);
    VuzoVedev::dismissDashboard();
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (delegate && delegate->implements(OFChallengeDelegate::kSendChallengeScreenClosed))
        delegate->sendChallengeScreenClosed();
}
