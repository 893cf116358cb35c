/*
 * Draws a count on a stretchable pill made of two fixed caps, a middle that scales and a label.
 * Creation lays the parts out once at the minimum size; after that, autoresizing masks keep them
 * in place whenever the frame changes. setValueText resizes the view by the difference between the
 * new text's width and the label's, then sets the text and decides whether the badge shows. The
 * number is not stored apart from the label, so value reads it back from the text.
 */
#include "OFBadgeView.h"

#include <cmath>
#include <cstdlib>

#include "OFImageLoader.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(OFBadgeView, UIView)

bool OFBadgeView::initWithLeftImage(const std::string& left, const std::string& right, const std::string& center) {
    const CGSize m = minimumSize();
    if (!UIView::initWithFrame(CGRectMake(0, 0, m.width, m.height))) return false;
    _commonInit(left, right, center);
    return true;
}

OFBadgeView* OFBadgeView::greenBadge() {
    return NSMakeAutoreleased<OFBadgeView>([](OFBadgeView* b) {
        return b->initWithLeftImage("OFBadgeLeftGreen.png", "OFBadgeRightGreen.png", "OFBadgeCenterGreen.png");
    });
}

OFBadgeView* OFBadgeView::redBadge() {
    return NSMakeAutoreleased<OFBadgeView>([](OFBadgeView* b) {
        return b->initWithLeftImage("OFBadgeLeftRed.png", "OFBadgeRightRed.png", "OFBadgeCenterRed.png");
    });
}

void OFBadgeView::_commonInit(const std::string& left, const std::string& right, const std::string& center) {
    setBackgroundColor(UIColor::clearColor());
    setUserInteractionEnabled(false);
    setOpaque(false);
    UIImage* leftImage = OFImageLoader::loadImage(left);
    UIImage* rightImage = OFImageLoader::loadImage(right);
    UIImage* centerImage = OFImageLoader::loadImage(center);
    // An image that is null counts as zero-sized, so the layout still works out: a missing cap
    // takes no width and gets no overlap.
    auto sizeOf = [](UIImage* i) { return i ? i->size() : CGSizeZero; };
    const CGSize ls = sizeOf(leftImage), rs = sizeOf(rightImage), cs = sizeOf(centerImage);
    const float W = bounds().size.width, H = bounds().size.height;
    const float y = std::floor((H - cs.height) / 2);
    auto imageView = [](UIImage* image, CGRect frame, unsigned mask) {
        auto* v = NSMakeAutoreleased<UIImageView>([&](UIImageView* o) { return o->initWithFrame(frame); });
        v->setImage(image);
        v->setAutoresizingMask(mask);
        return v;
    };
    // Each cap keeps its width and stays at its own end, because only the margin on its inner side
    // is flexible.
    leftCap_ = imageView(leftImage, CGRectMake(0, y, ls.width, ls.height),
                         UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin |
                             UIViewAutoresizingFlexibleBottomMargin);
    rightCap_ = imageView(rightImage, CGRectMake(W - rs.width, y, rs.width, rs.height),
                          UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin |
                              UIViewAutoresizingFlexibleBottomMargin);
    // The middle runs a point under each cap, which lie over it: a badge at a
    // fractional position (a map pin's) would otherwise show the background
    // through the caps' half-covered edge pixels, a light stroke down its
    // middle that turns a "-" into a "+".
    const float underLeft = ls.width > 0 ? 1 : 0, underRight = rs.width > 0 ? 1 : 0;
    // With W 30 and caps 12 wide, the middle starts at 11 and is 30 - 12 - 12 + 2 = 8 wide, so it
    // ends at 19, one point inside the right cap that starts at 18.
    center_ = imageView(centerImage,
                        CGRectMake(ls.width - underLeft, y, W - ls.width - rs.width + underLeft + underRight, cs.height),
                        UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
                            UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    center_->setContentMode(UIViewContentModeScaleToFill);
    // The label may reach over the inner quarter of each cap: for a cap 12 wide, x is 9, and a
    // badge 30 wide leaves 12 for the text.
    const float x = std::floor(ls.width * 0.75f);
    valueLabel_ = NSMakeAutoreleased<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(x, -1, W - 2 * x, cs.height)); });
    valueLabel_->setFont(UIFont::boldSystemFontOfSize(14));
    valueLabel_->setText("0");
    valueLabel_->setTextAlignment(UITextAlignmentCenter);
    valueLabel_->setTextColor(UIColor::whiteColor());
    valueLabel_->setBackgroundColor(UIColor::clearColor());
    valueLabel_->setOpaque(false);
    valueLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Subviews draw in the order they are added: the caps must follow the middle to cover its
    // extra points, and the label comes last to lie on top.
    addSubview(center_.get());
    addSubview(leftCap_.get());
    addSubview(rightCap_.get());
    addSubview(valueLabel_.get());
    // Agrees with the label's starting "0", the text for which setValueText hides the badge.
    setHidden(true);
}

void OFBadgeView::setValueText(const std::string& text) {
    if (!valueLabel_) return;
    const float textWidth = sizeWithFont(text, valueLabel_->font()).width;
    // The label's current width stands for the room the text has now. With a badge 30 wide, a
    // label of 12 and a text of 20, d is 8 and the badge becomes 38 wide.
    const float d = textWidth - valueLabel_->frame().size.width;
    // Grow or shrink about the centre; the minimum size bounds the change, so
    // setting a short number again and again leaves the badge where it is.
    CGRect f = frame();
    const float newWidth = std::max(minimumSize().width, f.size.width + d);
    const float change = newWidth - f.size.width;
    // Half the change goes to the left, rounded to a whole point so that the origin gains no
    // fraction: growing by 8 moves it 4 left, growing by 7 also 4.
    f.origin.x -= std::ceil(change / 2);
    f.size.width = newWidth;
    // Resizing the badge also stretches the label through its flexible width, which keeps the
    // difference between the two widths constant for the next measurement.
    setFrame(f);
    valueLabel_->setText(text);
    // Only the exact text "0" hides the badge; an empty text or a "-" leaves it showing.
    setHidden(text == "0");
}

void OFBadgeView::setValue(int value) { setValueText(std::to_string(value)); }

// Text that does not start with a number, such as "-", reads as 0.
int OFBadgeView::value() const { return valueLabel_ ? std::atoi(valueLabel_->text().c_str()) : 0; }

// Enforces the minimum size for each caller, layout files included; a frame that is too small
// keeps its origin and grows to the right and downwards.
void OFBadgeView::setFrame(CGRect f) {
    const CGSize m = minimumSize();
    f.size.width = std::max(f.size.width, m.width);
    f.size.height = std::max(f.size.height, m.height);
    UIView::setFrame(f);
}
