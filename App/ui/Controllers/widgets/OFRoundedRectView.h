#pragma once
// A translucent rounded panel with a border image: the fill colour inside
// corners of radius 10.5, then "OFRoundedRectBorder.png" stretched over it.
// The view itself stays clear and not opaque, so what is under the corners shows.
#include "Foundation/Ref.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class OFRoundedRectView : public UIView {
    NS_CLASS(OFRoundedRectView, UIView)

    static constexpr float kCornerRadius = 10.5f;

    // Filled black at 40 %.
    bool initWithFrame(CGRect frame) override;
    // Filled with the layout file's backgroundColor, else black at 40 %.
    bool initWithCoder(NSCoder* coder) override;

    // The fill colour; the view's own background stays clear.
    void setBackgroundColor(UIColor* color);
    UIColor* fillColor() const { return mBackgroundColor.get(); }

    void drawRect(CGRect rect) override;

private:
    void commonInit();

    Ref<UIImage> mRoundedRect;
    Ref<UIColor> mBackgroundColor;
};
