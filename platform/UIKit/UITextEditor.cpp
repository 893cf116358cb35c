/*
 * Runs an editing session for a view: focus, the text with its insertion point and marked text,
 * and the caret. Typing and Backspace go through replace, which checks the range and the bytes,
 * asks the subclass's hook, edits, moves the insertion point and then tells the view, the subclass
 * and the keyboard, in that order. storeText skips the asking. insertion_ is a byte offset that
 * has to stay inside text_ and on a code point boundary, or replace refuses the edit.
 */
#include "UIKit/UITextEditor.h"

#include "UIKit/UIKeyboard.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITextEditing.h"
#include "UIKit/UIView.h"

UITextEditor::UITextEditor(UIView* view) : view_(view), caret_(view) {}

// The caret's own end stops its timer: the view is going and needs no redraw.
UITextEditor::~UITextEditor() = default;

void UITextEditor::setFont(UIFont* font) {
    font_ = font ? font : UIFont::systemFontOfSize(12);
    // A new font changes the measured size, so this takes the path that may lay out again; colour
    // and alignment only redraw.
    textDidChange();
}

void UITextEditor::setTextColor(UIColor* color) {
    textColor_ = color ? color : UIColor::blackColor();
    view_->setNeedsDisplay();
}

void UITextEditor::setTextAlignment(UITextAlignment alignment) {
    textAlignment_ = alignment;
    view_->setNeedsDisplay();
}

bool UITextEditor::isCaretVisible() const { return view_->isFirstResponder() && caret_.isOn(); }

// Drops any composition and does not call textWasEdited, so text set from code raises no edit
// notice.
void UITextEditor::storeText(std::string text) {
    text_ = std::move(text);
    insertion_ = text_.size();
    marked_.clear();
    textDidChange();
    UIKeyboard::inputTextDidChange(this);
}

bool UITextEditor::beginEditing() {
    if (view_->isFirstResponder()) return true;
    if (!view_->canBecomeFirstResponder()) return false;
    // The hooks can run delegate code that releases the view, so it is held until the flow ends.
    Ref<UIView> keep(view_);
    if (!shouldBeginEditing()) return false;
    UIKeyboard::beginResponderChange();
    const bool became = takeFirstResponder();
    if (became) {
        caret_.start();
        didBeginEditing();
    }
    // Closes the bracket opened above even when focus was not gained, so the two calls stay
    // paired.
    UIKeyboard::endResponderChange();
    return became;
}

bool UITextEditor::endEditing() {
    if (!view_->isFirstResponder()) return true;
    Ref<UIView> keep(view_);
    if (!shouldEndEditing()) return false;
    if (!giveUpFirstResponder()) return false;
    // Reached only after both the hook and the view agreed; a refusal leaves the caret and the
    // marked text as they were. The marked text is then discarded, not typed.
    caret_.stop();
    marked_.clear();
    didEndEditing();
    UIKeyboard::update();
    return true;
}

bool UITextEditor::replace(NSRange range, const std::string& replacement) {
    if (!canEditText() || !UITextRangeIsValid(text_, range) || !UITextIsValidUTF8(replacement)) return false;
    Ref<UIView> keep(view_);
    if (!shouldChangeText(range, replacement)) return false;
    // The delegate may have changed the text while it was asked.
    if (!UITextRangeIsValid(text_, range)) return false;
    // With "abcdef", the insertion point at 5 and bytes 1 to 2 replaced by "X", the text becomes
    // "aXdef" and the point 5 - 2 + 1 = 4, still before "f". A point inside the replaced range
    // goes to the end of the replacement.
    text_.replace(range.location, range.length, replacement);
    // Typing moves along; an edit elsewhere keeps the insertion point on the same character.
    if (insertion_ >= range.location + range.length) insertion_ = insertion_ - range.length + replacement.size();
    else if (insertion_ > range.location) insertion_ = range.location + replacement.size();
    if (insertion_ > text_.size()) insertion_ = text_.size();
    caret_.keepOn();
    // Must come before textWasEdited: the text view scrolls there by the content size computed
    // here.
    textDidChange();
    textWasEdited();
    UIKeyboard::inputTextDidChange(this);
    return true;
}

void UITextEditor::insertText(std::string_view text) {
    if (text.empty()) return;
    // Committed text takes the place of what was being composed.
    if (!marked_.empty()) setMarkedText({});
    replace(NSMakeRange(insertion_, 0), typedText(text));
}

void UITextEditor::deleteBackward() {
    // Only the text before the insertion point is measured. At the start of the text this gives 0,
    // and the delegate is not asked.
    const size_t n = UITextLastCharacterLength(std::string_view(text_).substr(0, insertion_));
    if (n == 0) return;
    replace(NSMakeRange(insertion_ - n, n), std::string());
}

void UITextEditor::moveInsertionPoint(int characters) {
    std::size_t at = insertion_;
    // A count that runs past either end stops there. At the end of "abc", moving by 10 changes
    // nothing and returns without a redraw.
    for (; characters < 0 && at > 0; ++characters) at -= UITextLastCharacterLength(std::string_view(text_).substr(0, at));
    for (; characters > 0 && at < text_.size(); --characters) at += UITextFirstCharacterLength(std::string_view(text_).substr(at));
    if (at == insertion_) return;
    insertion_ = at;
    caret_.keepOn();
    view_->setNeedsDisplay();
    UIKeyboard::inputTextDidChange(this);
}

void UITextEditor::moveInsertionPointToEnd(bool end) {
    const std::size_t at = end ? text_.size() : 0;
    if (at == insertion_) return;
    insertion_ = at;
    caret_.keepOn();
    view_->setNeedsDisplay();
    UIKeyboard::inputTextDidChange(this);
}

void UITextEditor::setMarkedText(std::string_view text) {
    // Marked text stays apart from text_, so the delegate is not asked about it; an empty string
    // ends the composition.
    if (!view_->isFirstResponder() || !UITextIsValidUTF8(text)) return;
    marked_ = typedText(text);
    caret_.keepOn();
    view_->setNeedsDisplay();
}

void UITextEditor::decodeTextStyle(NSCoder* coder) {
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return;
    // A null font or colour must not reach the setters, which would put the default in place of
    // the current one.
    if (UIFont* f = c->font("font")) setFont(f);
    if (UIColor* color = c->color("textColor")) setTextColor(color);
    setTextAlignment(static_cast<UITextAlignment>(c->enumeration(
        "textAlignment", {{"left", UITextAlignmentLeft}, {"center", UITextAlignmentCenter}, {"right", UITextAlignmentRight}},
        textAlignment_)));
}
