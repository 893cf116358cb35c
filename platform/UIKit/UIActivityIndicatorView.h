#pragma once
// The spinning wheel: twelve spokes round the middle, the leading one
// brightest and the ones behind it fading, stepping one spoke on every twelfth
// of a second while animating (a timer in the common modes, so it keeps
// turning while a finger drags a scroll view). Stopped, it shows the spokes
// at rest, or nothing when it hides when stopped (the default).
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class UIColor;

enum UIActivityIndicatorViewStyle {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
    NS_CLASS(UIActivityIndicatorView, UIView)

    static constexpr int kSpokes = 12;
    // Seconds per step of one spoke.
    static constexpr double kStep = 1.0 / kSpokes;

    // White, 20 × 20 points, hidden until it animates.
    bool initWithFrame(CGRect frame) override;
    // The style's size (37 points for the large style, 20 else) at the origin.
    bool initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style);
    ~UIActivityIndicatorView() override;

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    // The spokes' colour: white for the white styles, grey for the grey one.
    UIColor* spokeColor() const;
    // The style's wheel in the bundle, drawn in place of the spokes when present.
    const char* artName() const;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    // The spoke that leads now, 0 (straight up) to kSpokes - 1, clockwise.
    int leadingSpoke() const { return phase_; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

private:
    void step();

    UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyleWhite;
    Ref<NSTimer> timer_;
    double startTime_ = 0;
    int phase_ = 0;
    bool hidesWhenStopped_ = true;
};
