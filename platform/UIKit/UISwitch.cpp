/*
 * Keeps an on/off value and shows it as a drawn track with a separate knob view on top. The
 * three-way link is in setOn: it stores the value, marks the track for redrawing and moves the
 * knob to the frame that knobFrame derives from the value. A tap and a load from a nib both go
 * through it, but only the tap sends the value changed action. drawRect chooses between the tinted
 * track, the bundle's art and plain rectangles, in that order.
 */
#include "UIKit/UISwitch.h"

#include <algorithm>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGGradient.h"
#include "CoreGraphics/CGImage.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(UISwitch, UIControl)

bool UISwitch::initWithFrame(CGRect frame) {
    // The size is replaced before the base class sees the frame, so only the caller's origin
    // counts.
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
    // Touches on the knob have to reach the switch, which does the tracking.
    knob_->setUserInteractionEnabled(false);
    addSubview(knob_.get());
    return true;
}

CGRect UISwitch::knobFrame() const {
    const float w = 40, inset = 1;
    const CGRect b = bounds();
    // In bounds of 94 × 27 at the origin the knob's x is 1 when off and 94 - 1 - 40 = 53 when on,
    // and its height is 25.
    const float x = on_ ? CGRectGetMaxX(b) - inset - w : CGRectGetMinX(b) + inset;
    return CGRectMake(x, b.origin.y + inset, w, b.size.height - 2 * inset);
}

void UISwitch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
    // Before the knob exists the value alone is kept; the knob later takes its first frame from
    // it.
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
    // A finger lifted outside leaves the value alone. Otherwise the value flips before the action
    // goes out, so a handler that reads isOn gets the new one.
    if (!isTouchInside()) return;
    setOn(!on_, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

CGSize UISwitch::sizeThatFits(CGSize) const { return CGSizeMake(kWidth, kHeight); }

void UISwitch::layoutSubviews() {
    if (knob_) knob_->setFrame(knobFrame());
}

void UISwitch::setOnTintColor(UIColor* color) {
    onTint_ = color;
    setNeedsDisplay();
}

// The art's track in the tint: a rounded bar darker at the top, its rim
// darker still, the shade under the top edge and the white "on" mark.
void UISwitch::drawTintedTrack(CGContextRef c, const CGRect& b) const {
    const float r = onTint_->red(), g = onTint_->green(), bl = onTint_->blue();
    const float alpha = isEnabled() ? 1.0f : 0.5f;
    auto roundedRect = [c](CGRect rect, float radius) {
        const float x0 = CGRectGetMinX(rect), y0 = CGRectGetMinY(rect);
        const float x1 = CGRectGetMaxX(rect), y1 = CGRectGetMaxY(rect);
        CGContextBeginPath(c);
        // The path starts just past the top left corner. Each arc is joined to the previous point
        // by a straight line, so the four calls draw the edges as well as the corners.
        CGContextMoveToPoint(c, x0 + radius, y0);
        CGContextAddArcToPoint(c, x1, y0, x1, y1, radius);
        CGContextAddArcToPoint(c, x1, y1, x0, y1, radius);
        CGContextAddArcToPoint(c, x0, y1, x0, y0, radius);
        CGContextAddArcToPoint(c, x0, y0, x1, y0, radius);
        CGContextClosePath(c);
    };
    // Half a point of inset puts the whole of the 1-point rim inside the bounds, since a stroke
    // lies half on each side of its path.
    const CGRect track = CGRectInset(b, 0.5f, 0.5f);
    CGContextSaveGState(c);
    roundedRect(track, 5);
    CGContextClip(c);
    // Three stops from top to bottom: a red of 0.8 becomes 0.6, then 0.8, then 1.05 held to 1.
    const float components[] = {r * 0.75f, g * 0.75f, bl * 0.75f, alpha, r, g, bl, alpha,
                                std::min(1.0f, r * 1.25f + 0.05f), std::min(1.0f, g * 1.25f + 0.05f),
                                std::min(1.0f, bl * 1.25f + 0.05f), alpha};
    const float locations[] = {0, 0.5f, 1};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGGradientRef gradient = CGGradientCreateWithColorComponents(space, components, locations, 3);
    CGContextDrawLinearGradient(c, gradient, CGPointMake(0, CGRectGetMinY(b)), CGPointMake(0, CGRectGetMaxY(b)), 0);
    CGGradientRelease(gradient);
    CGColorSpaceRelease(space);
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.25f * alpha);
    CGContextFillRect(c, CGRectMake(CGRectGetMinX(b) + 2, CGRectGetMinY(b) + 1.5f, b.size.width - 4, 2));
    CGContextRestoreGState(c);
    // The rim is stroked after the state is restored, because the clip to the same path would cut
    // off its outer half.
    CGContextSetRGBStrokeColor(c, r * 0.5f, g * 0.5f, bl * 0.5f, alpha);
    CGContextSetLineWidth(c, 1);
    roundedRect(track, 5);
    CGContextStrokePath(c);
    CGContextSetRGBFillColor(c, 1, 1, 1, alpha);
    CGContextFillRect(c, CGRectMake(CGRectGetMinX(b) + 28.75f, CGRectGetMinY(b) + 8.5f, 2.5f, 10));
}

void UISwitch::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    if (on_ && onTint_) {
        drawTintedTrack(c, b);
        return;
    }
    if (UIImage* art = UIImage::imageNamed(on_ ? "UISwitchOn.png" : "UISwitchOff.png")) {
        // Only the on art is faded when the switch is disabled; the off art looks the same either
        // way.
        art->drawInRect(b, kCGBlendModeNormal, on_ && !isEnabled() ? 0.5f : 1.0f);
        return;
    }
    // Without the art: a grey rim, then the track in the value's colour.
    CGContextSetRGBFillColor(c, 0.55f, 0.55f, 0.55f, 1);
    // Each pair of overlapping rectangles leaves the corners out, which makes them look rounded.
    // The second pair lies 1 point further in and so leaves the rim showing.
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
    // The value is set without a slide, and false is the fallback for the flag.
    if (auto* c = NSCast<UINibCoder>(coder)) setOn(c->flag("on", false), false);
    return true;
}
