#pragma once
// A view whose bounds' origin is `contentOffset`: moving the offset moves
// the subviews (the content) the other way. The offset ranges from minus the
// insets' top left to the content size plus the bottom-right insets less the
// bounds' size (the range is a single point along an axis the content does
// not fill).
//
// Touches: the scroll view takes every touch that begins over it and hands
// it on to the content view under the finger, at once (so a quick tap
// reaches a button inside). A finger that moves more than kDragThreshold
// points becomes a drag: the content's touch is cancelled, the content follows
// the finger (with half the movement past an edge while bouncing), and the
// application's run loop runs in the tracking mode until the finger lifts.
// On the lift the content glides on with the finger's speed, slowing by the
// platform's rate (a factor of 0.998 per millisecond), bouncing back when it
// went past an edge; a paging view settles on the nearest page instead, or
// the next one in the flick's direction. Motion steps on a timer in the
// common modes and reads the monotonic clock, so tests drive it with a
// manual clock.
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIView.h"

class UIScrollView;
class UITouch;

// Every method is optional (empty here).
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView*) {}
    virtual void scrollViewWillBeginDragging(UIScrollView*) {}
    virtual void scrollViewDidEndDragging(UIScrollView*, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(UIScrollView*) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView*) {}
    // A tap on the status bar: false keeps the view where it is.
    virtual bool scrollViewShouldScrollToTop(UIScrollView*) { return true; }
    // The scroll to the top that the status bar asked for has ended.
    virtual void scrollViewDidScrollToTop(UIScrollView*) {}
};

class UIScrollView : public UIView {
    NS_CLASS(UIScrollView, UIView)

    // How far a finger moves before its touch becomes a drag.
    static constexpr float kDragThreshold = 10;
    // The speed kept per millisecond while gliding.
    static constexpr double kDecelerationRate = 0.998;
    // Points per notch of the mouse wheel.
    static constexpr float kWheelStep = 40;
    // Seconds of an animated offset change or a settle on a page.
    static constexpr double kAnimationDuration = 0.3;

    bool initWithFrame(CGRect frame) override;
    // Also contentSize, scrollEnabled, bounces, alwaysBounceVertical,
    // alwaysBounceHorizontal, pagingEnabled, scrollsToTop.
    bool initWithCoder(NSCoder* coder) override;
    ~UIScrollView() override;

    CGPoint contentOffset() const { return bounds().origin; }
    // Sets the offset as it is (no clamping), telling the delegate.
    void setContentOffset(CGPoint offset);
    // Animated: moves there over kAnimationDuration, then did-end-scrolling-animation.
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const { return contentSize_; }
    virtual void setContentSize(CGSize size) { contentSize_ = size; }
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }
    // The least and greatest offsets the content rests at.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    // Moves the least that shows the rectangle (content coordinates) whole;
    // a rectangle larger than the bounds shows its top left. Clamped to the range.
    void scrollRectToVisible(CGRect rect, bool animated);
    // Scrolls by wheel notches (positive: towards the content's end), clamped.
    void scrollWheel(float dxNotches, float dyNotches);
    bool wheelTurned(float dxNotches, float dyNotches, CGPoint) override {
        scrollWheel(dxNotches, dyNotches);
        return true;
    }

    UIScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIScrollViewDelegate* delegate) { delegate_ = delegate; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool v) { alwaysBounceVertical_ = v; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool v) { alwaysBounceHorizontal_ = v; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsV_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsH_ = shows; }
    // Shows the indicators of the axes the content overfills, then fades them.
    void flashScrollIndicators();
    // The indicator views (nullptr before they are first needed).
    UIView* verticalScrollIndicator() const { return vIndicator_.get(); }
    UIView* horizontalScrollIndicator() const { return hIndicator_.get(); }
    // Seconds an indicator takes to fade once the content rests.
    static constexpr double kIndicatorFade = 0.3;
    // A tap on the status bar scrolls the content to its top, animated, when
    // this is the only view on the screen that has the flag (UIWindow looks).
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool v) { scrollsToTop_ = v; }
    // What the status bar's tap does to this view; false when the delegate refused.
    bool scrollToTopFromStatusBar();

    // A finger is down on the view.
    bool isTracking() const { return tracking_; }
    // That finger has become a drag.
    bool isDragging() const { return dragging_; }
    // The content glides (or settles on a page) after a drag.
    bool isDecelerating() const { return motion_.kind == Motion::Glide || (motion_.kind == Motion::Animate && motion_.decelerating); }
    // The content moves on its own: a glide, a settle or an animated scroll.
    bool isMoving() const { return motion_.kind != Motion::None; }

    UIView* hitTest(CGPoint p, UIEvent* event) override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;
    // A touch is being handed to the content view: what comes back up the
    // responder chain meanwhile is that touch, not a new one.
    bool isForwardingTouch() const { return forwarding_; }

    // One step of a glide or animation at the present clock (the timer calls it).
    void stepMotion();

protected:
    // After every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}

private:
    struct Motion {
        enum Kind { None, Glide, Animate } kind = None;
        double lastTime = 0;
        CGPoint velocity = CGPointZero;  // points per second, of the offset
        CGPoint from = CGPointZero, to = CGPointZero;
        double startTime = 0, duration = 0;
        bool decelerating = false;  // an animation that ends a drag (a page settle, a bounce back)
        bool toTop = false;         // asked for by the status bar
    };
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    CGPoint clampOffset(CGPoint p) const;
    // Where a finger's offset goes: followed, with half the overshoot while bouncing.
    CGPoint rubberBand(CGPoint p) const;
    CGPoint fingerPoint(UITouch* touch) const;
    void moveOffset(CGPoint p);
    void startTimer();
    void stopMotion();
    void endDrag(UITouch* touch);
    void animateTo(CGPoint to, bool decelerating);
    void finishMotion();
    void setTrackingMode(bool tracking);
    // Places the indicators for the present offset; `show` makes them opaque.
    void updateIndicators(bool show);
    void fadeIndicators(double delay);

    CGSize contentSize_ = CGSizeZero;
    UIEdgeInsets contentInset_;
    UIScrollViewDelegate* delegate_ = nullptr;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool scrollsToTop_ = true;
    bool showsV_ = true;
    bool showsH_ = true;
    Ref<UIView> vIndicator_, hIndicator_;

    bool tracking_ = false;
    bool dragging_ = false;
    Ref<UIView> contentTouchView_;  // the content view given the present touch
    bool forwarding_ = false;       // inside a call handing the touch to contentTouchView_
    // Sets forwarding_ for the length of one hand-over, whatever leaves it.
    class ContentForwarding {
    public:
        explicit ContentForwarding(UIScrollView* scroll);
        ~ContentForwarding();
        ContentForwarding(const ContentForwarding&) = delete;
        ContentForwarding& operator=(const ContentForwarding&) = delete;

    private:
        UIScrollView* scroll_;
    };
    CGPoint touchStart_ = CGPointZero;
    CGPoint offsetAtStart_ = CGPointZero;
    struct Sample {
        double time;
        CGPoint point;
    };
    Sample samples_[4] = {};
    int sampleCount_ = 0;

    Motion motion_;
    Ref<NSTimer> timer_;
};
