#pragma once
// A text view drawn over a rounded text-field background that travels with
// the scrolled content, so the frame always lies under the visible text.
// The text view draws its text itself, so a subview would cover it: the
// background field is kept as the bottom subview for its geometry but hidden,
// and the text view paints it beneath the text.
#include "Foundation/Ref.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"

class OFMultilineTextField : public UITextView {
    NS_CLASS(OFMultilineTextField, UITextView)

    // Code-made fields get their background at once; layout-made ones on waking.
    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;
    void awakeFromNib() override;

    // Keeps left, bottom and right; the top inset is always 4.
    void setContentInset(UIEdgeInsets insets);

    UITextField* backgroundTextField() const { return backgroundTextField_.get(); }

    void drawRect(CGRect rect) override;

protected:
    // Every change of the offset, by code or by a finger, moves the
    // background to (floor(x), floor(y)) of it.
    void contentOffsetDidChange() override;

private:
    void makeBackground();

    Ref<UITextField> backgroundTextField_;
};
