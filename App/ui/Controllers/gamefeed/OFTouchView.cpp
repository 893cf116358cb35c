/*
 * Decides which view a touch lands on: the receiver or, when forwarding is on, one of its
 * subviews.
 */
#include "OFTouchView.h"

NS_IMPLEMENT_CLASS(OFTouchView, UIView)

OFTouchView::~OFTouchView() { setReceiver(nullptr); }

UIView* OFTouchView::hitTest(CGPoint p, UIEvent* event) {
    if (!forwardSubviewTouches_) return pointInside(p, event) ? receiver_.get() : nullptr;
    if (!CGRectContainsPoint(bounds(), p)) return UIView::hitTest(p, event);
    if (!receiver_) return nullptr;
    // hitTest expects the point in the subview's own coordinates.
    for (UIView* sub : receiver_->subviews())
        if (UIView* hit = sub->hitTest(convertPointToView(p, sub), event)) return hit;
    return receiver_;
}
