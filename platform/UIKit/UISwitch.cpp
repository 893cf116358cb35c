#include "UIKit/UISwitch.h"

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(UISwitch, UIControl)

bool UISwitch::initWithFrame(CGRect frame) {
    frame.size = CGSizeMake(kWidth, kHeight);
    if (!UIControl::initWithFrame(frame)) return false;
    setOpaque(false);
    // The knob is the bundle's art; without it, a plain white block.
    if (UIImage* art = UIImage::imageNamed("UISwitchKnob.png")) {
        knob_ = NSMakeAutoreleased<UIImageView>([art](UIImageView* v) { return v->initWithImage(art); });
        knob_->setFrame(knobFrame());
    } else {
        knob_ = NSMakeAutoreleased<UIView>([this](UIView* v) { return v->initWithFrame(knobFrame()); });
        knob_->setBackgroundColor(UIColor::whiteColor());
    }
    knob_->setUserInteractionEnabled(false);
    addSubview(knob_.get());
    return true;
}

CGRect UISwitch::knobFrame() const {
    const float w = 40, inset = 1;
    const CGRect b = bounds();
    const float x = on_ ? CGRectGetMaxX(b) - inset - w : CGRectGetMinX(b) + inset;
    return CGRectMake(x, b.origin.y + inset, w, b.size.height - 2 * inset);
}

void UISwitch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
    if (!knob_) return;
    if (animated) {
        UIView::beginAnimations("UISwitch", nullptr);
        UIView::setAnimationDuration(0.2);
        knob_->setFrame(knobFrame());
        UIView::commitAnimations();
    } else {
        knob_->setFrame(knobFrame());
    }
}

void UISwitch::endTrackingWithTouch(UITouch*, UIEvent*) {
    if (!isTouchInside()) return;
    setOn(!on_, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

CGSize UISwitch::sizeThatFits(CGSize) const { return CGSizeMake(kWidth, kHeight); }

void UISwitch::layoutSubviews() {
    if (knob_) knob_->setFrame(knobFrame());
}

void UISwitch::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    if (UIImage* art = UIImage::imageNamed(on_ ? "UISwitchOn.png" : "UISwitchOff.png")) {
        art->drawInRect(b, kCGBlendModeNormal, on_ && !isEnabled() ? 0.5f : 1.0f);
        return;
    }
    // Without the art: a grey rim, then the track in the value's colour.
    CGContextSetRGBFillColor(c, 0.55f, 0.55f, 0.55f, 1);
    CGContextFillRect(c, CGRectInset(b, 2, 0));
    CGContextFillRect(c, CGRectInset(b, 0, 2));
    if (on_)
        CGContextSetRGBFillColor(c, 0.0f, 0.45f, 0.92f, isEnabled() ? 1.0f : 0.5f);
    else
        CGContextSetRGBFillColor(c, 0.93f, 0.93f, 0.93f, 1);
    CGContextFillRect(c, CGRectInset(b, 2, 1));
    CGContextFillRect(c, CGRectInset(b, 1, 2));
}

bool UISwitch::initWithCoder(NSCoder* coder) {
    if (!UIControl::initWithCoder(coder)) return false;
    if (auto* c = NSCast<UINibCoder>(coder)) setOn(c->flag("on", false), false);
    return true;
}
