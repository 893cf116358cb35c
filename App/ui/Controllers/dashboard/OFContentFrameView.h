#pragma once
// The bordered frame drawn around a screen's content (and around banners):
// a stretched border image, with round corners on the large screen.
#include "UIKit/UIGeometry.h"
#include "UIKit/UIImageView.h"

class OFContentFrameView : public UIImageView {
    NS_CLASS(OFContentFrameView, UIImageView)

    static constexpr int kFrameCap = 25;

    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;

    bool roundedCorners() const { return roundedCorners_; }
    void setRoundedCorners(bool rounded);
    void setFrameImage(UIImage* image);

    // How far content stays inside the border.
    static UIEdgeInsets getContentInsets();

private:
    void _commonInit();

    bool roundedCorners_ = false;
};
