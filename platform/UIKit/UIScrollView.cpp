/*
 * Scrolls by moving the origin of the view's bounds: drags, wheel steps, animations and glides all
 * end in moveOffset, which also updates the indicators and tells the delegate. While scrolling is
 * enabled hitTest claims the touches, and the scroll view lends them to the content view under the
 * finger until the finger has moved far enough to be a drag. When the drag ends, endDrag chooses
 * between a page animation, a glide and rest. One timer drives stepMotion, and motion_ holds what
 * it is to advance. stopMotion ends a movement silently, while finishMotion also reports its end.
 */
#include "UIKit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(UIScrollView, UIView)

namespace {
// Below this speed (points per second) a glide has stopped.
constexpr double kRestSpeed = 5;
// A flick faster than this moves a paging view on by a page.
constexpr double kPageFlickSpeed = 250;
// Past an edge, the speed dies this fast (per second, exponential), and the
// content springs back once it is slower than kBounceBackSpeed.
constexpr double kOvershootDamping = 25;
// In points per second. At a damping of 25, a glide that crosses the edge at 600 falls to 60 after
// ln(10) / 25, about 0.09 seconds.
constexpr double kBounceBackSpeed = 60;
// The speed is measured over the finger's last movements within this window.
constexpr double kVelocityWindow = 0.1;
// The longest step of a glide's integration, in seconds.
constexpr double kMaxStep = 1.0 / 120;
}  // namespace

bool UIScrollView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setMultipleTouchEnabled(false);
    setClipsToBounds(true);
    return true;
}

UIScrollView::~UIScrollView() {
    // The timer's block holds a bare `this`, so it must not fire once the view is gone.
    if (timer_) timer_->invalidate();
    // A view destroyed in mid-drag would otherwise leave the application in the tracking mode.
    if (dragging_) setTrackingMode(false);
}

CGPoint UIScrollView::minimumContentOffset() const { return CGPointMake(-contentInset_.left, -contentInset_.top); }

// The maximum is held at or above the minimum, which std::clamp in clampOffset needs. Without
// insets, a content height of 1000 in a view of 400 gives 600, and a height of 300 gives 0 rather
// than -100.
CGPoint UIScrollView::maximumContentOffset() const {
    const CGPoint lo = minimumContentOffset();
    const CGSize b = bounds().size;
    return CGPointMake(std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
                       std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height));
}

// With alwaysBounceHorizontal_ set, a drag counts on this axis even when the range is empty; if
// bounces_ is on, the content can then be pulled and springs back.
bool UIScrollView::scrollsHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::scrollsVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

CGPoint UIScrollView::clampOffset(CGPoint p) const {
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return CGPointMake(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
}

// Past an edge the content follows at half the distance: with a maximum of 600, a wanted 700
// becomes 650. Without bounces_ it stops at 600.
CGPoint UIScrollView::rubberBand(CGPoint p) const {
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    auto band = [this](float v, float min, float max) {
        if (v < min) return bounces_ ? min - (min - v) / 2 : min;
        if (v > max) return bounces_ ? max + (v - max) / 2 : max;
        return v;
    };
    return CGPointMake(band(p.x, lo.x, hi.x), band(p.y, lo.y, hi.y));
}

// Leaves a running motion alone, unlike the form with `animated`. A glide goes on from the new
// offset, while an animation returns to its own path at its next step.
void UIScrollView::setContentOffset(CGPoint offset) { moveOffset(offset); }

void UIScrollView::moveOffset(CGPoint p) {
    // A NaN or an infinity must not reach the bounds, from which later offsets are computed.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    CGRect b = bounds();
    // An unchanged offset gives no callback.
    if (b.origin.x == p.x && b.origin.y == p.y) return;
    b.origin = p;
    setBounds(b);
    contentOffsetDidChange();
    // The bounds are already set here, so the indicators and the delegate see the new offset. A
    // plain set from code only repositions indicators that exist; a finger or a motion also shows
    // them.
    updateIndicators(tracking_ || dragging_ || motion_.kind != Motion::None);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    if (!animated) {
        stopMotion();
        moveOffset(offset);
        return;
    }
    // The target is used as given, without a clamp to the content's edges.
    animateTo(offset, false);
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    rect = CGRectStandardize(rect);
    const CGRect visible = bounds();
    // The smallest move that shows the span. In a view from 0 to 400, a span from 350 to 450 gives
    // 50, and one already visible changes nothing. A span longer than the view is aligned by its
    // start.
    auto axis = [](float rMin, float rSize, float vMin, float vSize) {
        if (rSize > vSize || rMin < vMin) return rMin;
        if (rMin + rSize > vMin + vSize) return rMin + rSize - vSize;
        return vMin;
    };
    const CGPoint target = clampOffset(CGPointMake(axis(rect.origin.x, rect.size.width, visible.origin.x, visible.size.width),
                                                   axis(rect.origin.y, rect.size.height, visible.origin.y, visible.size.height)));
    if (target.x == visible.origin.x && target.y == visible.origin.y) return;
    setContentOffset(target, animated);
}

void UIScrollView::scrollWheel(float dxNotches, float dyNotches) {
    // Under a finger the drag sets the offset from its own starting values, so a wheel step would
    // be lost at the next move.
    if (!scrollEnabled_ || tracking_) return;
    stopMotion();
    const CGPoint o = contentOffset();
    // Clamped rather than pulled past the edge, since no release follows that would bring the
    // content back.
    moveOffset(clampOffset(CGPointMake(o.x + (scrollsHorizontally() ? dxNotches * kWheelStep : 0),
                                       o.y + (scrollsVertically() ? dyNotches * kWheelStep : 0))));
}

// --- touches ------------------------------------------------------------------

UIView* UIScrollView::hitTest(CGPoint p, UIEvent* event) {
    UIView* hit = UIView::hitTest(p, event);
    if (!hit || !scrollEnabled_) return hit;
    // Answering itself lets a drag start on top of a content view; touchesBegan looks that view up
    // again. With scrolling disabled the content gets its touches directly.
    return this;
}

CGPoint UIScrollView::fingerPoint(UITouch* touch) const {
    // The superview's coordinates stay put while the offset moves.
    return touch->locationInView(superview());
}

// Raises the flag for one call into the content, and the destructor lowers it on the way out. The
// touch methods declare their Ref to the scroll view first, so that scroll_ still exists when the
// flag is lowered.
UIScrollView::ContentForwarding::ContentForwarding(UIScrollView* scroll) : scroll_(scroll) { scroll_->forwarding_ = true; }
UIScrollView::ContentForwarding::~ContentForwarding() { scroll_->forwarding_ = false; }

void UIScrollView::touchesBegan(UITouchSet* touches, UIEvent* event) {
    // A content view that does not take the touch passes it up its responder
    // chain, back here: the scroll view has it already.
    if (forwarding_) return;
    UITouch* touch = touches->anyObject();
    if (!touch) return;
    // The handlers and delegate methods called below may release the last other reference to the
    // scroll view.
    Ref<UIScrollView> keep(this);
    // A finger on moving content stops it and is the scroll view's alone.
    const bool wasMoving = motion_.kind != Motion::None;
    // Tells the delegate that the old motion ended before the new touch is recorded.
    if (wasMoving) finishMotion();
    tracking_ = true;
    dragging_ = false;
    touchStart_ = fingerPoint(touch);
    // The drag is measured from this offset and touchStart_, not from one move to the next.
    offsetAtStart_ = contentOffset();
    sampleCount_ = 0;
    samples_[sampleCount_++] = {touch->timestamp(), touchStart_};
    contentTouchView_ = nullptr;
    if (wasMoving) return;
    // The base class's search, because the override would answer the scroll view again.
    UIView* target = UIView::hitTest(touch->locationInView(this), event);
    if (target && target != this) {
        contentTouchView_ = target;
        ContentForwarding forwarding(this);
        target->touchesBegan(touches, event);
    }
}

void UIScrollView::touchesMoved(UITouchSet* touches, UIEvent* event) {
    if (forwarding_) return;
    UITouch* touch = touches->anyObject();
    if (!touch || !tracking_) return;
    Ref<UIScrollView> keep(this);
    const CGPoint p = fingerPoint(touch);
    // Only the last four positions are kept, the oldest going first; endDrag takes the speed from
    // them.
    if (sampleCount_ == 4) {
        std::move(samples_ + 1, samples_ + 4, samples_);
        --sampleCount_;
    }
    samples_[sampleCount_++] = {touch->timestamp(), p};
    // An axis that does not scroll counts as no movement, so it neither starts a drag nor shifts
    // the content.
    const float dx = scrollsHorizontally() ? p.x - touchStart_.x : 0;
    const float dy = scrollsVertically() ? p.y - touchStart_.y : 0;
    if (!dragging_) {
        if (!scrollEnabled_ || std::hypot(dx, dy) <= kDragThreshold) {
            if (Ref<UIView> content = contentTouchView_) {
                ContentForwarding forwarding(this);
                content->touchesMoved(touches, event);
            }
            return;
        }
        dragging_ = true;
        if (Ref<UIView> content = contentTouchView_) {
            // Cleared before the cancel, so that the content gets no further moves and no end for
            // this touch, and does not take the drag for a tap.
            contentTouchView_ = nullptr;
            ContentForwarding forwarding(this);
            content->touchesCancelled(touches, event);
        }
        setTrackingMode(true);
        if (delegate_) delegate_->scrollViewWillBeginDragging(this);
    }
    // Counting from the start makes the halved pull past an edge undo itself exactly as the finger
    // returns. A start offset of 100 and a finger 30 points further up give 130.
    moveOffset(rubberBand(CGPointMake(offsetAtStart_.x - dx, offsetAtStart_.y - dy)));
}

void UIScrollView::touchesEnded(UITouchSet* touches, UIEvent* event) {
    if (forwarding_) return;
    UITouch* touch = touches->anyObject();
    Ref<UIScrollView> keep(this);
    tracking_ = false;
    // The content had its cancel when the drag began, so there is nothing to pass on.
    if (dragging_) {
        endDrag(touch);
        return;
    }
    if (Ref<UIView> content = contentTouchView_) {
        contentTouchView_ = nullptr;
        ContentForwarding forwarding(this);
        content->touchesEnded(touches, event);
    }
}

void UIScrollView::touchesCancelled(UITouchSet* touches, UIEvent* event) {
    if (forwarding_) return;
    Ref<UIScrollView> keep(this);
    tracking_ = false;
    if (Ref<UIView> content = contentTouchView_) {
        contentTouchView_ = nullptr;
        ContentForwarding forwarding(this);
        content->touchesCancelled(touches, event);
    }
    if (dragging_) {
        dragging_ = false;
        setTrackingMode(false);
        // A cancelled drag has no flick: content past an edge is brought back, and other content
        // stays where it is, even between pages.
        const bool settle = !CGPointEqualToPoint(contentOffset(), clampOffset(contentOffset()));
        if (delegate_) delegate_->scrollViewDidEndDragging(this, settle);
        if (settle) {
            // Tested again because the callback just made may have cleared the delegate.
            if (delegate_) delegate_->scrollViewWillBeginDecelerating(this);
            animateTo(clampOffset(contentOffset()), true);
        }
    }
}

void UIScrollView::endDrag(UITouch* touch) {
    // The finger's speed over its last movements; the offset moves against it.
    CGPoint v = CGPointZero;
    if (touch && sampleCount_ > 0) {
        const double now = touch->timestamp();
        const CGPoint p = fingerPoint(touch);
        // Walks back from the newest sample to the oldest one still inside the window.
        int first = sampleCount_ - 1;
        while (first > 0 && now - samples_[first - 1].time <= kVelocityWindow) --first;
        const double dt = now - samples_[first].time;
        // A finger that rested longer than the window before lifting gives no speed, and neither
        // does a span too short to divide by. Moving 20 points up in 0.05 seconds gives +400,
        // since the offset grows as the finger goes up.
        if (dt > 1e-4 && now - samples_[sampleCount_ - 1].time <= kVelocityWindow) {
            v.x = scrollsHorizontally() ? static_cast<float>(-(p.x - samples_[first].point.x) / dt) : 0;
            v.y = scrollsVertically() ? static_cast<float>(-(p.y - samples_[first].point.y) / dt) : 0;
        }
    }
    // The drag's state is undone before the delegate hears of the end.
    dragging_ = false;
    setTrackingMode(false);
    const CGPoint offset = contentOffset();
    if (pagingEnabled_) {
        const CGSize page = bounds().size;
        // A flick goes one page on from where the drag began; a slower release goes to the nearest
        // page. With pages of 320 and a start at 320, a release at 400 returns to 320, but at a
        // speed of 300 it goes on to 640. The clamp holds a flick at the first or last page.
        auto settle = [](float o, float start, float size, float speed, float lo, float hi) {
            if (size <= 0) return o;
            const float startPage = std::round(start / size);
            float target = std::round(o / size);
            if (speed > kPageFlickSpeed) target = startPage + 1;
            if (speed < -kPageFlickSpeed) target = startPage - 1;
            return std::clamp(target * size, lo, hi);
        };
        const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
        const CGPoint target = CGPointMake(settle(offset.x, offsetAtStart_.x, page.width, v.x, lo.x, hi.x),
                                           settle(offset.y, offsetAtStart_.y, page.height, v.y, lo.y, hi.y));
        const bool moves = !CGPointEqualToPoint(target, offset);
        if (delegate_) delegate_->scrollViewDidEndDragging(this, moves);
        if (moves) {
            if (delegate_) delegate_->scrollViewWillBeginDecelerating(this);
            animateTo(target, true);
        }
        return;
    }
    const bool outside = !CGPointEqualToPoint(offset, clampOffset(offset));
    // Content past an edge needs a glide even at no speed, because the glide's first step starts
    // the spring back.
    const bool glides = outside || std::hypot(v.x, v.y) > kRestSpeed;
    if (delegate_) delegate_->scrollViewDidEndDragging(this, glides);
    if (!glides) {
        // A motion fades the indicators when it finishes; without one they are faded here.
        fadeIndicators(0);
        return;
    }
    if (delegate_) delegate_->scrollViewWillBeginDecelerating(this);
    motion_ = Motion();
    motion_.kind = Motion::Glide;
    motion_.velocity = v;
    motion_.lastTime = NSClock::monotonic();
    startTimer();
}

// The mode belongs to the shared application, so a drag that sets it must also undo it: endDrag,
// touchesCancelled and the destructor do.
void UIScrollView::setTrackingMode(bool tracking) {
    UIApplication::sharedApplication()->setRunLoopMode(tracking ? UITrackingRunLoopMode : NSDefaultRunLoopMode);
}

// --- motion -------------------------------------------------------------------

void UIScrollView::animateTo(CGPoint to, bool decelerating) {
    // Replaces a running motion without an end callback for it.
    stopMotion();
    motion_.kind = Motion::Animate;
    motion_.from = contentOffset();
    motion_.to = to;
    motion_.startTime = motion_.lastTime = NSClock::monotonic();
    motion_.duration = kAnimationDuration;
    // True for the settling after a drag, false for a scroll asked for by code; the end callback
    // depends on it.
    motion_.decelerating = decelerating;
    motion_.toTop = false;
    startTimer();
}

void UIScrollView::startTimer() {
    // A timer already running serves the new motion too.
    if (timer_) return;
    // The block does not own the view: the view invalidates the timer when it stops or goes.
    timer_ = NSTimer::timerWithTimeInterval(1.0 / 60, true, [this](NSTimer*) { stepMotion(); });
    // The common modes keep the motion going while the run loop is in the tracking mode.
    NSRunLoop::currentRunLoop()->addTimer(timer_.get(), NSRunLoopCommonModes);
}

void UIScrollView::stopMotion() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    motion_ = Motion();
}

void UIScrollView::finishMotion() {
    // All three are read before stopMotion, which resets motion_. One callback at most follows,
    // and reaching the top takes precedence over the others.
    const bool decelerated = isDecelerating();
    const bool animated = motion_.kind == Motion::Animate;
    const bool toTop = animated && motion_.toTop;
    stopMotion();
    fadeIndicators(0);
    if (!delegate_) return;
    if (toTop)
        delegate_->scrollViewDidScrollToTop(this);
    else if (decelerated)
        delegate_->scrollViewDidEndDecelerating(this);
    else if (animated)
        delegate_->scrollViewDidEndScrollingAnimation(this);
}

bool UIScrollView::scrollToTopFromStatusBar() {
    if (delegate_ && !delegate_->scrollViewShouldScrollToTop(this)) return false;
    // A drag in progress keeps the content under the finger.
    if (dragging_) return false;
    animateTo(CGPointMake(contentOffset().x, minimumContentOffset().y), false);
    // Must come after animateTo, which clears the flag.
    motion_.toTop = true;
    return true;
}

void UIScrollView::stepMotion() {
    if (motion_.kind == Motion::None) return;
    Ref<UIScrollView> keep(this);
    const double now = NSClock::monotonic();
    if (motion_.kind == Motion::Animate) {
        const double u = motion_.duration > 0 ? std::clamp((now - motion_.startTime) / motion_.duration, 0.0, 1.0) : 1.0;
        // Fast at first, then slowing: halfway through the time, 1 - 0.5^3 = 0.875 of the way is
        // done. At u = 1 the offset is the target and the motion finishes.
        const float eased = static_cast<float>(1 - std::pow(1 - u, 3));
        moveOffset(CGPointMake(motion_.from.x + (motion_.to.x - motion_.from.x) * eased,
                               motion_.from.y + (motion_.to.y - motion_.from.y) * eased));
        if (u >= 1) finishMotion();
        return;
    }
    // A glide, integrated in short steps so that a late timer gives the same path.
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // Read afresh at each tick, so an offset set from code in between is taken up.
    CGPoint p = contentOffset();
    CGPoint v = motion_.velocity;
    double t = motion_.lastTime;
    bool springBack = false;
    // Catches up with the clock: a tick that covers 0.05 seconds is worked off in about six steps.
    while (t < now && !springBack) {
        const double dt = std::min(kMaxStep, now - t);
        t += dt;
        auto axis = [&](float& pos, float& vel, float min, float max) {
            const bool outside = pos < min || pos > max;
            // Inside the content the rate applies per millisecond, hence dt * 1000; past an edge
            // the much stronger damping takes over.
            vel *= static_cast<float>(outside ? std::exp(-kOvershootDamping * dt) : std::pow(kDecelerationRate, dt * 1000));
            pos += vel * static_cast<float>(dt);
            // Without bounces_ the content stops dead at the edge on this axis, while the other
            // may glide on.
            if (!bounces_ && (pos < min || pos > max)) {
                pos = std::clamp(pos, min, max);
                vel = 0;
            }
            if ((pos < min || pos > max) && std::fabs(vel) < kBounceBackSpeed) springBack = true;
        };
        axis(p.x, v.x, lo.x, hi.x);
        axis(p.y, v.y, lo.y, hi.y);
    }
    motion_.velocity = v;
    motion_.lastTime = t;
    moveOffset(p);
    if (springBack) {
        // One axis slow past its edge ends the glide for both: it is brought back to the edge, and
        // an axis still inside stops where it is.
        animateTo(clampOffset(p), true);
        return;
    }
    if (std::hypot(v.x, v.y) < kRestSpeed) finishMotion();
}

bool UIScrollView::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    // With another kind of coder the settings below keep their values, and the view still loads.
    if (!c) return true;
    const CGSize size = c->size("contentSize", contentSize());
    // A negative size is reported and not applied; the remaining settings are still read.
    if (size.width < 0 || size.height < 0) c->fail("property \"contentSize\" is negative");
    else setContentSize(size);
    setScrollEnabled(c->flag("scrollEnabled", isScrollEnabled()));
    setBounces(c->flag("bounces", bounces()));
    setAlwaysBounceVertical(c->flag("alwaysBounceVertical", alwaysBounceVertical()));
    setAlwaysBounceHorizontal(c->flag("alwaysBounceHorizontal", alwaysBounceHorizontal()));
    setPagingEnabled(c->flag("pagingEnabled", isPagingEnabled()));
    setScrollsToTop(c->flag("scrollsToTop", scrollsToTop()));
    return true;
}

// --- indicators ---------------------------------------------------------------

void UIScrollView::updateIndicators(bool show) {
    const CGRect b = bounds();
    const CGSize content = contentSize();
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    constexpr float kThickness = 7, kInset = 2, kShortest = 9;
    auto place = [&](Ref<UIView>& view, bool wanted, bool vertical) {
        const float length = vertical ? b.size.height : b.size.width;
        const float extent = vertical ? content.height : content.width;
        // Content that fits needs no indicator on this axis. One made earlier is hidden, not
        // removed, so that it can be used again.
        if (!wanted || extent <= length || length <= 2 * kInset) {
            if (view) view->setHidden(true);
            return;
        }
        if (!view) {
            if (!show) return;  // made when first shown
            view = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectZero); });
            view->setBackgroundColor(UIColor::colorWithWhite(0, 0.5f));
            view->setOpaque(false);
            view->setUserInteractionEnabled(false);
            view->setAlpha(0);
        }
        // The knob's path leaves the inset free at both ends, and one thickness more at the far
        // end.
        const float track = length - 2 * kInset - kThickness;
        const float offset = vertical ? b.origin.y : b.origin.x;
        const float min = vertical ? lo.y : lo.x, max = vertical ? hi.y : hi.x;
        // The knob takes the visible share of the track. A view of 400 over content of 1000 has a
        // track of 389 and a knob of about 156.
        float knob = std::max(kShortest, track * length / extent);
        // Pulled past an edge, the knob shrinks by the overshoot.
        const float over = offset < min ? min - offset : offset > max ? offset - max : 0;
        // Pulled 50 points past the end, that knob shrinks to about 106 and stays against the end,
        // as the clamp below holds u at 1.
        knob = std::max(kShortest, knob - over);
        // An empty range puts the knob at the start instead of dividing by zero.
        const float u = max > min ? std::clamp((offset - min) / (max - min), 0.0f, 1.0f) : 0;
        const float along = kInset + (track - knob) * u;
        view->setHidden(false);
        // The indicators are subviews and would scroll away with the content, so the bounds'
        // origin is added to hold them at the view's right and bottom edges.
        if (vertical)
            view->setFrame(CGRectMake(b.origin.x + b.size.width - kThickness - 1, b.origin.y + along, kThickness, knob));
        else
            view->setFrame(CGRectMake(b.origin.x + along, b.origin.y + b.size.height - kThickness - 1, knob, kThickness));
        // Moved back to the front when another subview has come to lie above it.
        if (view->superview() != this) addSubview(view.get());
        else if (subviewList().back().get() != view.get()) bringSubviewToFront(view.get());
        if (show) {
            // A fade still running would go on hiding the knob, so it is removed before the alpha
            // is set.
            view->layer()->removeAllAnimations();
            view->setAlpha(1);
        }
    };
    place(vIndicator_, showsV_, true);
    place(hIndicator_, showsH_, false);
}

void UIScrollView::fadeIndicators(double delay) {
    for (UIView* v : {vIndicator_.get(), hIndicator_.get()}) {
        // Skips an indicator that was never made or is already invisible.
        if (!v || v->alpha() == 0) continue;
        UIView::beginAnimations("UIScrollIndicatorFade", nullptr);
        UIView::setAnimationDuration(kIndicatorFade);
        UIView::setAnimationDelay(delay);
        // Set between begin and commit, so the change is animated after the delay.
        v->setAlpha(0);
        UIView::commitAnimations();
    }
}

void UIScrollView::flashScrollIndicators() {
    updateIndicators(true);
    // The delay keeps the indicators at full strength for half a second before they fade.
    fadeIndicators(0.5);
}
