/*
 * Multi-line text on a scroll view, edited through the shared text editor. A change of text or
 * font runs textDidChange, which measures the wrapped text, sets the content size and pulls the
 * scroll position back if the text became shorter; layoutSubviews runs it again when the width has
 * changed. Measuring, drawing and placing the caret rely on the same inset, width and word
 * wrapping, so a change to one has to be made in all three. After an edit by the user the view
 * scrolls down before the delegate is told.
 */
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
    setTextColor(nullptr);
    setBackgroundColor(UIColor::whiteColor());
    setFont(nullptr);  // lays the (empty) text out
    return true;
}

// Null for no delegate or for one of another type; the questions below then count as answered with
// yes.
UITextViewDelegate* UITextView::textViewDelegate() const { return dynamic_cast<UITextViewDelegate*>(textDelegate_); }

// Line ends are kept, unlike in a text field, and the delegate gets no textViewDidChange for text
// set this way.
void UITextView::setText(const std::string& text) { storeText(text); }

void UITextView::setEditable(bool editable) {
    // Stored before resigning, so delegate code run by the resignation already finds the view not
    // editable.
    editable_ = editable;
    if (!editable && isFirstResponder()) resignFirstResponder();
}

float UITextView::textHeight() const {
    const float line = font()->lineHeight();
    const float width = std::max(1.0f, bounds().size.width - 2 * kTextInset);
    // A last line end starts a line of its own, empty as it is.
    std::string measured = text();
    // The added letter gives an empty last line its height: "a\n" is measured as "a\nx", two
    // lines, and an empty text as one.
    if (measured.empty() || measured.back() == '\n') measured += 'x';
    const CGSize size = sizeWithFont(measured, font(), CGSizeMake(width, kTextUnbounded), UILineBreakModeWordWrap);
    // Rounds to whole lines to absorb small measuring differences: 39.8 with lines of 20 gives 2
    // lines and a height of 40.
    const float lines = std::max(1.0f, std::round(size.height / line));
    return lines * line;
}

void UITextView::textDidChange() {
    // Recorded before the content size is set, so that a layout pass set off by it finds the width
    // unchanged and does not come back here.
    laidOutWidth_ = bounds().size.width;
    setContentSize(CGSizeMake(bounds().size.width, std::ceil(textHeight() + 2 * kTextInset)));
    // Shorter text: no scrolling past its end (and the room kept below it).
    const float maxY = maximumContentOffset().y;
    if (contentOffset().y > maxY) setContentOffset(CGPointMake(contentOffset().x, maxY));
    setNeedsDisplay();
}

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Only the width matters, since it decides where lines wrap; a new height leaves the text's
    // layout as it is.
    if (bounds().size.width != laidOutWidth_) textDidChange();
}

bool UITextView::becomeFirstResponder() { return beginEditing(); }

bool UITextView::resignFirstResponder() { return endEditing(); }

bool UITextView::shouldBeginEditing() {
    UITextViewDelegate* d = textViewDelegate();
    return !d || d->textViewShouldBeginEditing(this);
}

void UITextView::didBeginEditing() {
    if (UITextViewDelegate* d = textViewDelegate()) d->textViewDidBeginEditing(this);
}

bool UITextView::shouldEndEditing() {
    UITextViewDelegate* d = textViewDelegate();
    return !d || d->textViewShouldEndEditing(this);
}

void UITextView::didEndEditing() {
    if (UITextViewDelegate* d = textViewDelegate()) d->textViewDidEndEditing(this);
}

bool UITextView::shouldChangeText(NSRange range, const std::string& replacement) {
    UITextViewDelegate* d = textViewDelegate();
    return !d || d->textViewShouldChangeTextInRange(this, range, replacement);
}

void UITextView::textWasEdited() {
    // Keep the end of the text, where typing goes, in sight above any room kept below it.
    const float bottom = maximumContentOffset().y;
    // textDidChange has already run for this edit, so the limit reflects the new text. The
    // delegate comes last and sees the view already scrolled.
    if (bottom > contentOffset().y) setContentOffset(CGPointMake(contentOffset().x, bottom), false);
    if (UITextViewDelegate* d = textViewDelegate()) d->textViewDidChange(this);
}

void UITextView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    // The left edge follows the origin of the bounds but the top does not: y counts from the start
    // of the content, which is why the height comes from contentSize and not from the visible
    // bounds.
    const CGRect area = CGRectMake(b.origin.x + kTextInset, kTextInset, b.size.width - 2 * kTextInset,
                                   std::max(0.0f, contentSize().height - 2 * kTextInset));
    textColor()->setFill();
    // What an input method is composing shows at the insertion point.
    const std::string before = text().substr(0, insertionPoint()) + markedText();
    const std::string shownText = before + text().substr(insertionPoint());
    UIFont* textFont = font();
    drawInRect(shownText, area, textFont, UILineBreakModeWordWrap, textAlignment());
    if (isCaretVisible()) {
        // After the character before the insertion point: on a fresh line after a line end.
        const float line = textFont->lineHeight();
        std::string measured = before;
        // The same padding as in textHeight, so that after a line end the caret lands on the new,
        // still empty line.
        if (measured.empty() || measured.back() == '\n') measured += 'x';
        const float width = std::max(1.0f, area.size.width);
        const CGSize upTo = sizeWithFont(measured, textFont, CGSizeMake(width, kTextUnbounded), UILineBreakModeWordWrap);
        // Top of the last line measured: a height of 60 with lines of 20 makes 3 lines, so the
        // caret starts 60 - 20 = 40 below the top of the area.
        const float lastLineY = area.origin.y + std::max(1.0f, std::round(upTo.height / line)) * line - line;
        const size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        const std::string lastLine = before.substr(lineStart);
        float x = area.origin.x + std::min(sizeWithFont(lastLine, textFont).width, area.size.width - 2);
        if (lastLine.empty()) x = area.origin.x;
        CGContextSetRGBFillColor(c, 0.26f, 0.42f, 0.95f, 1);
        CGContextFillRect(c, CGRectMake(x, lastLineY, 2, line));
    }
}

void UITextView::touchesEnded(UITouchSet* touches, UIEvent* event) {
    if (isForwardingTouch()) return;  // the content's lift coming back: the outer call answers it
    // Read before the base class handles the lift, which may end the drag and clear the state. A
    // lift that ends a scroll must not bring up the keyboard.
    const bool wasDragging = isDragging();
    Ref<UITextView> keep(this);
    UIScrollView::touchesEnded(touches, event);
    if (!wasDragging && editable_) becomeFirstResponder();
}

bool UITextView::initWithCoder(NSCoder* coder) {
    if (!UIScrollView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return true;
    // The font is read before the text, so the text is measured with its final font when it is
    // stored and need not be laid out again for a later font change.
    decodeTextStyle(coder);
    setEditable(c->flag("editable", true));
    setText(c->string("text"));
    return true;
}
