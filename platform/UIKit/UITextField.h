#pragma once
// A one-line text entry: its text, return key and delegate. Drawing and
// editing belong to the view layer.
#include <string>

#include "UIKit/UIView.h"

enum UIReturnKeyType {
    UIReturnKeyDefault = 0,
    UIReturnKeyGo = 1,
    UIReturnKeyGoogle = 2,
    UIReturnKeyJoin = 3,
    UIReturnKeyNext = 4,
    UIReturnKeyRoute = 5,
    UIReturnKeySearch = 6,
    UIReturnKeySend = 7,
    UIReturnKeyYahoo = 8,
    UIReturnKeyDone = 9,
    UIReturnKeyEmergencyCall = 10,
};

class UITextField : public UIView {
    NS_CLASS(UITextField, UIView)

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    // Not retained.
    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }
    // Text input goes to the first responder.
    bool canBecomeFirstResponder() const override { return true; }

private:
    std::string text_;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    NSObject* delegate_ = nullptr;
};
