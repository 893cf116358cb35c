#pragma once
// A one-line text entry. A tap makes it the first responder, which brings up
// the keyboard; typing edits at the end of the text, each change asked of the
// delegate first. While it edits, a caret blinks after the text. A secure
// field draws one bullet per character, never the text.
#include <string>
#include <string_view>

#include "Foundation/NSRange.h"
#include "Foundation/Ref.h"
#include "UIKit/UIControl.h"
#include "UIKit/UITextEditor.h"
#include "UIKit/UITextInputTraits.h"

class UITextField;

enum UITextBorderStyle {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};

// Every method is optional; the defaults allow everything.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField*) { return true; }
    virtual void textFieldDidBeginEditing(UITextField*) {}
    virtual bool textFieldShouldEndEditing(UITextField*) { return true; }
    virtual void textFieldDidEndEditing(UITextField*) {}
    // The range is in bytes of the UTF-8 text.
    virtual bool textFieldShouldChangeCharactersInRange(UITextField*, NSRange range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual bool textFieldShouldReturn(UITextField*) { return true; }
};

class UITextField : public UIControl, public UITextEditor {
    NS_CLASS(UITextField, UIControl)

    UITextField() : UITextEditor(this) {}

    static constexpr double kCaretBlinkInterval = UITextCaret::kBlinkInterval;

    bool initWithFrame(CGRect frame) override;
    // Also text, placeholder, font, textColor, textAlignment, borderStyle,
    // secureTextEntry, returnKeyType, keyboardType, autocorrectionType,
    // autocapitalizationType.
    bool initWithCoder(NSCoder* coder) override;

    // Line ends become blanks: the field holds one line.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    bool isSecureTextEntry() const override { return secure_; }
    void setSecureTextEntry(bool secure);
    UIKeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(UITextAutocorrectionType type) { autocorrection_ = type; }
    UITextAutocapitalizationType autocapitalizationType() const override { return autocapitalization_; }
    void setAutocapitalizationType(UITextAutocapitalizationType type) { autocapitalization_ = type; }

    // Not retained. Its UITextFieldDelegate methods are asked when it has them.
    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }

    bool isEditing() const { return isFirstResponder(); }
    // What the field draws for its text: the text, or one bullet per character.
    std::string displayedText() const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void insertReturn() override;

    // Where the text goes inside the bounds (inside the border).
    virtual CGRect textRectForBounds(CGRect bounds) const;
    void drawRect(CGRect rect) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(NSRange range, const std::string& replacement) override;
    std::string typedText(std::string_view typed) const override;
    void textDidChange() override { setNeedsDisplay(); }
    void textWasEdited() override;
    bool takeFirstResponder() override { return UIControl::becomeFirstResponder(); }
    bool giveUpFirstResponder() override { return UIControl::resignFirstResponder(); }

private:
    UITextFieldDelegate* fieldDelegate() const;

    std::string placeholder_;
    UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
    bool secure_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UITextAutocorrectionType autocorrection_ = UITextAutocorrectionTypeDefault;
    UITextAutocapitalizationType autocapitalization_ = UITextAutocapitalizationTypeSentences;
    NSObject* delegate_ = nullptr;
};
