/*
 * Draws and lays out the bubble over a selected annotation. showFor takes the texts and borrows
 * the accessory views, works out the width and lays everything out; the map then places the bubble
 * and calls setPointerX, so that the pointer meets the annotation even when the bubble is pushed
 * sideways. showFor with a null view empties the bubble and gives the accessories back.
 */
#include "MKCalloutView.h"

#include <algorithm>
#include <cmath>

#include "MKAnnotationView.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIRoundedRect.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(MKCalloutView, UIView)

namespace {
constexpr float kTitleSize = 14, kSubtitleSize = 11;
}

bool MKCalloutView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setOpaque(false);
    setBackgroundColor(nullptr);
    title_ = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
    title_->setFont(UIFont::boldSystemFontOfSize(kTitleSize));
    title_->setTextColor(UIColor::whiteColor());
    title_->setBackgroundColor(nullptr);
    title_->setOpaque(false);
    title_->setLineBreakMode(UILineBreakModeTailTruncation);
    title_->setShadowColor(UIColor::colorWithWhite(0, 0.5f));
    title_->setShadowOffset(CGSizeMake(0, -1));
    addSubview(title_);
    subtitle_ = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
    subtitle_->setFont(UIFont::systemFontOfSize(kSubtitleSize));
    // The palette's bright green, for text on dark green.
    subtitle_->setTextColor(UIColor::colorWithRed(0.682f, 0.949f, 0.722f, 1));
    subtitle_->setBackgroundColor(nullptr);
    subtitle_->setOpaque(false);
    subtitle_->setLineBreakMode(UILineBreakModeTailTruncation);
    addSubview(subtitle_);
    return true;
}

MKCalloutView::~MKCalloutView() { detachAccessories(); }

void MKCalloutView::detachAccessories() {
    // The accessories belong to the annotation view and may have been put elsewhere since, so one
    // is taken out only while it is still a child of this callout.
    if (left_ && left_->superview() == this) left_->removeFromSuperview();
    if (right_ && right_->superview() == this) right_->removeFromSuperview();
    left_ = nullptr;
    right_ = nullptr;
}

void MKCalloutView::showFor(MKAnnotationView* view, float maxWidth) {
    // The accessories of the previous view go first, or they would stay as children beside the new
    // ones.
    detachAccessories();
    view_ = view;
    MKAnnotation* a = view ? view->annotation() : nullptr;
    title_->setText(a ? a->title() : std::string());
    subtitle_->setText(a ? a->subtitle() : std::string());
    subtitle_->setHidden(subtitle_->text().empty());
    left_ = view ? view->leftCalloutAccessoryView() : nullptr;
    right_ = view ? view->rightCalloutAccessoryView() : nullptr;
    if (left_) addSubview(left_);
    if (right_) addSubview(right_);
    const float textWidth = std::max(sizeWithFont(title_->text(), title_->font()).width,
                                     sizeWithFont(subtitle_->text(), subtitle_->font()).width);
    // Text 80 wide with one accessory of 29 makes 7 + 80 + 7 + 29 + 7 = 130.
    float width = kPad + textWidth + kPad;
    if (left_) width += left_->bounds().size.width + kPad;
    if (right_) width += right_->bounds().size.width + kPad;
    // std::clamp needs its lower bound not above its upper one; min and max keep them in order
    // even for the maxWidth of 0 that comes with a null view.
    width = std::clamp(width, std::min(kMinWidth, maxWidth), std::max(kMinWidth, maxWidth));
    // The pointer hangs below the panel, so the bounds are 46 + 10 = 56 high.
    setBounds(CGRectMake(0, 0, std::ceil(width), kHeight + kPointer));
    pointerX_ = width / 2;
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void MKCalloutView::setPointerX(float x) {
    const float w = bounds().size.width;
    // The tip keeps clear of the rounded corners by 6 + 10 = 16 points: a callout 120 wide takes
    // tips from 16 to 104. The inner max keeps the bounds in order for a narrow one.
    pointerX_ = std::clamp(x, kRadius + kPointer, std::max(kRadius + kPointer, w - kRadius - kPointer));
    setNeedsDisplay();
}

void MKCalloutView::layoutSubviews() {
    const float w = bounds().size.width;
    // x and right close in from both sides as accessories are placed, and the text gets what lies
    // between. At width 130 with a left accessory of 29, x becomes 43 and right is 123, which
    // leaves the 80 the text asked for.
    float x = kPad, right = w - kPad;
    if (left_) {
        const CGSize s = left_->bounds().size;
        left_->setFrame(CGRectMake(x, (kHeight - s.height) / 2, s.width, s.height));
        x += s.width + kPad;
    }
    if (right_) {
        const CGSize s = right_->bounds().size;
        right_->setFrame(CGRectMake(right - s.width, (kHeight - s.height) / 2, s.width, s.height));
        right -= s.width + kPad;
    }
    const float textWidth = std::max(0.0f, right - x);
    if (subtitle_->isHidden()) {
        // A title alone is centred in the panel, at (46 - 20) / 2 = 13.
        title_->setFrame(CGRectMake(x, (kHeight - 20) / 2, textWidth, 20));
    } else {
        title_->setFrame(CGRectMake(x, 5, textWidth, 20));
        subtitle_->setFrame(CGRectMake(x, 24, textWidth, 16));
    }
}

void MKCalloutView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const float w = bounds().size.width;
    const CGRect body = CGRectMake(0, 0, w, kHeight);
    // The pointer, then the panel: a dark rim, the palette's dark green,
    // and a lighter band along the top for the light from above.
    auto pointer = [&](float inset) {
        CGContextBeginPath(c);
        // The base starts one point inside the panel, so that no gap shows between the two.
        CGContextMoveToPoint(c, pointerX_ - kPointer + inset, kHeight - 1);
        CGContextAddLineToPoint(c, pointerX_, kHeight + kPointer - inset);
        CGContextAddLineToPoint(c, pointerX_ + kPointer - inset, kHeight - 1);
        CGContextClosePath(c);
        CGContextFillPath(c);
    };
    // The order matters: the rim colour fills the whole shape, then the panel colour fills a
    // smaller one over it, and what stays uncovered is the rim.
    CGContextSetRGBFillColor(c, 0.055f, 0.2f, 0.2f, 1);
    UIFillRoundedRect(c, body, kRadius);
    pointer(0);
    CGContextSetRGBFillColor(c, 0.094f, 0.318f, 0.314f, 1);
    UIFillRoundedRect(c, CGRectInset(body, 1, 1), kRadius - 1);
    pointer(1.5f);
    CGContextSetRGBFillColor(c, 1, 1, 1, 0.12f);
    UIFillRoundedRect(c, CGRectMake(1, 1, w - 2, kHeight / 2 - 1), kRadius - 1);
    CGContextSetRGBFillColor(c, 1, 1, 1, 0.35f);
    CGContextFillRect(c, CGRectMake(kRadius, 1, w - 2 * kRadius, 1));
}
