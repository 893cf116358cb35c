/*
 * Adjusts content size and insets before handing them to the base text view.
 */
#include "OFTextView.h"

#include <cmath>

#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTextView, UITextView)

void OFTextView::setContentSize(CGSize size) {
    // With a line height of 20, 50 becomes 40.
    if (lineHeight_ > 0) size.height = std::floor(size.height / lineHeight_) * lineHeight_;
    UITextView::setContentSize(size);
}

void OFTextView::setContentInset(UIEdgeInsets insets) {
    (void)insets;
    UITextView::setContentInset(UIEdgeInsetsMake(VuzoVedev::isLargeScreen() ? 0 : 3, 0, 3, 0));
}
