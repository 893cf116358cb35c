#pragma once
// A field that looks like a one-line text field and grows a line at a time
// as the player types, between a minimum and a maximum number of lines, and
// shrinks back when text goes. A rounded text field draws the background; a
// line-snapped text view on top takes the typing.
//
// The limits as used: each at least one line, and a minimum above the
// maximum gives way to the maximum.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIView.h"

class OFExpandableSinglelineTextFieldDelegate;
#include "OFTextView.h"

class OFExpandableSinglelineTextField : public UIView, public UITextViewDelegate {
    NS_CLASS(OFExpandableSinglelineTextField, UIView)

    // Height added to the lines: the background's border and the insets.
    static constexpr float kPhoneExtraHeight = 7;
    static constexpr float kLargeScreenExtraHeight = 15;
    // Width the text view's insets and caret take from its content width.
    static constexpr float kTextWidthAllowance = 14;

    // A field made in code is set up at once; one from a layout file when it
    // wakes (after its limits were read).
    bool initWithFrame(CGRect frame) override;
    // Also minLines and maxLines.
    bool initWithCoder(NSCoder* coder) override;
    void awakeFromNib() override;

    std::string text() const;
    void setText(const std::string& text);

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool isEditing() const;

    int minLines() const { return minLines_; }
    void setMinLines(int lines) { minLines_ = lines; }
    int maxLines() const { return maxLines_; }
    void setMaxLines(int lines) { maxLines_ = lines; }
    bool shouldModifySize() const { return shouldModifySize_; }
    void setShouldModifySize(bool v) { shouldModifySize_ = v; }
    float lineHeight() const { return lineHeight_; }
    // Not retained.
    OFExpandableSinglelineTextFieldDelegate* multilineTextFieldDelegate() const { return delegate_; }
    void setMultilineTextFieldDelegate(OFExpandableSinglelineTextFieldDelegate* d) { delegate_ = d; }

    UITextField* internalTextField() const { return internalTextField_.get(); }
    OFTextView* internalTextView() const { return internalTextView_.get(); }

    // Measures the coming text and resizes; always allows the change.
    bool textViewShouldChangeTextInRange(UITextView* textView, NSRange range, const std::string& replacement) override;

private:
    void setUp();
    void resizeFor(const std::string& comingText);

    Ref<UITextField> internalTextField_;
    Ref<OFTextView> internalTextView_;
    float lineHeight_ = 0;
    int minLines_ = 1;
    int maxLines_ = 1;
    bool shouldModifySize_ = false;
    bool setUp_ = false;
    OFExpandableSinglelineTextFieldDelegate* delegate_ = nullptr;
};
