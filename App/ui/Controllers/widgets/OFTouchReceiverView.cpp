/*
 * Turns a finger's lift into a delegate message, dropping lifts with no touch, a tap count other
 * than 1 or no delegate.
 */
#include "OFTouchReceiverView.h"

#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(OFTouchReceiverView, UIView,
    cls.field("delegate", &OFTouchReceiverView::delegate_);
)

void OFTouchReceiverView::touchesEnded(UITouchSet* touches, UIEvent* event) {
    (void)event;
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch || touch->tapCount() != 1 || !delegate_) return;
    // Made once, on the first tap that gets this far.
    static const SEL tapped = sel("touchReceiverWasTapped:");
    if (delegate_->respondsToSelector(tapped)) delegate_->performSelector(tapped, NSArg(static_cast<NSObject*>(this)));
}
