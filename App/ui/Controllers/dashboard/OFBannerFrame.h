#pragma once
// The banner strip of a framed stack: a border frame with the current
// banner cell inside it, wrapped so that it keeps clear of the border.
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class OFFramedContentWrapperView;

class OFBannerFrame : public UIView {
    NS_CLASS(OFBannerFrame, UIView)

    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;
    ~OFBannerFrame() override;

    void setFrame(CGRect frame) override;

    UIView* bannerSubview() const { return bannerSubview_.get(); }
    // Replaces the banner; nullptr leaves the strip empty.
    void setBannerSubview(UIView* banner);
    OFFramedContentWrapperView* wrapperView() const { return wrapperView_.get(); }

private:
    void addBorder();

    Ref<OFFramedContentWrapperView> wrapperView_;
    Ref<UIView> bannerSubview_;
};
