#pragma once
// An on/off switch; drawing belongs to the view layer.
#include "UIKit/UIView.h"

class UISwitch : public UIView {
    NS_CLASS(UISwitch, UIView)

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }

private:
    bool on_ = false;
};
