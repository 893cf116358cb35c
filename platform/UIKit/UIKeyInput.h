#pragma once
// What the keyboard types into: the first responder when it is a text field
// or a text view. Editing happens at the insertion point, which typing moves
// along and the arrow keys move by whole characters.
#include <string>
#include <string_view>

#include "UIKit/UITextInputTraits.h"

class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    // Text typed or pasted (UTF-8), checked by the receiver's delegate first.
    virtual void insertText(std::string_view text) = 0;
    // Removes the character before the insertion point.
    virtual void deleteBackward() = 0;
    // The Return key: a text field asks its delegate, a text view adds a line end.
    virtual void insertReturn() = 0;
    virtual bool hasText() const = 0;
    // Whether the on-screen keyboard should show for it now (a web page
    // takes typing only while one of its fields has the focus).
    virtual bool wantsKeyboard() const { return true; }

    // The traits the on-screen keyboard follows.
    virtual UIKeyboardType keyboardType() const { return UIKeyboardTypeDefault; }
    virtual UIReturnKeyType returnKeyType() const { return UIReturnKeyDefault; }
    virtual UITextAutocapitalizationType autocapitalizationType() const { return UITextAutocapitalizationTypeNone; }
    virtual bool isSecureTextEntry() const { return false; }
    // The text before the insertion point: what an automatic capital follows.
    virtual std::string textBeforeInsertionPoint() const { return {}; }

    // A character an input method is still composing, shown at the insertion
    // point but not yet part of the text; "" ends it.
    virtual void setMarkedText(std::string_view text) { (void)text; }
    // Moves the insertion point by whole characters (negative: back), or to
    // the start or the end of the text.
    virtual void moveInsertionPoint(int characters) { (void)characters; }
    virtual void moveInsertionPointToEnd(bool end) { (void)end; }
};
