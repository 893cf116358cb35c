#pragma once
// A view that clips its subviews to its bounds and fades what they show
// over given widths before its left and right edges, so that contents
// passing through it (a news strip's scrolling line) come in and leave
// softly instead of being cut off hard at either edge.
#include "UIKit/UIView.h"

class UIFadingClipView : public UIView {
    NS_CLASS(UIFadingClipView, UIView)

    bool initWithFrame(CGRect frame) override;

    // Points over which the contents fade out towards the left edge (0: a hard cut).
    float leftEdgeFade() const { return leftEdgeFade_; }
    void setLeftEdgeFade(float points) { leftEdgeFade_ = points > 0 ? points : 0; }
    // Both ends at once; the right one is UIView's own right-edge fade.
    void setEdgeFades(float left, float right) {
        setLeftEdgeFade(left);
        setRightEdgeFade(right);
    }

private:
    float leftEdgeFade_ = 0;
};
