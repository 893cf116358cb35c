#pragma once
// A line or block of text shown in a view; drawing belongs to the view layer.
#include <string>

#include "UIKit/UIView.h"

class UILabel : public UIView {
    NS_CLASS(UILabel, UIView)

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }

private:
    std::string text_;
};
