#pragma once
// An invisible holder laid over a screen: while it holds a view it stands in
// front of its siblings, so nothing of the screen covers what it holds; when a
// view leaves it, it steps behind them again. It never takes a touch itself:
// hit and point tests are answered by the first view it holds (none while it
// is empty, so touches reach what lies under it).
#include "UIKit/UIView.h"

class OFUIInvisibleKeyboardTrap : public UIView {
    NS_CLASS(OFUIInvisibleKeyboardTrap, UIView)

    void didAddSubview(UIView* subview) override;
    void willRemoveSubview(UIView* subview) override;
    UIView* hitTest(CGPoint p, UIEvent* event) override;
    bool pointInside(CGPoint p, UIEvent* event) const override;
};
