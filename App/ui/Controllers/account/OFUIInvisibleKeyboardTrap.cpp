/*
 * Shifts itself in its parent's stacking order as views come and go, and passes hit and point
 * tests to the front entry of its own subview list.
 */
#include "OFUIInvisibleKeyboardTrap.h"

#include <vector>

NS_IMPLEMENT_CLASS(OFUIInvisibleKeyboardTrap, UIView)

void OFUIInvisibleKeyboardTrap::didAddSubview(UIView* subview) {
    UIView::didAddSubview(subview);
    // Without a parent there is no order to change, so adding a view then moves nothing.
    if (UIView* parent = superview()) parent->bringSubviewToFront(this);
}

void OFUIInvisibleKeyboardTrap::willRemoveSubview(UIView* subview) {
    UIView::willRemoveSubview(subview);
    if (UIView* parent = superview()) parent->sendSubviewToBack(this);
}

UIView* OFUIInvisibleKeyboardTrap::hitTest(CGPoint p, UIEvent* event) {
    // Hidden or switched off, it hands nothing on, as any view would.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01f) return nullptr;
    const std::vector<UIView*> held = subviews();
    if (held.empty()) return nullptr;
    UIView* first = held.front();
    // The point must be in the held view's own coordinates: with its frame starting at (0, 100),
    // the point (10, 120) arrives as (10, 20).
    return first->hitTest(first->convertPointFromView(p, this), event);
}

bool OFUIInvisibleKeyboardTrap::pointInside(CGPoint p, UIEvent* event) const {
    const std::vector<UIView*> held = subviews();
    if (held.empty()) return false;
    const UIView* first = held.front();
    return first->pointInside(first->convertPointFromView(p, this), event);
}
