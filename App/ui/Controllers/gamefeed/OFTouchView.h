#pragma once
// A transparent view that catches touches over its area and hands them to
// another view (the receiver), so that a small target or a scroll view's
// content can be hit from a larger area. It is never the hit view itself:
// without a receiver touches pass through it to what lies below.
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class OFTouchView : public UIView {
    NS_CLASS(OFTouchView, UIView)

    UIView* receiver() const { return receiver_; }
    void setReceiver(UIView* receiver) { receiver_ = receiver; }
    // Inside, the receiver's subviews (in order) are asked first.
    bool forwardSubviewTouches() const { return forwardSubviewTouches_; }
    void setForwardSubviewTouches(bool forward) { forwardSubviewTouches_ = forward; }

    UIView* hitTest(CGPoint p, UIEvent* event) override;
    ~OFTouchView() override;

private:
    Ref<UIView> receiver_;
    bool forwardSubviewTouches_ = false;
};
