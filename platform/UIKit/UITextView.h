#pragma once
// Several lines of text that scroll. An editable text view becomes the first
// responder on a tap and takes typing at the end of its text, each change
// asked of the delegate first; its content size follows the text (one line
// more per line end), so that a field growing with its text can read it.
#include <string>
#include <string_view>

#include "Foundation/NSRange.h"
#include "Foundation/Ref.h"
#include "Text/TextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UITextCaret.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextField.h"

#include "Foundation/NSTimer.h"
class UITextView;

// Every method is optional; the defaults allow everything.
class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView*) { return true; }
    virtual bool textViewShouldEndEditing(UITextView*) { return true; }
    virtual void textViewDidBeginEditing(UITextView*) {}
    virtual void textViewDidEndEditing(UITextView*) {}
    // The range is in bytes of the UTF-8 text.
    virtual bool textViewShouldChangeTextInRange(UITextView*, NSRange range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual void textViewDidChange(UITextView*) {}
};

class UITextView : public UIScrollView, public UIKeyInput {
    NS_CLASS(UITextView, UIScrollView)

    // Space between the bounds and the text on every side.
    static constexpr float kTextInset = 8;

    bool initWithFrame(CGRect frame) override;
    // Also text, font, textColor, textAlignment, editable.
    bool initWithCoder(NSCoder* coder) override;
    ~UITextView() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // nullptr sets the system font of 12 points.
    UIFont* font() const { return font_.get(); }
    void setFont(UIFont* font);
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
    bool autocorrects() const { return autocorrects_; }
    void setAutocorrects(bool v) { autocorrects_ = v; }
    bool autocapitalizes() const { return autocapitalizes_; }
    void setAutocapitalizes(bool v) { autocapitalizes_ = v; }

    // Not retained. Its UITextViewDelegate methods are asked when it has them
    // (the scroll view's delegate is separate).
    NSObject* delegate() const { return textDelegate_; }
    void setDelegate(NSObject* delegate) { textDelegate_ = delegate; }

    bool isCaretVisible() const { return isFirstResponder() && caret_.isOn(); }
    // Height of the text laid out in the width (lines times the line height).
    float textHeight() const;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void insertText(std::string_view text) override;
    void deleteBackward() override;
    void insertReturn() override { insertText("\n"); }
    bool hasText() const override { return !text_.empty(); }

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

private:
    UITextViewDelegate* textViewDelegate() const;
    bool replace(NSRange range, const std::string& replacement);
    void textChanged();

    std::string text_;
    Ref<UIFont> font_;
    Ref<UIColor> textColor_;
    UITextAlignment textAlignment_ = UITextAlignmentLeft;
    bool editable_ = true;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    bool autocorrects_ = true;
    bool autocapitalizes_ = true;
    NSObject* textDelegate_ = nullptr;
    UITextCaret caret_{this};
    float laidOutWidth_ = -1;
};
