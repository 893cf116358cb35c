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

void UITextEditor::storeText(std::string text) {
    text_ = std::move(text);
    textDidChange();
}

bool UITextEditor::beginEditing() {
    if (view_->isFirstResponder()) return true;
    if (!view_->canBecomeFirstResponder()) return false;
    Ref<UIView> keep(view_);
    if (!shouldBeginEditing()) return false;
    UIKeyboard::beginResponderChange();
    const bool became = takeFirstResponder();
    if (became) {
        caret_.start();
        didBeginEditing();
    }
    UIKeyboard::endResponderChange();
    return became;
}

bool UITextEditor::endEditing() {
    if (!view_->isFirstResponder()) return true;
    Ref<UIView> keep(view_);
    if (!shouldEndEditing()) return false;
    if (!giveUpFirstResponder()) return false;
    caret_.stop();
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
    text_.replace(range.location, range.length, replacement);
    caret_.keepOn();
    textDidChange();
    textWasEdited();
    return true;
}

void UITextEditor::insertText(std::string_view text) {
    if (text.empty()) return;
    replace(NSMakeRange(text_.size(), 0), typedText(text));
}

void UITextEditor::deleteBackward() {
    const size_t n = UITextLastCharacterLength(text_);
    if (n == 0) return;
    replace(NSMakeRange(text_.size() - n, n), std::string());
}

void UITextEditor::decodeTextStyle(NSCoder* coder) {
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return;
    if (UIFont* f = c->font("font")) setFont(f);
    if (UIColor* color = c->color("textColor")) setTextColor(color);
    setTextAlignment(static_cast<UITextAlignment>(c->enumeration(
        "textAlignment", {{"left", UITextAlignmentLeft}, {"center", UITextAlignmentCenter}, {"right", UITextAlignmentRight}},
        textAlignment_)));
}
