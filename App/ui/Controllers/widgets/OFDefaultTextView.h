#pragma once
// A text view over a framed background picture ("OFTextViewFrame.png",
// stretched with caps of 7): the picture lies in the superview just below
// the text view, with the same frame, and leaves with it.
#include "Foundation/Ref.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITextView.h"

class OFDefaultTextView : public UITextView {
    NS_CLASS(OFDefaultTextView, UITextView)

    static constexpr int kFrameCap = 7;

    void setFrame(CGRect frame) override;
    UIImageView* bgView() const { return bgView_.get(); }

    void layoutSubviews() override;

protected:
    void willMoveToSuperview(UIView* newSuperview) override;
    void didMoveToSuperview() override;

private:
    Ref<UIImageView> bgView_;
};
