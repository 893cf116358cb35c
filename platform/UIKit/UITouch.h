#pragma once
// One finger on the screen, from its touch down to its lift: the same object
// through every phase. Locations are kept in window (screen portrait) points.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class UIView;
class UIWindow;

enum UITouchPhase {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

class UITouch : public NSObject {
    NS_CLASS(UITouch, NSObject)

    // In the view's coordinates; nullptr for window coordinates.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    UITouchPhase phase() const { return phase_; }
    unsigned tapCount() const { return tapCount_; }
    // Seconds of the monotonic clock when the touch last changed.
    double timestamp() const { return timestamp_; }
    // The view the touch began in, for its whole life.
    UIView* view() const { return view_; }
    UIWindow* window() const;

    // Out of line: the view is only declared here.
    UITouch();
    ~UITouch() override;
    std::string description() const override;

    // Set by the touch input (the platform's event source or a script).
    void setPhase(UITouchPhase phase) { phase_ = phase; }
    void setTapCount(unsigned taps) { tapCount_ = taps; }
    void setTimestamp(double t) { timestamp_ = t; }
    void setView(UIView* view);
    // Moves the touch: the old location becomes the previous one.
    void moveTo(CGPoint windowPoint) {
        previous_ = location_;
        location_ = windowPoint;
    }
    // Places the touch where it begins (previous = location).
    void placeAt(CGPoint windowPoint) { previous_ = location_ = windowPoint; }
    void setPreviousLocation(CGPoint windowPoint) { previous_ = windowPoint; }
    CGPoint windowLocation() const { return location_; }
    CGPoint previousWindowLocation() const { return previous_; }

private:
    CGPoint location_ = CGPointZero;
    CGPoint previous_ = CGPointZero;
    UITouchPhase phase_ = UITouchPhaseBegan;
    unsigned tapCount_ = 1;
    double timestamp_ = 0;
    Ref<UIView> view_;
};
