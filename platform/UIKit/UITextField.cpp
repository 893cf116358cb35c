/*
 * A one-line text field that joins a control with the shared text editor. Focus calls go to
 * beginEditing and endEditing, which come back through the hooks here to ask the delegate and send
 * control events. Text from code, typing and composition is folded to one line on its way in.
 * Drawing goes from the border to the text or placeholder, then the underline of composed text and
 * the caret, with positions measured on the strings as shown, so that bullets and caret line up.
 * The delegate is a plain pointer, so it has to be cleared before the object it points to goes
 * away.
 */
#include "UIKit/UITextField.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITextEditing.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(UITextField, UIControl,
    cls.field("delegate", &UITextField::delegate_);
)

namespace {
// Three bytes long, so a byte offset into the real text does not fit the bulleted string. drawRect
// therefore splits the text first and masks the parts afterwards.
constexpr const char* kBullet = "\xE2\x80\xA2";
}

bool UITextField::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame)) return false;
    setOpaque(false);
    // Null picks the default font, and below it the default colour. Both must be set before the
    // first draw, which uses them without a null test.
    setFont(nullptr);
    setTextColor(nullptr);
    setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
    return true;
}

// Goes past the delegate's change question and sends no UIControlEventEditingChanged; that event
// comes from textWasEdited, after an edit through replace.
void UITextField::setText(const std::string& text) { storeText(UITextOneLine(text)); }

void UITextField::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    setNeedsDisplay();
}

// Null both when no delegate is set and when the object does not implement UITextFieldDelegate.
// The hooks below take null as consent.
UITextFieldDelegate* UITextField::fieldDelegate() const { return dynamic_cast<UITextFieldDelegate*>(delegate_); }

std::string UITextField::displayedText() const {
    if (!secure_) return text();
    std::string bullets;
    // One bullet per code point, so a letter with a separate combining accent shows two. Text
    // still being composed is not included here; drawRect adds it.
    for (size_t i = UITextCharacterCount(text()); i > 0; --i) bullets += kBullet;
    return bullets;
}

bool UITextField::becomeFirstResponder() { return beginEditing(); }

bool UITextField::resignFirstResponder() { return endEditing(); }

bool UITextField::shouldBeginEditing() {
    UITextFieldDelegate* d = fieldDelegate();
    return !d || d->textFieldShouldBeginEditing(this);
}

void UITextField::didBeginEditing() {
    // The delegate hears first, then the control's targets. Both run before beginEditing closes
    // the keyboard's responder change, with the caret already started.
    if (UITextFieldDelegate* d = fieldDelegate()) d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
}

bool UITextField::shouldEndEditing() {
    UITextFieldDelegate* d = fieldDelegate();
    return !d || d->textFieldShouldEndEditing(this);
}

void UITextField::didEndEditing() {
    if (UITextFieldDelegate* d = fieldDelegate()) d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

bool UITextField::shouldChangeText(NSRange range, const std::string& replacement) {
    UITextFieldDelegate* d = fieldDelegate();
    return !d || d->textFieldShouldChangeCharactersInRange(this, range, replacement);
}

std::string UITextField::typedText(std::string_view typed) const { return UITextOneLine(typed); }

void UITextField::textWasEdited() { sendActionsForControlEvents(UIControlEventEditingChanged); }

void UITextField::insertReturn() {
    // The delegate or an action may release the field, which is still used after the delegate's
    // answer.
    Ref<UITextField> keep(this);
    UITextFieldDelegate* d = fieldDelegate();
    if (d && !d->textFieldShouldReturn(this)) return;
    // Return adds nothing to the text and does not give up focus here; a delegate or target that
    // wants editing to end has to resign the field itself.
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

CGRect UITextField::textRectForBounds(CGRect b) const {
    float inset = 0;
    switch (borderStyle_) {
    case UITextBorderStyleNone: inset = 0; break;
    case UITextBorderStyleLine: inset = 2; break;
    case UITextBorderStyleBezel: inset = 3; break;
    case UITextBorderStyleRoundedRect: inset = 7; break;
    }
    // The vertical inset stops at half the height so that the rectangle cannot turn inside out: a
    // rounded field 10 high is inset by 5, not 7, and leaves a height of 0.
    return CGRectInset(b, inset, std::min(inset, b.size.height / 2));
}

void UITextField::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    switch (borderStyle_) {
    case UITextBorderStyleNone: break;
    case UITextBorderStyleLine:
        CGContextSetRGBStrokeColor(c, 0, 0, 0, 1);
        // A stroke is centred on its path, so the half-point inset keeps a line of width 1 wholly
        // inside the bounds, from 0 to 1. The bezel does the same with inset 1 and width 2.
        CGContextStrokeRectWithWidth(c, CGRectInset(b, 0.5f, 0.5f), 1);
        break;
    case UITextBorderStyleBezel:
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, b);
        CGContextSetRGBStrokeColor(c, 0.35f, 0.35f, 0.35f, 1);
        CGContextStrokeRectWithWidth(c, CGRectInset(b, 1, 1), 2);
        break;
    case UITextBorderStyleRoundedRect: {
        const CGRect r = CGRectInset(b, 0.5f, 0.5f);
        // Half the height is the largest radius at which the arcs of one side still fit: a field
        // 11 high leaves r 10 high and a radius of 5.
        const float radius = std::min(8.0f, r.size.height / 2);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, r.origin.x + radius, r.origin.y);
        // Each call names a corner and the point after it; the context adds the straight edge up
        // to the arc by itself. Starting one radius along the top edge lets the fourth arc end
        // where the path began.
        CGContextAddArcToPoint(c, CGRectGetMaxX(r), r.origin.y, CGRectGetMaxX(r), CGRectGetMaxY(r), radius);
        CGContextAddArcToPoint(c, CGRectGetMaxX(r), CGRectGetMaxY(r), r.origin.x, CGRectGetMaxY(r), radius);
        CGContextAddArcToPoint(c, r.origin.x, CGRectGetMaxY(r), r.origin.x, r.origin.y, radius);
        CGContextAddArcToPoint(c, r.origin.x, r.origin.y, CGRectGetMaxX(r), r.origin.y, radius);
        CGContextClosePath(c);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextSetRGBStrokeColor(c, 0.55f, 0.55f, 0.55f, 1);
        CGContextSetLineWidth(c, 1);
        CGContextDrawPath(c, kCGPathFillStroke);
        break;
    }
    }
    const CGRect area = textRectForBounds(b);
    // A composition hides the placeholder even though the text itself is still empty, or the
    // composed characters would not be seen.
    const bool showPlaceholder = text().empty() && markedText().empty() && !placeholder_.empty();
    // The text as shown, with what an input method is composing at the insertion point.
    auto shownOf = [this](const std::string& s) {
        if (!secure_) return s;
        std::string bullets;
        for (size_t i = UITextCharacterCount(s); i > 0; --i) bullets += kBullet;
        return bullets;
    };
    // Masking the parts one by one gives the same bullets as masking the whole, because the
    // insertion point never splits a code point. The separate parts are needed below to measure
    // where the caret goes.
    const std::string before = shownOf(text().substr(0, insertionPoint()));
    const std::string marked = shownOf(markedText());
    const std::string shown =
        showPlaceholder ? placeholder_ : before + marked + shownOf(text().substr(insertionPoint()));
    if (showPlaceholder) CGContextSetRGBFillColor(c, 0.7f, 0.7f, 0.7f, 1);
    else textColor()->setFill();
    UIFont* textFont = font();
    const CGSize size = sizeWithFont(shown, textFont);
    // Capping the width makes text that is too long start at the left edge under any alignment. In
    // an area 100 wide, a text of 40 moves right by 60 when right-aligned and by 30 when centred;
    // one of 150 moves by 0 and is clipped.
    const float width = std::min(size.width, area.size.width);
    float x = area.origin.x;
    if (textAlignment() == UITextAlignmentRight) x += area.size.width - width;
    else if (textAlignment() == UITextAlignmentCenter) x += std::round((area.size.width - width) / 2);
    const float y = area.origin.y + std::round((area.size.height - textFont->lineHeight()) / 2);
    if (!shown.empty()) drawAtPoint(shown, CGPointMake(x, y), area.size.width, textFont, UILineBreakModeClip);
    const float beforeWidth = showPlaceholder ? 0 : sizeWithFont(before, textFont).width;
    // Measured as a difference so that it ends where the joined string ends: 50 for both parts
    // less 30 for the first gives 20.
    const float markedWidth = marked.empty() ? 0 : sizeWithFont(before + marked, textFont).width - beforeWidth;
    if (markedWidth > 0) {
        // Composed but not yet typed: underlined, as input methods show it.
        CGContextFillRect(c, CGRectMake(x + beforeWidth, y + textFont->lineHeight() - 1,
                                        std::min(markedWidth, CGRectGetMaxX(area) - x - beforeWidth), 1));
    }
    if (isCaretVisible()) {
        // The caret follows the composed text, or stands at the left edge while the placeholder
        // shows. It is 2 wide, so it is held 2 short of the right edge: in an area ending at 100
        // it starts at 98 at the latest.
        const float caretX =
            std::min(showPlaceholder ? area.origin.x : x + beforeWidth + markedWidth, CGRectGetMaxX(area) - 2);
        CGContextSetRGBFillColor(c, 0.26f, 0.42f, 0.95f, 1);
        CGContextFillRect(c, CGRectMake(caretX, y, 2, textFont->lineHeight()));
    }
}

void UITextField::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    UIControl::endTrackingWithTouch(touch, event);
    // Focus is taken on the lift, not on the press, so a finger that slides off beyond the slop
    // leaves it where it was.
    if (isEnabled() && touch && pointWithinSlop(touch->locationInView(this))) becomeFirstResponder();
}

bool UITextField::initWithCoder(NSCoder* coder) {
    if (!UIControl::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    // With a coder of another kind the field still loads, with only what the base class read from
    // it.
    if (!c) return true;
    setText(c->string("text"));
    setPlaceholder(c->string("placeholder"));
    decodeTextStyle(coder);
    setBorderStyle(static_cast<UITextBorderStyle>(c->enumeration(
        "borderStyle",
        {{"none", UITextBorderStyleNone}, {"line", UITextBorderStyleLine}, {"bezel", UITextBorderStyleBezel},
         {"roundedRect", UITextBorderStyleRoundedRect}},
        borderStyle_)));
    setSecureTextEntry(c->flag("secureTextEntry", false));
    setReturnKeyType(static_cast<UIReturnKeyType>(c->enumeration(
        "returnKeyType",
        {{"default", UIReturnKeyDefault}, {"go", UIReturnKeyGo}, {"google", UIReturnKeyGoogle},
         {"join", UIReturnKeyJoin}, {"next", UIReturnKeyNext}, {"route", UIReturnKeyRoute},
         {"search", UIReturnKeySearch}, {"send", UIReturnKeySend}, {"yahoo", UIReturnKeyYahoo},
         {"done", UIReturnKeyDone}, {"emergencyCall", UIReturnKeyEmergencyCall}},
        returnKeyType())));
    setKeyboardType(static_cast<UIKeyboardType>(c->enumeration(
        "keyboardType",
        {{"default", UIKeyboardTypeDefault}, {"asciiCapable", UIKeyboardTypeASCIICapable},
         {"numbersAndPunctuation", UIKeyboardTypeNumbersAndPunctuation}, {"url", UIKeyboardTypeURL},
         {"numberPad", UIKeyboardTypeNumberPad}, {"phonePad", UIKeyboardTypePhonePad},
         {"namePhonePad", UIKeyboardTypeNamePhonePad}, {"emailAddress", UIKeyboardTypeEmailAddress}},
        keyboardType_)));
    setAutocorrectionType(static_cast<UITextAutocorrectionType>(c->enumeration(
        "autocorrectionType",
        {{"default", UITextAutocorrectionTypeDefault}, {"no", UITextAutocorrectionTypeNo},
         {"yes", UITextAutocorrectionTypeYes}},
        autocorrection_)));
    setAutocapitalizationType(static_cast<UITextAutocapitalizationType>(c->enumeration(
        "autocapitalizationType",
        {{"none", UITextAutocapitalizationTypeNone}, {"words", UITextAutocapitalizationTypeWords},
         {"sentences", UITextAutocapitalizationTypeSentences},
         {"allCharacters", UITextAutocapitalizationTypeAllCharacters}},
        autocapitalization_)));
    return true;
}
