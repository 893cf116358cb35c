/*
 * Builds a bar from a text field, a search button and an optional cancel button, and paints its
 * background. The field holds the text itself, so reads and writes of the text pass through to it.
 * Button taps come back by selector name to two small handlers, which pass them to the delegate if
 * one is set. Changes of style or tint ask for a redraw, while showing or hiding the cancel button
 * asks for a new layout, because the field takes the width the buttons leave.
 */
#include "UIKit/UISearchBar.h"

#include <algorithm>

#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIRoundedRect.h"

// The names registered here are the ones the buttons' sel() strings use, so a handler must be
// renamed in both places.
NS_IMPLEMENT_CLASS(UISearchBar, UIView,
    cls.method("searchButtonTapped", &UISearchBar::searchButtonTapped);
    cls.method("cancelButtonTapped", &UISearchBar::cancelButtonTapped);
)

namespace {
// Uses the named picture when it is found and falls back to the title, so the button has a face
// either way.
UIButton* barButton(const std::string& title, const char* art) {
    UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
    if (UIImage* image = UIImage::imageNamed(art)) b->setImage(image, UIControlStateNormal);
    else b->setTitle(title, UIControlStateNormal);
    b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    b->setBackgroundColor(UIColor::colorWithRed(0.3f, 0.38f, 0.5f, 1));
    return b;
}
}  // namespace

bool UISearchBar::initWithFrame(CGRect frame) {
    // A frame without a usable height gets the standard one: height 0 becomes 44, while 60 stays
    // 60.
    if (frame.size.height <= 0) frame.size.height = kHeight;
    if (!UIView::initWithFrame(frame)) return false;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // The field starts with an empty rectangle; layoutSubviews gives it and the buttons their
    // places.
    field_ = NSMakeAutoreleased<UITextField>([](UITextField* f) { return f->initWithFrame(CGRectZero); });
    field_->setReturnKeyType(UIReturnKeySearch);
    field_->setBackgroundColor(UIColor::whiteColor());
    addSubview(field_.get());
    searchButton_ = barButton("Search", "UIBarSearch.png");
    searchButton_->addTarget(this, sel("searchButtonTapped"), UIControlEventTouchUpInside);
    addSubview(searchButton_.get());
    return true;
}

bool UISearchBar::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return true;
    // The field is used without a test, so it must exist by the time the base decoder returns. The
    // text goes straight to it, past setText and its delegate call.
    field_->setText(c->string("text"));
    setPlaceholder(c->string("placeholder"));
    setBarStyle(static_cast<UIBarStyle>(c->enumeration(
        "barStyle",
        {{"default", UIBarStyleDefault}, {"black", UIBarStyleBlack}, {"blackTranslucent", UIBarStyleBlackTranslucent}},
        UIBarStyleDefault)));
    // With no tint in the layout tint_ stays null, and drawRect picks its colour from the bar
    // style.
    if (UIColor* tint = c->color("tintColor")) setTintColor(tint);
    setShowsCancelButton(c->flag("showsCancelButton", false));
    return true;
}

UISearchBar::~UISearchBar() {
    // A button kept alive by another owner would otherwise still send its action to a destroyed
    // bar. The tests cover an init that failed early and a cancel button that isn't shown.
    if (searchButton_) searchButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
    if (cancelButton_) cancelButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
}

const std::string& UISearchBar::text() const { return field_->text(); }

void UISearchBar::setText(const std::string& text) {
    // Setting the same text again neither redraws nor tells the delegate. On a real change the
    // field is updated first, so a delegate that reads text() sees the new value.
    if (text == field_->text()) return;
    field_->setText(text);
    field_->setNeedsDisplay();
    if (delegate_) delegate_->searchBarTextDidChange(this, text);
}

void UISearchBar::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    // The field is where the hint can be seen.
    field_->setPlaceholder(placeholder);
    setNeedsDisplay();
}

void UISearchBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void UISearchBar::setTintColor(UIColor* color) {
    tint_ = color;
    setNeedsDisplay();
}

void UISearchBar::setShowsCancelButton(bool shows) {
    // Without this test a second call with true would add another cancel button over the first.
    if (shows == showsCancel_) return;
    showsCancel_ = shows;
    if (shows) {
        cancelButton_ = barButton("Cancel", "");
        cancelButton_->addTarget(this, sel("cancelButtonTapped"), UIControlEventTouchUpInside);
        addSubview(cancelButton_.get());
    } else if (cancelButton_) {
        // The target is detached before the last use of the pointer, since clearing the reference
        // may destroy the button.
        cancelButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
        cancelButton_->removeFromSuperview();
        cancelButton_ = nullptr;
    }
    setNeedsLayout();
}

void UISearchBar::searchButtonTapped() {
    if (delegate_) delegate_->searchBarSearchButtonClicked(this);
}

void UISearchBar::cancelButtonTapped() {
    if (delegate_) delegate_->searchBarCancelButtonClicked(this);
}

// Takes whatever width is offered; only the height is fixed.
CGSize UISearchBar::sizeThatFits(CGSize size) const { return CGSizeMake(size.width, kHeight); }

void UISearchBar::layoutSubviews() {
    const CGRect b = bounds();
    // Places run from the right edge inwards, with 6 point gaps. At width 320 the search button
    // starts at 254 and the field is 242 wide; with a cancel button, that one takes 254, search
    // moves to 188 and the field shrinks to 176.
    float right = b.size.width - 6;
    if (cancelButton_) {
        cancelButton_->setFrame(CGRectMake(right - 60, 7, 60, 30));
        right -= 66;
    }
    searchButton_->setFrame(CGRectMake(right - 60, 7, 60, 30));
    right -= 66;
    // On a bar narrower than 78 points (144 with the cancel button) the remainder is negative, so
    // the width is held at zero.
    field_->setFrame(CGRectMake(6, 8, std::max(0.0f, right - 6), 28));
}

void UISearchBar::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    float rgb[3] = {0.69f, 0.74f, 0.8f};
    // A tint wins over the style. Without one, both black styles give the same dark grey.
    if (tint_) rgb[0] = tint_->red(), rgb[1] = tint_->green(), rgb[2] = tint_->blue();
    else if (barStyle_ != UIBarStyleDefault) rgb[0] = rgb[1] = rgb[2] = 0.1f;
    CGContextSetRGBFillColor(c, rgb[0], rgb[1], rgb[2], 1);
    CGContextFillRect(c, bounds());
    // A one point line along the bottom edge, at 70% of the bar's brightness: red 0.69 becomes
    // about 0.48.
    CGContextSetRGBFillColor(c, rgb[0] * 0.7f, rgb[1] * 0.7f, rgb[2] * 0.7f, 1);
    CGContextFillRect(c, CGRectMake(0, bounds().size.height - 1, bounds().size.width, 1));
}
