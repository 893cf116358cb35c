#pragma once
// An on/off switch of the platform's fixed size (94 × 27 points, whatever
// frame it is given): a track, blue when on and light grey when off, with a
// white knob at the end of the present value, drawn from the bundle's art
// ("UISwitchOn.png", "UISwitchOff.png", "UISwitchKnob.png"); an on tint
// colour draws the on track in that colour instead. A tap (touch-up inside) flips it
// and sends value changed once; setting the value in code sends nothing.
#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/Ref.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"

class UISwitch : public UIControl {
    NS_CLASS(UISwitch, UIControl)

    static constexpr float kWidth = 94;
    static constexpr float kHeight = 27;

    bool initWithFrame(CGRect frame) override;

    bool isOn() const { return on_; }
    // Also on.
    bool initWithCoder(NSCoder* coder) override;
    void setOn(bool on) { setOn(on, false); }
    // Animated: the knob slides over 0.2 s.
    void setOn(bool on, bool animated);

    // The track's colour when on, in place of the art's blue; nullptr for the art.
    UIColor* onTintColor() const { return onTint_.get(); }
    void setOnTintColor(UIColor* color);

    // The knob, a subview so that its slide is an ordinary view animation.
    UIView* knob() const { return knob_.get(); }

    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    CGRect knobFrame() const;

    void drawTintedTrack(CGContextRef c, const CGRect& b) const;

    Ref<UIView> knob_;
    Ref<UIColor> onTint_;
    bool on_ = false;
};
