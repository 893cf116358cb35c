/*
 * Lays a clear text view over a text field that only draws the border, and sets its own height
 * from the text. Typing and setText both pass through textViewShouldChangeTextInRange, which
 * builds the text as it will be after the edit; resizeFor then measures it, clamps the height to
 * the line limits and sets the frame, and the delegate is told. The two inner views follow through
 * their autoresizing masks. Until setUp has run there is no text view, so text is empty, setText
 * does nothing and focus is refused.
 */
#include "OFExpandableSinglelineTextField.h"

#include <algorithm>
#include <limits>

#include "OFExpandableSinglelineTextFieldDelegate.h"
#include "OFTextView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIStringDrawing.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFExpandableSinglelineTextField, UIView,
    cls.method("setMinLines:", &OFExpandableSinglelineTextField::setMinLines);
    cls.method("setMaxLines:", &OFExpandableSinglelineTextField::setMaxLines);
)

bool OFExpandableSinglelineTextField::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setUp();
    return true;
}

bool OFExpandableSinglelineTextField::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    if (auto* c = NSCast<UINibCoder>(coder)) {
        minLines_ = c->integer("minLines", minLines_);
        maxLines_ = c->integer("maxLines", maxLines_);
    }
    return true;
}

void OFExpandableSinglelineTextField::awakeFromNib() {
    UIView::awakeFromNib();
    setUp();
}

void OFExpandableSinglelineTextField::setUp() {
    // Both initWithFrame and awakeFromNib lead here; the flag keeps a second call from adding
    // another pair of inner views.
    if (setUp_) return;
    setUp_ = true;
    UIFont* font = UIFont::fontWithName("Helvetica", VuzoVedev::isLargeScreen() ? 13 : 12);
    // The height of one unwrapped line is the unit for the line limits and for the text view's
    // line height.
    lineHeight_ = sizeWithFont("ABCDEFGHIJKLMNOPQRSTUVWXYZ", font).height;
    if (maxLines_ < 2) maxLines_ = 1;
    if (minLines_ < 2) minLines_ = 1;
    shouldModifySize_ = true;
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);

    const CGRect inside = CGRectMake(0, 0, bounds().size.width, bounds().size.height);
    internalTextField_ = Ref<UITextField>::adopt(NSMake<UITextField>([&](UITextField* f) { return f->initWithFrame(inside); }));
    internalTextField_->setUserInteractionEnabled(false);
    internalTextField_->setBorderStyle(UITextBorderStyleRoundedRect);
    internalTextField_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    internalTextView_ = Ref<OFTextView>::adopt(NSMake<OFTextView>([&](OFTextView* v) { return v->initWithFrame(inside); }));
    internalTextView_->setDelegate(this);
    internalTextView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    internalTextView_->setBackgroundColor(UIColor::clearColor());
    internalTextView_->setOpaque(false);
    internalTextView_->setFont(font);
    internalTextView_->setLineHeight(lineHeight_);
    internalTextView_->setAutocorrects(false);
    internalTextView_->setAutocapitalizes(false);

    addSubview(internalTextField_.get());
    addSubview(internalTextView_.get());
    bringSubviewToFront(internalTextView_.get());
}

std::string OFExpandableSinglelineTextField::text() const {
    return internalTextView_ ? internalTextView_->text() : std::string();
}

void OFExpandableSinglelineTextField::setText(const std::string& text) {
    if (!internalTextView_) return;
    internalTextView_->setText(text);
    // Replacing an empty range with nothing leaves the text as just set, so this call only
    // measures it and tells the delegate.
    textViewShouldChangeTextInRange(internalTextView_.get(), NSMakeRange(0, 0), "");
}

bool OFExpandableSinglelineTextField::textViewShouldChangeTextInRange(UITextView* textView, NSRange range,
                                                                      const std::string& replacement) {
    std::string coming = textView ? textView->text() : std::string();
    // The range comes from the text view; a stale one is clamped, never trusted.
    const size_t at = std::min<size_t>(range.location, coming.size());
    // Since at is no larger than the size, the subtraction can't wrap round: with 5 characters, a
    // range at 3 of length 10 replaces the last 2.
    const size_t length = std::min<size_t>(range.length, coming.size() - at);
    coming.replace(at, length, replacement);
    // The extra space is only measured and never reaches the text view; it also means the measured
    // string is never empty.
    coming += " ";
    resizeFor(coming);
    if (delegate_) delegate_->multilineTextFieldDidResize(this);
    return true;
}

void OFExpandableSinglelineTextField::resizeFor(const std::string& comingText) {
    if (!shouldModifySize_ || !internalTextView_) return;
    // The setters store any number, so the limits are clamped again at each use: a minimum of 4
    // with a maximum of 3 gives 3 for both.
    const int maxLines = std::max(1, maxLines_);
    const int minLines = std::min(std::max(1, minLines_), maxLines);
    float width = internalTextView_->contentSize().width;
    if (width <= 0) width = internalTextView_->bounds().size.width;
    // A content width of 200 wraps at 186. The height is left unbounded here because the line
    // limits cut it below.
    const CGSize measured =
        sizeWithFont(comingText, internalTextView_->font(),
                     CGSizeMake(std::max(1.0f, width - kTextWidthAllowance), std::numeric_limits<float>::max()),
                     UILineBreakModeWordWrap);
    float h = std::min(measured.height, static_cast<float>(maxLines) * lineHeight_);
    h = std::max(h, static_cast<float>(minLines) * lineHeight_);
    CGRect frame = this->frame();
    frame.size.height = h + (VuzoVedev::isLargeScreen() ? kLargeScreenExtraHeight : kPhoneExtraHeight);
    setFrame(frame);
}

bool OFExpandableSinglelineTextField::becomeFirstResponder() {
    // Focus belongs to the inner text view, so this and the methods below forward to it.
    return internalTextView_ && internalTextView_->becomeFirstResponder();
}
bool OFExpandableSinglelineTextField::resignFirstResponder() {
    return internalTextView_ && internalTextView_->resignFirstResponder();
}
bool OFExpandableSinglelineTextField::canBecomeFirstResponder() const {
    return internalTextView_ && internalTextView_->canBecomeFirstResponder();
}
bool OFExpandableSinglelineTextField::canResignFirstResponder() const {
    return internalTextView_ && internalTextView_->canResignFirstResponder();
}
bool OFExpandableSinglelineTextField::isEditing() const {
    return internalTextView_ && internalTextView_->isFirstResponder();
}
