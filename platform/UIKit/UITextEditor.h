#pragma once
// The editing a text field and a text view share: the text, its font, colour
// and alignment, the blinking caret, and the flows of editing. Becoming the
// first responder asks the delegate, brings the keyboard and starts the
// caret; resigning asks again and stops it; typing and Backspace edit at the
// end of the text, each change checked (whole characters, well-formed
// UTF-8) and asked of the delegate first. Each kind answers the hooks with
// its own delegate and redraws or relays itself out after a change.
#include <string>
#include <string_view>

#include "Foundation/NSRange.h"
#include "Foundation/Ref.h"
#include "Text/TextLayout.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UITextCaret.h"

class NSCoder;
class UIView;

class UITextEditor : public UIKeyInput {
public:
    // `view` is the field or text view itself; not retained.
    explicit UITextEditor(UIView* view);
    virtual ~UITextEditor();
    UITextEditor(const UITextEditor&) = delete;
    UITextEditor& operator=(const UITextEditor&) = delete;

    const std::string& text() const { return text_; }
    // nullptr sets the system font of 12 points.
    UIFont* font() const { return font_.get(); }
    void setFont(UIFont* font);
    UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color);
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment alignment);
    UIReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }

    // Whether the blinking caret shows at this moment.
    bool isCaretVisible() const;

    void insertText(std::string_view text) override;
    // Erases the character before the insertion point as a reader sees it.
    void deleteBackward() override;
    bool hasText() const override { return !text_.empty(); }

    // Where typing goes: a byte offset into the text, on a character boundary.
    // Setting the text puts it at the end.
    std::size_t insertionPoint() const { return insertion_; }
    std::string textBeforeInsertionPoint() const override { return text_.substr(0, insertion_); }
    void moveInsertionPoint(int characters) override;
    void moveInsertionPointToEnd(bool end) override;
    // What an input method is composing, drawn at the insertion point.
    const std::string& markedText() const { return marked_; }
    void setMarkedText(std::string_view text) override;

protected:
    // The delegate's answers and what the view does about them.
    virtual bool shouldBeginEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual bool shouldEndEditing() { return true; }
    virtual void didEndEditing() {}
    virtual bool shouldChangeText(NSRange range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual bool canEditText() const { return true; }
    // What typing puts in the text (a field keeps one line).
    virtual std::string typedText(std::string_view typed) const { return std::string(typed); }
    // The text, font or colour changed: redraw (and lay out) as the view needs.
    virtual void textDidChange() = 0;
    // After an edit the user made (not one set from code).
    virtual void textWasEdited() {}
    // The view's own first-responder steps (its base class's).
    virtual bool takeFirstResponder() = 0;
    virtual bool giveUpFirstResponder() = 0;

    // The flows of becomeFirstResponder and resignFirstResponder.
    bool beginEditing();
    bool endEditing();
    // Sets the text as it stands, without asking.
    void storeText(std::string text);
    // Replaces the range when it is whole characters and the delegate agrees.
    bool replace(NSRange range, const std::string& replacement);
    // The keys both kinds read from a layout file: font, textColor, textAlignment.
    void decodeTextStyle(NSCoder* coder);

    UIView* editorView() const { return view_; }
    UITextCaret& caret() { return caret_; }

private:
    UIView* view_;
    std::string text_;
    std::size_t insertion_ = 0;
    std::string marked_;
    Ref<UIFont> font_;
    Ref<UIColor> textColor_;
    UITextAlignment textAlignment_ = UITextAlignmentLeft;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    UITextCaret caret_;
};
