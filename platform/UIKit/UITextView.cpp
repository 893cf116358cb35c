#include "UIKit/UITextView.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITextEditing.h"

NS_IMPLEMENT_CLASS(UITextView, UIScrollView,
    cls.field("delegate", &UITextView::textDelegate_);
)

bool UITextView::initWithFrame(CGRect frame) {
    if (!UIScrollView::initWithFrame(frame)) return false;
    font_ = UIFont::systemFontOfSize(12);
    textColor_ = UIColor::blackColor();
    setBackgroundColor(UIColor::whiteColor());
    textChanged();
    return true;
}

UITextView::~UITextView() { caret_.stop(); }

UITextViewDelegate* UITextView::textViewDelegate() const { return dynamic_cast<UITextViewDelegate*>(textDelegate_); }

void UITextView::setText(const std::string& text) {
    text_ = text;
    textChanged();
}

void UITextView::setFont(UIFont* font) {
    font_ = font ? font : UIFont::systemFontOfSize(12);
    textChanged();
}

void UITextView::setTextColor(UIColor* color) {
    textColor_ = color ? color : UIColor::blackColor();
    setNeedsDisplay();
}

void UITextView::setTextAlignment(UITextAlignment alignment) {
    textAlignment_ = alignment;
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

float UITextView::textHeight() const {
    const float line = font_->lineHeight();
    const float width = std::max(1.0f, bounds().size.width - 2 * kTextInset);
    // A last line end starts a line of its own, empty as it is.
    std::string measured = text_;
    if (measured.empty() || measured.back() == '\n') measured += 'x';
    const CGSize size = sizeWithFont(measured, font_, CGSizeMake(width, kTextUnbounded), UILineBreakModeWordWrap);
    const float lines = std::max(1.0f, std::round(size.height / line));
    return lines * line;
}

void UITextView::textChanged() {
    laidOutWidth_ = bounds().size.width;
    setContentSize(CGSizeMake(bounds().size.width, std::ceil(textHeight() + 2 * kTextInset)));
    // Shorter text: no scrolling past its end (and the room kept below it).
    const float maxY = maximumContentOffset().y;
    if (contentOffset().y > maxY) setContentOffset(CGPointMake(contentOffset().x, maxY));
    setNeedsDisplay();
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (bounds().size.width != laidOutWidth_) textChanged();
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    Ref<UITextView> keep(this);
    if (UITextViewDelegate* d = textViewDelegate(); d && !d->textViewShouldBeginEditing(this)) return false;
    UIKeyboard::beginResponderChange();
    const bool became = UIScrollView::becomeFirstResponder();
    if (became) {
        caret_.start();
        if (UITextViewDelegate* d = textViewDelegate()) d->textViewDidBeginEditing(this);
    }
    UIKeyboard::endResponderChange();
    return became;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    Ref<UITextView> keep(this);
    if (UITextViewDelegate* d = textViewDelegate(); d && !d->textViewShouldEndEditing(this)) return false;
    if (!UIScrollView::resignFirstResponder()) return false;
    caret_.stop();
    if (UITextViewDelegate* d = textViewDelegate()) d->textViewDidEndEditing(this);
    UIKeyboard::update();
    return true;
}

bool UITextView::replace(NSRange range, const std::string& replacement) {
    if (!editable_ || !UITextRangeIsValid(text_, range) || !UITextIsValidUTF8(replacement)) return false;
    Ref<UITextView> keep(this);
    if (UITextViewDelegate* d = textViewDelegate()) {
        if (!d->textViewShouldChangeTextInRange(this, range, replacement)) return false;
        if (!UITextRangeIsValid(text_, range)) return false;
    }
    text_.replace(range.location, range.length, replacement);
    caret_.keepOn();
    textChanged();
    // Keep the end of the text, where typing goes, in sight above any room kept below it.
    const float bottom = maximumContentOffset().y;
    if (bottom > contentOffset().y) setContentOffset(CGPointMake(contentOffset().x, bottom), false);
    if (UITextViewDelegate* d = textViewDelegate()) d->textViewDidChange(this);
    return true;
}

void UITextView::insertText(std::string_view text) {
    if (text.empty()) return;
    replace(NSMakeRange(text_.size(), 0), std::string(text));
}

void UITextView::deleteBackward() {
    const size_t n = UITextLastCharacterLength(text_);
    if (n == 0) return;
    replace(NSMakeRange(text_.size() - n, n), std::string());
}

void UITextView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    const CGRect area = CGRectMake(b.origin.x + kTextInset, kTextInset, b.size.width - 2 * kTextInset,
                                   std::max(0.0f, contentSize().height - 2 * kTextInset));
    textColor_->setFill();
    const CGSize drawn = drawInRect(text_, area, font_, UILineBreakModeWordWrap, textAlignment_);
    if (isCaretVisible()) {
        // After the last character: on a fresh line after a line end.
        const float line = font_->lineHeight();
        const float lastLineY = area.origin.y + textHeight() - line;
        std::string lastLine = text_.substr(text_.rfind('\n') == std::string::npos ? 0 : text_.rfind('\n') + 1);
        float x = area.origin.x + std::min(sizeWithFont(lastLine, font_).width, area.size.width - 2);
        if (lastLine.empty()) x = area.origin.x;
        (void)drawn;
        CGContextSetRGBFillColor(c, 0.26f, 0.42f, 0.95f, 1);
        CGContextFillRect(c, CGRectMake(x, lastLineY, 2, line));
    }
}

void UITextView::touchesEnded(UITouchSet* touches, UIEvent* event) {
    const bool wasDragging = isDragging();
    Ref<UITextView> keep(this);
    UIScrollView::touchesEnded(touches, event);
    if (!wasDragging && editable_) becomeFirstResponder();
}

bool UITextView::initWithCoder(NSCoder* coder) {
    if (!UIScrollView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return true;
    if (UIFont* f = c->font("font")) setFont(f);
    if (UIColor* color = c->color("textColor")) setTextColor(color);
    setTextAlignment(static_cast<UITextAlignment>(c->enumeration("textAlignment", {{"left", UITextAlignmentLeft}, {"center", UITextAlignmentCenter}, {"right", UITextAlignmentRight}}, textAlignment_)));
    setEditable(c->flag("editable", true));
    setText(c->string("text"));
    return true;
}
