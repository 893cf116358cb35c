/*
 * Scrolls one line of text at a time across a strip and tells the delegate when it has gone. Both
 * initialisers build the parts in _commonInit; setText then makes a fresh label and starts an
 * animation whose end arrives in scrollDidStop. scrollInProgress_ links the two: it shuts out new
 * text from the start of a scroll until scrollDidStop clears it.
 */
#include "OFTickerView.h"

#include "OFImageLoader.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFadingClipView.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIStringDrawing.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTickerView, UIView,
    cls.method("scrollDidStop", &OFTickerView::scrollDidStop);
    cls.method("xPressed", &OFTickerView::xPressed);
)

bool OFTickerView::initWithDelegate(OFTickerViewDelegate* delegate, CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _commonInit();
    // Has to follow _commonInit, because setDelegate works on the close button made there.
    setDelegate(delegate);
    return true;
}

bool OFTickerView::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    _commonInit();
    return true;
}

void OFTickerView::_commonInit() {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    const bool large = VuzoVedev::isLargeScreen();
    const std::string suffix = large ? "IPad" : "";
    UIImage* bar = OFImageLoader::loadImage("OFTickerBar" + suffix + ".png");
    UIImage* close = OFImageLoader::loadImage("OFTickerClose" + suffix + ".png");
    const CGRect b = bounds();
    // The button is as wide as its image. With no image the width is 0 and the background takes
    // the whole strip.
    const float closeWidth = close ? close->size().width : 0;
    background_ = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) {
        return v->initWithFrame(CGRectMake(b.origin.x, b.origin.y, b.size.width - closeWidth, b.size.height));
    });
    // The leftmost 40 points keep their shape while the part after them stretches to the width of
    // the strip.
    if (bar) background_->setImage(bar->stretchableImageWithLeftCapWidth(40, 0));
    background_->setOpaque(false);
    background_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    addSubview(background_.get());
    const float left = large ? 34.0f : 25.0f;
    // Covers the left inset and the room kept at the right together: 54 - 25 and 63 - 34 both
    // leave 29 points at the right. A small strip 320 wide gets a crop from 25 to 291.
    const float less = large ? 63.0f : 54.0f;
    auto* crop = NSMakeAutoreleased<UIFadingClipView>(
        [&](UIFadingClipView* v) { return v->initWithFrame(CGRectMake(left, 0, b.size.width - less, b.size.height)); });
    // The message fades in past the strip's icon and out before the close
    // button rather than being cut off hard at the crop's edges: a hard cut
    // left a letter or two of the leaving line standing by the icon.
    const float fade = large ? kFadeWidthLarge : kFadeWidth;
    crop->setEdgeFades(fade, fade);
    cropView_ = crop;
    cropView_->setOpaque(false);
    cropView_->setUserInteractionEnabled(false);
    addSubview(cropView_.get());
    xButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    xButton_->setFrame(CGRectMake(b.size.width - closeWidth, b.origin.y, closeWidth, b.size.height));
    xButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    xButton_->setImage(close, 0);
    addSubview(xButton_.get());
}

void OFTickerView::setDelegate(OFTickerViewDelegate* delegate) {
    delegate_ = delegate;
    // Removed first so that setting a delegate twice does not register the action twice, and a
    // delegate that does not handle the button leaves it without one. respondsToXPressed is asked
    // here and not again at the press.
    xButton_->removeTarget(this, sel("xPressed"), UIControlEventTouchUpInside);
    if (delegate && delegate->respondsToXPressed())
        xButton_->addTarget(this, sel("xPressed"), UIControlEventTouchUpInside);
}

void OFTickerView::xPressed() {
    if (delegate_) delegate_->onXPressed();
}

void OFTickerView::setText(const std::string& text) {
    if (scrollInProgress_) return;
    scrollInProgress_ = true;
    if (label_) label_->removeFromSuperview();
    UIFont* font = UIFont::italicSystemFontOfSize(kFontSize);
    if (!font) font = UIFont::systemFontOfSize(kFontSize);
    const float textWidth = sizeWithFont(text, font).width;
    const float width = bounds().size.width;
    label_ = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(0, 0, textWidth, bounds().size.height)); });
    label_->setFont(font);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setTextColor(UIColor::whiteColor());
    label_->setShadowColor(UIColor::grayColor());
    label_->setShadowOffset(CGSizeMake(0, -1.0f));
    cropView_->addSubview(label_.get());
    // One strip width to the right lies beyond the narrower crop view, so the label starts out of
    // sight. It is set before the animation block and therefore takes effect at once.
    label_->setTransform(CGAffineTransformMakeTranslation(width, 0));
    // The label travels the strip's width plus its own: 130 points of text on a strip of 320 make
    // 450 points, which take 6 seconds. Longer messages thus take longer but move at the same
    // speed.
    scrollDuration_ = (textWidth + width) / kPointsPerSecond;
    UIView::beginAnimations("scrollText", nullptr);
    UIView::setAnimationCurve(UIViewAnimationCurveLinear);
    UIView::setAnimationDuration(scrollDuration_);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("scrollDidStop"));
    label_->setTransform(CGAffineTransformMakeTranslation(-textWidth, 0));
    UIView::commitAnimations();
    // Plain text: the label draws the characters as they are.
    label_->setText(text);
}

std::string OFTickerView::text() const { return label_ ? label_->text() : std::string(); }

void OFTickerView::scrollDidStop() {
    Ref<OFTickerView> keep = this;
    // The flag and label are cleared before the delegate is told, so it can call setText from
    // inside textFinishedScrolling; with the flag still set that text would be dropped.
    scrollInProgress_ = false;
    if (label_) label_->removeFromSuperview();
    label_ = nullptr;
    if (delegate_) delegate_->textFinishedScrolling();
}
