#pragma once
// Editable multi-line text; drawing and editing belong to the view layer.
#include <string>

#include "UIKit/UIView.h"

class UITextView : public UIView {
    NS_CLASS(UITextView, UIView)

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }
    // Text input goes to the first responder.
    bool canBecomeFirstResponder() const override { return true; }

private:
    std::string text_;
};
