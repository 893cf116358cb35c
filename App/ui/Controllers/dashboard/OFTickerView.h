#pragma once
// The dashboard's one-line news strip: a message scrolls from the right
// edge out past the left one at 75 points a second, fading in and out at
// the strip's ends; a close button sits at the right end. Messages are
// plain text.
#include <string>

#include "Foundation/Ref.h"
#include "OFTickerViewDelegate.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class OFTickerView : public UIView {
    NS_CLASS(OFTickerView, UIView)

    static constexpr float kPointsPerSecond = 75.0f;
    static constexpr float kFontSize = 10.0f;
    // How far inside each of the crop's edges the message fades.
    static constexpr float kFadeWidth = 16.0f;
    static constexpr float kFadeWidthLarge = 20.0f;

    bool initWithDelegate(OFTickerViewDelegate* delegate, CGRect frame);
    bool initWithCoder(NSCoder* coder) override;

    OFTickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(OFTickerViewDelegate* delegate);
    // Dropped while a message is scrolling.
    void setText(const std::string& text);
    std::string text() const;
    bool scrollInProgress() const { return scrollInProgress_; }
    void setScrollInProgress(bool v) { scrollInProgress_ = v; }
    UIView* cropView() const { return cropView_.get(); }
    UILabel* label() const { return label_.get(); }
    UIButton* xButton() const { return xButton_.get(); }
    // The length of the scroll under way, in seconds.
    double scrollDuration() const { return scrollDuration_; }

private:
    void _commonInit();
    void scrollDidStop();
    void xPressed();

    Ref<UIImageView> background_;
    Ref<UIView> cropView_;
    Ref<UILabel> label_;
    Ref<UIButton> xButton_;
    OFTickerViewDelegate* delegate_ = nullptr;
    bool scrollInProgress_ = false;
    double scrollDuration_ = 0;
};
