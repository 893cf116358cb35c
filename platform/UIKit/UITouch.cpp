/*
 * Answers where a finger is, and where it was before, by turning the stored window points into a
 * view's own coordinates at each call; no converted point is kept, so the answer follows the view
 * as it moves.
 */
#include "UIKit/UITouch.h"

#include "Foundation/NSStringFormat.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UITouch, NSObject,
    cls.method("phase", &UITouch::phase);
    cls.method("tapCount", &UITouch::tapCount);
    cls.method("timestamp", &UITouch::timestamp);
    cls.method("view", &UITouch::view);
)

UITouch::UITouch() = default;
UITouch::~UITouch() = default;

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

UIWindow* UITouch::window() const { return view_ ? view_->window() : nullptr; }

void UITouch::setView(UIView* view) { view_ = view; }

std::string UITouch::description() const {
    // Indexed by the phase's value, so the order must follow UITouchPhase: 3 gives "ended".
    static const char* const names[] = {"began", "moved", "stationary", "ended", "cancelled"};
    return NSFormat("<UITouch: %p> phase: %s tap count: %u location: (%g, %g) previous: (%g, %g)",
                    static_cast<const void*>(this), names[phase_], tapCount_, location_.x, location_.y,
                    previous_.x, previous_.y);
}
