/*
 * Draws a wheel whose leading spoke moves round while a repeating timer runs. The timer is itself
 * the animating state: startAnimating makes it, stopAnimating drops it, and each firing works out
 * the phase from the time since the start and asks for a redraw only when it has changed. Drawing
 * reads nothing but the phase, the style and the bounds, and turns either the bundle's image or a
 * set of filled bars.
 */
#include "UIKit/UIActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "QuartzCore/CAAnimation.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(UIActivityIndicatorView, UIView)

namespace {
float sideFor(UIActivityIndicatorViewStyle style) { return style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20; }
}  // namespace

bool UIActivityIndicatorView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setOpaque(false);
    setUserInteractionEnabled(false);
    // Agrees with hidesWhenStopped_ starting out true; startAnimating shows the view.
    setHidden(true);
    return true;
}

bool UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style) {
    const float side = sideFor(style);
    if (!initWithFrame(CGRectMake(0, 0, side, side))) return false;
    style_ = style;
    return true;
}

UIActivityIndicatorView::~UIActivityIndicatorView() {
    // The run loop has the timer too, so letting go of timer_ alone could leave it firing into a
    // destroyed view.
    if (timer_) timer_->invalidate();
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    // The frame keeps its size when the style changes; sizeThatFits gives the new one.
    if (style_ == style) return;
    style_ = style;
    setNeedsDisplay();
}

const char* UIActivityIndicatorView::artName() const {
    switch (style_) {
    case UIActivityIndicatorViewStyleWhiteLarge: return "UIActivityIndicatorWhiteLarge.png";
    case UIActivityIndicatorViewStyleGray: return "UIActivityIndicatorGray.png";
    default: return "UIActivityIndicatorWhite.png";
    }
}

UIColor* UIActivityIndicatorView::spokeColor() const {
    return style_ == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor();
}

void UIActivityIndicatorView::startAnimating() {
    // A second start leaves startTime_ alone, so a turning wheel does not jump back to the top.
    if (timer_) return;
    setHidden(false);
    startTime_ = CACurrentMediaTime();
    phase_ = 0;
    // The block does not own the view: the view invalidates the timer when it stops or goes.
    timer_ = NSTimer::timerWithTimeInterval(kStep, true, [this](NSTimer*) { step(); });
    NSRunLoop::currentRunLoop()->addTimer(timer_.get(), NSRunLoopCommonModes);
    setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
    if (timer_) {
        timer_->invalidate();
        // phase_ is left as it was, so a wheel that stays visible rests where it stopped.
        timer_ = nullptr;
        setNeedsDisplay();
    }
    // One a layout shows was never started: stopped, it hides all the same.
    if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the setting only waits for the next stop. On a stopped wheel it acts at
    // once, and false brings the resting wheel into view.
    if (!isAnimating()) setHidden(hides);
}

// The phase follows the clock, not the count of firings: a late or skipped
// firing does not slow the wheel down.
void UIActivityIndicatorView::step() {
    const double elapsed = std::max(0.0, CACurrentMediaTime() - startTime_);
    // At 0.25 s the quotient is 3, and at 1.25 s it is 15, which wraps to 3 again. The small
    // addend saves a quotient that rounding left just under a whole number from falling back a
    // step.
    const int phase = static_cast<int>(std::floor(elapsed / kStep + 1e-6)) % kSpokes;
    if (phase == phase_) return;
    phase_ = phase;
    setNeedsDisplay();
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    const float side = sideFor(style_);
    return CGSizeMake(side, side);
}

void UIActivityIndicatorView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    const float side = std::min(b.size.width, b.size.height);
    // The bundle's wheel, turned to the leading spoke.
    if (UIImage* art = UIImage::imageNamed(artName())) {
        CGContextSaveGState(c);
        CGContextTranslateCTM(c, CGRectGetMidX(b), CGRectGetMidY(b));
        // Phase 3 of 12 makes a quarter turn, clockwise because y runs down. The art therefore has
        // to have its leader pointing straight up.
        c->concatCTM(CGAffineTransformMakeRotation(static_cast<float>(phase_) * 2.0f * static_cast<float>(M_PI) / kSpokes));
        art->drawInRect(CGRectMake(-side / 2, -side / 2, side, side));
        CGContextRestoreGState(c);
        return;
    }
    // A side of 20 gives spokes from 5.6 to 10 points out and 1.8 thick; the floor of 1.5 keeps
    // small wheels visible.
    const float outer = side / 2, inner = side * 0.28f, thick = std::max(1.5f, side * 0.09f);
    UIColor* color = spokeColor();
    for (int i = 0; i < kSpokes; ++i) {
        // The leader is opaque; each spoke behind it fades a little more.
        const int behind = (phase_ - i + kSpokes) % kSpokes;
        // With phase_ 2, spoke 11 is 2 - 11 + 12 = 3 behind and gets about 0.8. The spoke furthest
        // behind, at 11, still keeps 0.25.
        const float alpha = 1.0f - 0.75f * static_cast<float>(behind) / (kSpokes - 1);
        CGContextSaveGState(c);
        CGContextTranslateCTM(c, CGRectGetMidX(b), CGRectGetMidY(b));
        const float angle = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / kSpokes;
        c->concatCTM(CGAffineTransformMakeRotation(angle));
        CGContextSetRGBFillColor(c, color->red(), color->green(), color->blue(), color->alpha() * alpha);
        // Straight up from the middle (y down), then turned clockwise.
        CGContextFillRect(c, CGRectMake(-thick / 2, -outer, thick, outer - inner));
        CGContextRestoreGState(c);
    }
}
