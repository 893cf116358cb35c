#pragma once
// A text view whose content height is a whole number of lines, with the
// dashboard's fixed insets, so that a field growing line by line never shows
// a sliver of the next line.
#include "UIKit/UITextView.h"

class OFTextView : public UITextView {
    NS_CLASS(OFTextView, UITextView)

    // Keeps the width; the height rounded down to whole lines (as given
    // while the line height is not set).
    void setContentSize(CGSize size) override;
    // Ignores the argument: top 3 (0 on a large screen), bottom 3, sides 0.
    void setContentInset(UIEdgeInsets insets);

    float lineHeight() const { return lineHeight_; }
    void setLineHeight(float h) { lineHeight_ = h; }

private:
    float lineHeight_ = 0;
};
