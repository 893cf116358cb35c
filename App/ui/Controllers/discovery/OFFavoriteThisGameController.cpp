/*
 * Shows whether the player has made a game a favorite, and lets them change that and send a
 * comment. viewWillAppear requests the stored review, and onReviewLoaded passes to
 * onGameIsFavorite or onGameIsNotFavorite, which set the flag, star, text and comment area
 * together. A press on the star or on Submit goes through updateState to the service, and the flag
 * is left as it is until a success comes back. The loading screen goes up with each of these
 * requests and comes down in the handlers of its answer.
 */
#include "OFFavoriteThisGameController.h"

#include "Foundation/NSStringFormat.h"
#include "OFClientApplicationService.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfilePageInfo.h"
#include "OFISerializer.h"
#include "OFImageLoader.h"
#include "OFInvocation.h"
#include "OFMultilineTextField.h"
#include "OFPaginatedSeries.h"
#include "OFPlayerReview.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIView.h"
#include "VuzoVedev.h"

// The method names must match the strings given to sel() below, colon included: onReviewLoaded:
// receives an object, the others receive nothing.
NS_IMPLEMENT_CLASS(OFFavoriteThisGameController, OFFormControllerHelper,
    cls.field("favoriteButton", &OFFavoriteThisGameController::mFavoriteButton);
    cls.field("descriptionLabel", &OFFavoriteThisGameController::mDescriptionLabel);
    cls.field("reviewTextField", &OFFavoriteThisGameController::mReviewTextField);
    cls.field("reviewArea", &OFFavoriteThisGameController::mReviewArea);
    cls.method("onFavoritePressed", &OFFavoriteThisGameController::onFavoritePressed);
    cls.method("onSubmitReviewPressed", &OFFavoriteThisGameController::onSubmitReviewPressed);
    cls.method("onReviewLoaded:", &OFFavoriteThisGameController::onReviewLoaded);
    cls.method("onIsFavoriteChanged", &OFFavoriteThisGameController::onIsFavoriteChanged);
    cls.method("onReviewSubmitted", &OFFavoriteThisGameController::onReviewSubmitted);
    cls.method("onRequestFailed", &OFFavoriteThisGameController::onRequestFailed);
)

namespace {
void showAlert(const std::string& message) { UIAlertView::alertWithTitle("", message, nullptr, "OK", {})->show(); }
}  // namespace

OFFavoriteThisGameController::~OFFavoriteThisGameController() = default;

std::string OFFavoriteThisGameController::getClientApplicationId() const {
    auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFGameProfilePageInfo* game = framed ? framed->currentGameContext() : nullptr;
    return game ? game->resourceId() : VuzoVedev::clientApplicationId();
}

std::string OFFavoriteThisGameController::getClientApplicationName() const {
    // Chooses the game by the same rule as getClientApplicationId, so the name shown belongs to
    // the id that is sent.
    auto* framed = dynamic_cast<OFFramedNavigationController*>(navigationController());
    OFGameProfilePageInfo* game = framed ? framed->currentGameContext() : nullptr;
    return game ? game->name() : VuzoVedev::applicationDisplayName();
}

// Answers arrive later, when the player may have left. A screen popped from its stack has no
// navigation controller, and the service callbacks then do nothing.
bool OFFavoriteThisGameController::stillShown() const { return navigationController() != nullptr; }

std::string OFFavoriteThisGameController::commentText() const {
    return mReviewTextField ? mReviewTextField->text() : std::string();
}

// --- the form ---------------------------------------------------------------------------

std::string OFFavoriteThisGameController::getFormSubmissionUrl() {
    // For a game with id 42 this gives client_applications/42/users/review.xml.
    return NSFormat("client_applications/%@/users/review.xml", getClientApplicationId());
}

void OFFavoriteThisGameController::addHiddenParameters(OFISerializer* writer) {
    writer->pushScope("client_application_user", false);
    const std::string comment = commentText();
    // An empty comment is left out altogether, while the favorite flag is written every time. Both
    // sit inside the scope, which has to be popped again afterwards.
    if (!comment.empty()) writer->ioNSStringToKey("review", comment);
    writer->ioBoolToKey("favorite", mIsFavorite);
    writer->popScope();
}

// Belongs to the form's own submission. The Submit button in the navigation bar takes another
// route, through updateState to onReviewSubmitted.
void OFFavoriteThisGameController::onFormSubmitted(NSObject*) {
    if (mReviewTextField) mReviewTextField->resignFirstResponder();
    hideLoadingScreen();
    showAlert("Your comment has been submitted successfully.");
}

// --- showing the state -----------------------------------------------------------------------

void OFFavoriteThisGameController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    // Until the answer is in, the state is unknown, so the comment area and the Submit button are
    // put away, without animation.
    setReviewAreaAvailable(false, false);
    showLoadingScreen();
    OFClientApplicationService::getPlayerReviewForGame(
        getClientApplicationId(), "", OFInvocation::invocationForTarget(this, sel("onReviewLoaded:")),
        OFInvocation::invocationForTarget(this, sel("onRequestFailed")));
}

void OFFavoriteThisGameController::onReviewLoaded(NSObject* data) {
    if (!stillShown()) return;
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    OFPlayerReview* review = nullptr;
    // The first entry is the one used. An empty series or an answer of another type leaves null,
    // which is treated as not a favorite.
    if (series && series->count() > 0) review = dynamic_cast<OFPlayerReview*>(series->objectAtIndex(0));
    if (review && review->favorite()) onGameIsFavorite(review->review());
    else onGameIsNotFavorite();
    hideLoadingScreen();
}

void OFFavoriteThisGameController::setButtonImage(const std::string& name) {
    if (!mFavoriteButton) return;
    UIImage* image = OFImageLoader::loadImage(name);
    mFavoriteButton->setImage(image, UIControlStateNormal);
    // The same image serves the pressed state, so the star keeps its look under the finger.
    mFavoriteButton->setImage(image, UIControlStateHighlighted);
}

void OFFavoriteThisGameController::onGameIsFavorite(const std::string& comment) {
    mIsFavorite = true;
    setButtonImage(VuzoVedev::isLargeScreen() ? "OFFavoriteThisGameIconRateOn.png" : "OFButtonStarFilled.png");
    // After a press on the star the comment passed in is the field's own text, so what the player
    // has typed stays.
    if (mReviewTextField) mReviewTextField->setText(comment);
    if (mDescriptionLabel)
        mDescriptionLabel->setText(NSFormat(
            "You've added %@ to your Favorites. From now on when your friends view your list of games, this one will be "
            "marked with a star. Press the star again to remove it from your Favorites.",
            getClientApplicationName()));
    setReviewAreaAvailable(true, true);
}

void OFFavoriteThisGameController::onGameIsNotFavorite() {
    mIsFavorite = false;
    if (mDescriptionLabel)
        mDescriptionLabel->setText(
            "Love the game? Press the star below to make it a Favorite. You'll help support the developer and share "
            "your Favorites with your friends.");
    setButtonImage(VuzoVedev::isLargeScreen() ? "OFFavoriteThisGameIconRateOff.png" : "OFButtonStarEmpty.png");
    setReviewAreaAvailable(false, true);
}

void OFFavoriteThisGameController::setReviewAreaAvailable(bool available, bool animate) {
    if (mReviewArea) {
        if (VuzoVedev::isInLandscapeMode()) {
            // In landscape the area slides in from the right. In a view 480 wide, available gives
            // 144: the star is centred at 72 and the area begins at 144. Unavailable gives 480:
            // the star is centred at 240 and the area begins at the right edge, out of view.
            const float width = static_cast<float>(view()->frame().size.width) * (available ? 0.3f : 1.0f);
            // Changes made between begin and commit are animated; without the block they apply at
            // once. The same condition guards both calls, so they stay paired.
            if (animate) {
                UIView::beginAnimations("slidingIn", nullptr);
                UIView::setAnimationDuration(kReviewAreaDuration);
            }
            if (mFavoriteButton)
                mFavoriteButton->setCenter(CGPointMake(width / 2, mFavoriteButton->center().y));
            mReviewArea->setCenter(
                CGPointMake(width + static_cast<float>(mReviewArea->frame().size.width) / 2, mReviewArea->center().y));
            if (animate) UIView::commitAnimations();
        } else {
            // Outside landscape the area keeps its place and fades, so touches are switched off
            // separately.
            mReviewArea->setUserInteractionEnabled(available);
            if (animate) {
                UIView::beginAnimations("fadingIn", nullptr);
                UIView::setAnimationDuration(kReviewAreaDuration);
            }
            mReviewArea->setAlpha(available ? 1.0f : 0.0f);
            if (animate) UIView::commitAnimations();
        }
    }
    if (available) {
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::titled("Submit", UIBarButtonItemStylePlain, this, sel("onSubmitReviewPressed")));
    } else {
        // The field is going out of reach, so the keyboard must go with it.
        if (mReviewTextField) mReviewTextField->resignFirstResponder();
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

// --- changing it ------------------------------------------------------------------------------

void OFFavoriteThisGameController::onFavoritePressed() {
    // Asks for the opposite of the present state but does not change it yet; a failed request
    // therefore needs no undoing.
    updateState(false, !mIsFavorite, OFInvocation::invocationForTarget(this, sel("onIsFavoriteChanged")));
}

void OFFavoriteThisGameController::updateState(bool withComment, bool makeFavorite, OFInvocation* success) {
    showLoadingScreen();
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("onRequestFailed"));
    if (makeFavorite) {
        // A press on the star sends no comment even if the field holds one; the text goes along
        // when Submit is pressed.
        const std::string comment = withComment ? commentText() : std::string();
        OFClientApplicationService::makeGameFavorite(getClientApplicationId(), comment, success, failure);
    } else {
        OFClientApplicationService::unfavoriteGame(getClientApplicationId(), success, failure);
    }
}

void OFFavoriteThisGameController::onIsFavoriteChanged() {
    if (!stillShown()) return;
    // The service has accepted the change, so the flag flips before onRequestSucceeded reads it:
    // from false it becomes true, and the favorite state is shown.
    mIsFavorite = !mIsFavorite;
    onRequestSucceeded();
}

void OFFavoriteThisGameController::onRequestSucceeded() {
    if (mIsFavorite) onGameIsFavorite(commentText());
    else onGameIsNotFavorite();
    hideLoadingScreen();
}

void OFFavoriteThisGameController::onSubmitReviewPressed() {
    if (mReviewTextField) mReviewTextField->resignFirstResponder();
    // Checked before updateState, so that an empty comment neither starts a request nor puts up
    // the loading screen.
    if (commentText().empty()) {
        showAlert("You must enter a comment before submitting.");
        return;
    }
    // The comment travels with a request to make the game a favorite, which it already is while
    // Submit is on show. The answer goes to onReviewSubmitted because onIsFavoriteChanged would
    // flip the flag to false.
    updateState(true, true, OFInvocation::invocationForTarget(this, sel("onReviewSubmitted")));
}

void OFFavoriteThisGameController::onReviewSubmitted() {
    if (!stillShown()) return;
    hideLoadingScreen();
    showAlert("Your comment has been submitted.");
}

// Shared by loading, toggling and commenting. The flag and the star stay at the last known state,
// and after a failed load the comment area remains hidden.
void OFFavoriteThisGameController::onRequestFailed() {
    if (!stillShown()) return;
    hideLoadingScreen();
}
