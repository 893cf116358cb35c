#pragma once
// Several lines of text that scroll. An editable text view becomes the first
// responder on a tap and takes typing at the end of its text, each change
// asked of the delegate first; its content size follows the text (one line
// more per line end), so that a field growing with its text can read it.
#include <string>
#include <string_view>

#include "Foundation/NSRange.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextEditor.h"
#include "UIKit/UITextField.h"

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

class UITextView : public UIScrollView, public UITextEditor {
    NS_CLASS(UITextView, UIScrollView)

    UITextView() : UITextEditor(this) {}

    // Space between the bounds and the text on every side.
    static constexpr float kTextInset = 8;

    bool initWithFrame(CGRect frame) override;
    // Also text, font, textColor, textAlignment, editable.
    bool initWithCoder(NSCoder* coder) override;

    void setText(const std::string& text);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool autocorrects() const { return autocorrects_; }
    void setAutocorrects(bool v) { autocorrects_ = v; }
    bool autocapitalizes() const { return autocapitalizes_; }
    void setAutocapitalizes(bool v) { autocapitalizes_ = v; }
    UITextAutocapitalizationType autocapitalizationType() const override {
        return autocapitalizes_ ? UITextAutocapitalizationTypeSentences : UITextAutocapitalizationTypeNone;
    }

    // Not retained. Its UITextViewDelegate methods are asked when it has them
    // (the scroll view's delegate is separate).
    NSObject* delegate() const { return textDelegate_; }
    void setDelegate(NSObject* delegate) { textDelegate_ = delegate; }

    // Height of the text laid out in the width (lines times the line height).
    float textHeight() const;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void insertReturn() override { insertText("\n"); }

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
    bool shouldChangeText(NSRange range, const std::string& replacement) override;
    bool canEditText() const override { return editable_; }
    void textDidChange() override;
    void textWasEdited() override;
    bool takeFirstResponder() override { return UIScrollView::becomeFirstResponder(); }
    bool giveUpFirstResponder() override { return UIScrollView::resignFirstResponder(); }

private:
    UITextViewDelegate* textViewDelegate() const;

    bool editable_ = true;
    bool autocorrects_ = true;
    bool autocapitalizes_ = true;
    NSObject* textDelegate_ = nullptr;
    float laidOutWidth_ = -1;
};
