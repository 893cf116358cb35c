/*
 * Builds a row of icons and a line of text and keeps both moving with Core Animation alone: there
 * is no timer, and the end of one animation starts the next. Entering a window runs animateIn,
 * whose last icon reports to animationDidStop; that starts iconAnimationLoop, which again lets its
 * last icon report, so the wave goes on. The text has its own chain through textAnimationLoop.
 * Both chains end in the same callback, which tells them apart by the text animation's key.
 */
#include "OFGameFeedLoadingView.h"

#include <random>

#include "Foundation/NSString.h"
#include "OFImageLoader.h"
#include "QuartzCore/CAAnimationGroup.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameFeedLoadingView, UIView)

namespace {

// Whether the next icon wave dims (shared by every loading view).
bool g_dimNext = true;

constexpr const char* kIconNames[] = {"OFGameFeedChat.png", "OFGameFeedAchieve.png", "OFGameFeedPeople.png",
                                      "OFGameFeedVs.png", "OFGameFeedInvite.png"};

// The begin time is absolute media time when the animation goes straight onto a layer, but counts
// from the group's start inside a CAAnimationGroup.
CABasicAnimation* fade(double from, double to, double duration, double begin) {
    CABasicAnimation* a = CABasicAnimation::animationWithKeyPath("opacity");
    a->setFromValue(CAAnimationValue::number(from));
    a->setToValue(CAAnimationValue::number(to));
    a->setDuration(duration);
    a->setBeginTime(begin);
    // Both settings are needed: a forwards fill holds the end value only while the animation stays
    // on the layer, and without it the layer falls back to its own opacity.
    a->setFillMode(kCAFillModeForwards);
    a->setRemovedOnCompletion(false);
    return a;
}

}  // namespace

bool OFGameFeedLoadingView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    const bool landscape = VuzoVedev::isInLandscapeMode();
    const float W = frame.size.width;
    const float y = landscape ? 20 : 30;
    // The row is taken as 205 wide, centred, moved 13 right and cut to a whole point: a width of
    // 320 gives 57.5 + 13 = 70.5, so 70.
    float x = static_cast<int>((W - 205) / 2 + 13);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
    for (const char* name : kIconNames) {
        UIImage* image = OFImageLoader::loadImage(name);
        // An image that fails to load still gets a view of zero size, so the wave keeps its number
        // of steps.
        const CGSize size = image ? image->size() : CGSize{0, 0};
        auto* icon = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image); });
        icon->setFrame(CGRectMake(x, y - size.height / 2, size.width, size.height));
        addSubview(icon);
        icons_.emplace_back(icon);
        x = static_cast<int>(x + size.width + 5);
    }
    const float textY = landscape ? 55 : 65;
    textLabel_ = NSMakeAutoreleased<UILabel>([&](UILabel* l) { return l->initWithFrame(CGRectMake(0, textY - 10, W, 20)); });
    textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
    textLabel_->setTextAlignment(UITextAlignmentCenter);
    textLabel_->setBackgroundColor(UIColor::clearColor());
    textLabel_->setTextColor(UIColor::colorWithRed(0.85f, 0.87f, 0.91f, 1));
    textLabel_->setText(kDefaultText);
    addSubview(textLabel_);
    setNeedsDisplay();
    return true;
}

OFGameFeedLoadingView::~OFGameFeedLoadingView() { stopAnimations(); }

void OFGameFeedLoadingView::drawRect(CGRect rect) {
    if (UIImage* background = OFImageLoader::loadImage("OFGameFeedLoadingBackground.png")) background->drawInRect(rect);
}

void OFGameFeedLoadingView::stopAnimations() {
    for (auto& icon : icons_) icon->layer()->removeAllAnimations();
    if (textLabel_) textLabel_->layer()->removeAllAnimations();
}

void OFGameFeedLoadingView::didMoveToWindow() {
    if (superview() && window()) animateIn();
    // Off the screen nothing runs; the animations would also keep the view alive.
    else stopAnimations();
}

void OFGameFeedLoadingView::animateIn() {
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        CALayer* layer = icons_[i]->layer();
        layer->removeAllAnimations();
        // Nothing fills backwards, so the layer's own opacity is what shows before its begin time;
        // 0 keeps the icon hidden until its turn.
        layer->setOpacity(0);
        CABasicAnimation* a = fade(0, 1, 0.3, CACurrentMediaTime() + 0.3 * static_cast<double>(i));
        // One report per pass: if more icons had the delegate, several waves would start at once.
        if (i + 1 == icons_.size()) a->setDelegate(this);
        layer->addAnimation(a, "opacity");
    }
    textAnimationLoop();
}

void OFGameFeedLoadingView::iconAnimationLoop() {
    const bool dim = g_dimNext;
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        CALayer* layer = icons_[i]->layer();
        // With the old animations removed, the layer's own opacity shows until this icon's turn,
        // so it must equal the value the fade starts from.
        layer->setOpacity(dim ? 1.0f : 0.5f);
        layer->removeAllAnimations();
        CABasicAnimation* a = fade(dim ? 1.0 : 0.5, dim ? 0.5 : 1.0, 0.2, CACurrentMediaTime() + 0.2 * static_cast<double>(i));
        if (i + 1 == icons_.size()) a->setDelegate(this);
        layer->addAnimation(a, "opacityLoop");
    }
    g_dimNext = !g_dimNext;
}

// The fade-in takes the first second, its fill holds 1 until 2.5 s, and the fade-out ends at 3 s
// with the group.
void OFGameFeedLoadingView::textAnimationLoop() {
    CALayer* layer = textLabel_->layer();
    layer->setOpacity(0);
    // The count is the divisor below, so an empty array must not get there; the label then keeps
    // its text.
    if (loadingTextArray_ && loadingTextArray_->count() > 0) {
        static std::mt19937 pick{std::random_device{}()};
        if (auto* text = dynamic_cast<NSString*>(loadingTextArray_->objectAtIndex(pick() % loadingTextArray_->count())))
            textLabel_->setText(text->string());
    }
    layer->removeAllAnimations();
    CAAnimationGroup* group = CAAnimationGroup::animation();
    group->setDuration(kTextCycleSeconds);
    group->setAnimations({fade(0, 1, 1.0, 0), fade(1, 0, 0.5, 2.5)});
    group->setDelegate(this);
    // The group has to be on the layer still when animationDidStop looks it up by key, or its end
    // would pass for an icon's.
    group->setRemovedOnCompletion(false);
    group->setFillMode(kCAFillModeForwards);
    layer->addAnimation(group, "text_animation");
}

void OFGameFeedLoadingView::animationDidStop(CAAnimation* animation, bool finished) {
    if (animation && textLabel_ && animation == textLabel_->layer()->animationForKey("text_animation")) {
        textAnimationLoop();
        return;
    }
    // An animation removed before its end reports false, so stopAnimations does not set off
    // another wave.
    if (finished) iconAnimationLoop();
}
