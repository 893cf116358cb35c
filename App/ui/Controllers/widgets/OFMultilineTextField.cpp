#include "OFMultilineTextField.h"

#include <cmath>

NS_IMPLEMENT_CLASS(OFMultilineTextField, UITextView)

bool OFMultilineTextField::initWithFrame(CGRect frame) {
    if (!UITextView::initWithFrame(frame)) return false;
    makeBackground();
    return true;
}

bool OFMultilineTextField::initWithCoder(NSCoder* coder) { return UITextView::initWithCoder(coder); }

void OFMultilineTextField::awakeFromNib() {
    UITextView::awakeFromNib();
    makeBackground();
}

void OFMultilineTextField::makeBackground() {
    if (backgroundTextField_) return;
    const CGSize size = bounds().size;
    backgroundTextField_ = Ref<UITextField>::adopt(
        NSMake<UITextField>([&](UITextField* f) { return f->initWithFrame(CGRectMake(0, 0, size.width, size.height)); }));
    backgroundTextField_->setBorderStyle(UITextBorderStyleRoundedRect);
    backgroundTextField_->setUserInteractionEnabled(false);
    backgroundTextField_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(backgroundTextField_.get());
    sendSubviewToBack(backgroundTextField_.get());
}

void OFMultilineTextField::contentOffsetDidChange() {
    UITextView::contentOffsetDidChange();
    if (!backgroundTextField_) return;
    const CGPoint offset = contentOffset();
    CGRect frame = backgroundTextField_->frame();
    frame.origin = CGPointMake(std::floor(offset.x), std::floor(offset.y));
    backgroundTextField_->setFrame(frame);
}

void OFMultilineTextField::setContentInset(UIEdgeInsets insets) {
    insets.top = 4;
    UITextView::setContentInset(insets);
}
