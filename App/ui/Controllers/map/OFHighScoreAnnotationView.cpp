#include "OFHighScoreAnnotationView.h"

#include "OFBadgeView.h"
#include "OFHighScoreAnnotation.h"
#include "OFImageLoader.h"
#include "OFUser.h"
#include "UIKit/UIButton.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFHighScoreAnnotationView, MKAnnotationView)

bool OFHighScoreAnnotationView::initWithAnnotation(MKAnnotation* annotation, const std::string& reuseIdentifier) {
    if (!MKAnnotationView::initWithAnnotation(annotation, reuseIdentifier)) return false;
    setEnabled(true);
    setCanShowCallout(true);
    setMultipleTouchEnabled(false);
    setImage(OFImageLoader::loadImage("OFBlankIcon.png"));
    setHighScoreAnnotation(dynamic_cast<OFHighScoreAnnotation*>(annotation));
    setRightCalloutAccessoryView(UIButton::buttonWithType(UIButtonTypeDetailDisclosure));
    return true;
}

OFHighScoreAnnotationView::~OFHighScoreAnnotationView() = default;

namespace {
// A picture of the pin's player: the score's, or the signed-in player's on
// the player's own pin before a score arrives.
OFImageView* pictureOf(OFHighScoreAnnotation* annotation, CGRect frame) {
    auto* view = NSMakeAutoreleased<OFImageView>([&](OFImageView* v) { return v->initWithFrame(frame); });
    view->setShouldScaleImageToFillRect(true);
    view->setContentMode(UIViewContentModeScaleToFill);
    OFHighScore* score = annotation ? annotation->highScore() : nullptr;
    OFUser* user = score ? score->user.get() : nullptr;
    if (!user && annotation && annotation->isPlayersPin()) user = VuzoVedev::localUser();
    view->useProfilePictureFromUser(user);
    return view;
}
}  // namespace

void OFHighScoreAnnotationView::setHighScoreAnnotation(OFHighScoreAnnotation* annotation) {
    if (annotation != this->annotation()) setAnnotation(annotation);
    profilePictureView_ = pictureOf(annotation, CGRectMake(0, 0, kPictureSize, kPictureSize));
    // The callout's picture only shows; it is no button of the callout.
    profilePictureView_->setUserInteractionEnabled(false);
    setLeftCalloutAccessoryView(profilePictureView_);
    if (mapImageView_) mapImageView_->removeFromSuperview();
    const CGPoint offset = centerOffset();
    mapImageView_ = pictureOf(annotation, CGRectMake(offset.x - kPictureSize / 2, offset.y - kPictureSize / 2,
                                                     kPictureSize, kPictureSize));
    // A tap on the picture selects the pin: the map takes it.
    mapImageView_->setUserInteractionEnabled(false);
    addSubview(mapImageView_);
    // A reused view drops the badge of the pin it showed before.
    for (UIView* sub : subviews())
        if (dynamic_cast<OFBadgeView*>(sub) && (!annotation || sub != annotation->rankBadge())) sub->removeFromSuperview();
    if (annotation && annotation->rankBadge()) {
        annotation->rankBadge()->setUserInteractionEnabled(false);
        addSubview(annotation->rankBadge());
    }
}
