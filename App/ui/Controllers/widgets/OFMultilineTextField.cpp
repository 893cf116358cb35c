/*
 * Paints a rounded text field beneath the text of a scrolling text view. Both ways of creation end
 * in makeBackground, which builds the field once and hides it. Each offset change then moves the
 * field's frame, and drawRect reads that frame to place the painting.
 */
#include "OFMultilineTextField.h"

#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"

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
    // A second call keeps the existing field, so no other subview is added.
    if (backgroundTextField_) return;
    const CGSize size = bounds().size;
    backgroundTextField_ = Ref<UITextField>::adopt(
        NSMake<UITextField>([&](UITextField* f) { return f->initWithFrame(CGRectMake(0, 0, size.width, size.height)); }));
    backgroundTextField_->setBorderStyle(UITextBorderStyleRoundedRect);
    backgroundTextField_->setUserInteractionEnabled(false);
    backgroundTextField_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Hidden so that it isn't drawn as a subview over the text; drawRect paints it by hand.
    backgroundTextField_->setHidden(true);
    addSubview(backgroundTextField_.get());
    sendSubviewToBack(backgroundTextField_.get());
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void OFMultilineTextField::drawRect(CGRect rect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (c && backgroundTextField_) {
        const CGRect f = backgroundTextField_->frame();
        // The saved state keeps the shift away from the text drawn afterwards.
        CGContextSaveGState(c);
        CGContextTranslateCTM(c, f.origin.x, f.origin.y);  // the drawing is in bounds coordinates
        backgroundTextField_->drawRect(backgroundTextField_->bounds());
        CGContextRestoreGState(c);
    }
    // Runs last so that the text lands on top of the background.
    UITextView::drawRect(rect);
}

void OFMultilineTextField::contentOffsetDidChange() {
    UITextView::contentOffsetDidChange();
    if (!backgroundTextField_) return;
    const CGPoint offset = contentOffset();
    CGRect frame = backgroundTextField_->frame();
    // Only the origin moves, and it stays on whole points: an offset of (0, 10.7) gives (0, 10),
    // and (0, -3.5) gives (0, -4).
    frame.origin = CGPointMake(std::floor(offset.x), std::floor(offset.y));
    backgroundTextField_->setFrame(frame);
}

void OFMultilineTextField::setContentInset(UIEdgeInsets insets) {
    // The struct is a copy, so the caller's insets keep their own top value.
    insets.top = 4;
    UITextView::setContentInset(insets);
}
