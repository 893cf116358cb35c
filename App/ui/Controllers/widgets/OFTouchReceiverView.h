#pragma once
// A view that reports single taps to its delegate: the delegate (not
// retained) is told "touchReceiverWasTapped:" with the view when its class
// registers that selector, and nothing otherwise.
#include "UIKit/UIView.h"

class OFTouchReceiverView : public UIView {
    NS_CLASS(OFTouchReceiverView, UIView)

    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }

    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

private:
    NSObject* delegate_ = nullptr;
};
