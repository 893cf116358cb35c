#pragma once
// What the keyboard types into: the first responder when it is a text field
// or a text view. Editing happens at the end of the text.
#include <string_view>

class UIKeyInput {
public:
    virtual ~UIKeyInput() = default;
    // Text typed or pasted (UTF-8), checked by the receiver's delegate first.
    virtual void insertText(std::string_view text) = 0;
    // Removes the last character.
    virtual void deleteBackward() = 0;
    // The Return key: a text field asks its delegate, a text view adds a line end.
    virtual void insertReturn() = 0;
    virtual bool hasText() const = 0;
    // Whether the on-screen keyboard should show for it now (a web page
    // takes typing only while one of its fields has the focus).
    virtual bool wantsKeyboard() const { return true; }
};
