/*
 * Builds one table row and turns touches on it into calls on its table. Creation makes a content
 * view holding an image view and two labels; setters then add or remove the accessory, editing
 * control, delete button and backgrounds around it. Most setters change state and ask for layout,
 * and layoutSubviews works out every frame from which of those pieces are present. Pressed and
 * selected looks both go through applyHighlight, which reads the two flags together. The cell
 * decides nothing about a tap, swipe or button press: it reports itself to table_, and does
 * nothing more when it has no table.
 */
#include "UIKit/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

// The buttons below name their actions as strings through sel, so each name passed to addTarget
// has to be registered here under the same spelling.
NS_IMPLEMENT_CLASS(UITableViewCell, UIView,
    cls.method("editingControlTapped", &UITableViewCell::editingControlTapped);
    cls.method("deleteButtonTapped", &UITableViewCell::deleteButtonTapped);
    cls.method("detailButtonTapped", &UITableViewCell::detailButtonTapped);
)

namespace {
// The margin at both ends of the content, the gap after an image, and the space to the right of an
// accessory.
constexpr float kPad = 10;
constexpr float kAccessoryWidth = 20;
constexpr float kDeleteWidth = 64;

// The label is transparent, so the row's background or highlight shows through, and takes no
// touches, so a finger on the text reaches what lies behind it. The result is autoreleased: the
// caller must hold it in a Ref.
UILabel* makeLabel(float size, bool bold, UIColor* colour) {
    UILabel* l = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
    l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    l->setTextColor(colour);
    l->setHighlightedTextColor(UIColor::whiteColor());
    l->setBackgroundColor(UIColor::clearColor());
    l->setOpaque(false);
    l->setUserInteractionEnabled(false);
    return l;
}

// A view that draws the disclosure chevron (the bundle's art when present).
class UITableViewCellChevron : public UIView {
    NS_CLASS(UITableViewCellChevron, UIView)
    bool highlighted = false;
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        if (!c) return;
        // The art is looked up on each draw for the current state, and drawn centred at its own
        // size. Without it the strokes below stand in.
        if (UIImage* art = UIImage::imageNamed(highlighted ? "UIDisclosureSelected.png" : "UIDisclosure.png")) {
            art->drawInRect(UIView::contentRect(UIViewContentModeCenter, bounds(), art->size()));
            return;
        }
        const CGRect b = bounds();
        const float cx = b.size.width / 2, cy = b.size.height / 2;
        CGContextSetLineWidth(c, 3);
        if (highlighted) CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
        else CGContextSetRGBStrokeColor(c, 0.5f, 0.5f, 0.5f, 1);
        CGContextBeginPath(c);
        // Three points around the centre make the arrow. In the 20 by 20 view that
        // makeAccessoryView creates, the centre is (10, 10) and the line runs (7, 4), (13, 10),
        // (7, 16).
        CGContextMoveToPoint(c, cx - 3, cy - 6);
        CGContextAddLineToPoint(c, cx + 3, cy);
        CGContextAddLineToPoint(c, cx - 3, cy + 6);
        CGContextStrokePath(c);
    }
};
}  // namespace

NS_IMPLEMENT_CLASS(UITableViewCellChevron, UIView)

bool UITableViewCell::initWithFrame(CGRect frame, const std::string& reuseIdentifier) {
    // A frame without height is replaced in both dimensions, so a width given with a zero height
    // is lost too; the origin is kept.
    if (frame.size.height <= 0) frame.size = CGSizeMake(320, kDefaultHeight);
    if (!UIView::initWithFrame(frame)) return false;
    reuseIdentifier_ = reuseIdentifier;
    setBackgroundColor(UIColor::whiteColor());
    contentView_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(bounds()); });
    contentView_->setOpaque(false);
    addSubview(contentView_.get());
    // Fonts and the detail colour are chosen from style_ here, once, so the style has to be in
    // place before this runs.
    textLabel_ = makeLabel(style_ == UITableViewCellStyleDefault ? 20 : 17, true, UIColor::blackColor());
    detailTextLabel_ = makeLabel(style_ == UITableViewCellStyleSubtitle ? 14 : 17, false,
                                 style_ == UITableViewCellStyleValue1 ? UIColor::colorWithRed(0.22f, 0.33f, 0.53f, 1)
                                                                     : UIColor::grayColor());
    imageView_ = NSMakeAutoreleased<UIImageView>([](UIImageView* v) { return v->initWithFrame(CGRectZero); });
    imageView_->setOpaque(false);
    contentView_->addSubview(imageView_.get());
    contentView_->addSubview(textLabel_.get());
    contentView_->addSubview(detailTextLabel_.get());
    return true;
}

bool UITableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    // Must come before initWithFrame, which reads style_ to pick the label fonts and colours.
    style_ = style;
    return initWithFrame(CGRectMake(0, 0, 320, kDefaultHeight), reuseIdentifier);
}

// A button can outlive the cell if something else still holds it, so each one is told to forget
// this cell as its target. The chevron is no button and registered nothing, so the cast skips it.
UITableViewCell::~UITableViewCell() {
    if (editingControl_) editingControl_->removeTarget(this, nullptr, UIControlEventAllEvents);
    if (deleteButton_) deleteButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
    if (auto* b = NSCast<UIButton>(typeAccessoryView_.get())) b->removeTarget(this, nullptr, UIControlEventAllEvents);
}

// Clears what belonged to the old row's interaction: the delete button, press, selection and
// swipe. The flags are set directly so that one applyHighlight covers them and no fade starts.
// Text, image, accessory and editing state stay as they were, so whoever fills the cell for a new
// row must set those that differ.
void UITableViewCell::prepareForReuse() {
    setShowingDeleteConfirmation(false);
    highlighted_ = false;
    selected_ = false;
    swiped_ = false;
    applyHighlight();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    makeAccessoryView();
}

// Replaces the view that stands for accessoryType_; types without a case below leave none. The old
// button loses its target before it is let go, since it may live on elsewhere.
void UITableViewCell::makeAccessoryView() {
    if (typeAccessoryView_) {
        if (auto* b = NSCast<UIButton>(typeAccessoryView_.get())) b->removeTarget(this, nullptr, UIControlEventAllEvents);
        typeAccessoryView_->removeFromSuperview();
        typeAccessoryView_ = nullptr;
    }
    switch (accessoryType_) {
    case UITableViewCellAccessoryDisclosureIndicator:
        typeAccessoryView_ = NSMakeAutoreleased<UITableViewCellChevron>(
            [](UITableViewCellChevron* v) { return v->initWithFrame(CGRectMake(0, 0, kAccessoryWidth, 20)); });
        typeAccessoryView_->setOpaque(false);
        typeAccessoryView_->setUserInteractionEnabled(false);
        break;
    case UITableViewCellAccessoryDetailDisclosureButton: {
        UIButton* b = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
        b->addTarget(this, sel("detailButtonTapped"), UIControlEventTouchUpInside);
        typeAccessoryView_ = b;
        break;
    }
    default: break;
    }
    // A custom accessoryView_ wins over the type's view. The type's view is still built and kept,
    // so setAccessoryView(nullptr) can put it back.
    if (typeAccessoryView_ && !accessoryView_) addSubview(typeAccessoryView_.get());
    setNeedsLayout();
    setNeedsDisplay();
}

void UITableViewCell::setAccessoryView(UIView* view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (typeAccessoryView_) typeAccessoryView_->removeFromSuperview();
    if (view) addSubview(view);
    else if (typeAccessoryView_) addSubview(typeAccessoryView_.get());
    setNeedsLayout();
}

void UITableViewCell::setBackgroundView(UIView* view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    // Index 0 keeps it beneath everything else, including the selected background, which goes in
    // directly below the content view.
    if (view) insertSubviewAtIndex(view, 0);
    setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(UIView* view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    // If the row is pressed or selected now, this swaps the new view in at once; otherwise the
    // view waits outside the hierarchy.
    applyHighlight();
}

void UITableViewCell::setSelected(bool selected, bool animated) {
    if (selected == selected_) return;
    selected_ = selected;
    // Fades only when nothing else needs the highlight: a finger still on the row keeps the
    // background up. A background that is not in this cell, as with selection style None, has
    // nothing to fade.
    if (!selected && animated && !highlighted_) {
        // Fades out rather than snapping.
        UIView* shown = selectedBackgroundView_ ? selectedBackgroundView_.get() : defaultSelectedBackground_.get();
        if (shown && shown->superview() == this) {
            UIView::beginAnimations("UITableViewCellDeselect", nullptr);
            UIView::setAnimationDuration(0.3);
            shown->setAlpha(0);
            UIView::commitAnimations();
        }
    }
    // Must follow the commit: applyHighlight leaves a background in place when its layer has a
    // running animation, and would otherwise remove it before the fade is seen.
    applyHighlight();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    applyHighlight();
}

// Brings labels, image, chevron and background into line with the two flags; either one turns the
// look on, and selection style None keeps it off. It can be called again at any time, as it works
// from the current state rather than from a change.
void UITableViewCell::applyHighlight() {
    const bool on = (highlighted_ || selected_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    for (UILabel* l : {textLabel_.get(), detailTextLabel_.get()})
        if (l) l->setHighlighted(on);
    if (imageView_) imageView_->setHighlighted(on);
    if (auto* chevron = dynamic_cast<UITableViewCellChevron*>(typeAccessoryView_.get())) {
        chevron->highlighted = on;
        chevron->setNeedsDisplay();
    }
    UIView* bg = selectedBackgroundView_.get();
    if (!bg && on) {
        if (!defaultSelectedBackground_) {
            defaultSelectedBackground_ = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectZero); });
        }
        // The colour is set on every pass, not just at creation, so the shared default view
        // follows a later change of selection style.
        if (selectionStyle_ == UITableViewCellSelectionStyleGray)
            defaultSelectedBackground_->setBackgroundColor(UIColor::colorWithWhite(0.6f, 1));
        else
            defaultSelectedBackground_->setBackgroundColor(UIColor::colorWithRed(0.02f, 0.45f, 0.92f, 1));
        bg = defaultSelectedBackground_.get();
    }
    // At most one of the two views is wanted: the custom one if set, else the default. The other
    // is taken out, so setting a custom background on a selected row does not leave both in place.
    for (UIView* v : {selectedBackgroundView_.get(), defaultSelectedBackground_.get()}) {
        if (!v) continue;
        if (on && v == (selectedBackgroundView_ ? selectedBackgroundView_.get() : defaultSelectedBackground_.get())) {
            // A deselect fade may have left the alpha at 0 or still be running; both are undone
            // before the view is shown again.
            v->layer()->removeAllAnimations();
            v->setAlpha(1);
            v->setFrame(bounds());
            if (v->superview() != this) insertSubviewBelowSubview(v, contentView_.get());
        } else if (v->superview() == this && !(v->layer()->animationKeys().size() > 0)) {
            // Reached only for a view that is in this cell and not animating. One that is fading
            // stays, at alpha 0 in the end, until a later call removes or reuses it.
            v->removeFromSuperview();
        }
    }
    (void)bg;
}

void UITableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    if (!editing) setShowingDeleteConfirmation(false);
    if (editing && editingStyle_ != UITableViewCellEditingStyleNone) {
        // The control is made once and then only added and removed as editing goes on and off. Its
        // art and title depend on the style at this moment, which is why setEditingStyle throws it
        // away.
        if (!editingControl_) {
            UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
            const char* art = editingStyle_ == UITableViewCellEditingStyleInsert ? "UIInsertControl.png" : "UIDeleteControl.png";
            if (UIImage* image = UIImage::imageNamed(art)) b->setImage(image, UIControlStateNormal);
            else {
                b->setTitle(editingStyle_ == UITableViewCellEditingStyleInsert ? "+" : "-", UIControlStateNormal);
                b->setBackgroundColor(editingStyle_ == UITableViewCellEditingStyleInsert
                                          ? UIColor::colorWithRed(0.2f, 0.7f, 0.2f, 1)
                                          : UIColor::colorWithRed(0.85f, 0.1f, 0.1f, 1));
            }
            b->addTarget(this, sel("editingControlTapped"), UIControlEventTouchUpInside);
            editingControl_ = b;
        }
        addSubview(editingControl_.get());
    } else if (editingControl_) {
        editingControl_->removeFromSuperview();
    }
    setNeedsLayout();
    // Lays out before returning, so the indent and the hidden accessory are already in effect for
    // the caller.
    layoutIfNeeded();
}

void UITableViewCell::setEditingStyle(UITableViewCellEditingStyle style) {
    if (style == editingStyle_) return;
    editingStyle_ = style;
    if (editingControl_) {
        editingControl_->removeTarget(this, nullptr, UIControlEventAllEvents);
        editingControl_->removeFromSuperview();
        editingControl_ = nullptr;
    }
    if (editing_) {
        // setEditing returns early when the flag does not change, so it is cleared first to make
        // the call build the control for the new style, or leave none for style None.
        editing_ = false;
        setEditing(true, false);
    }
}

void UITableViewCell::setShowingDeleteConfirmation(bool showing, const std::string& title) {
    // The button's existence is the state; there is no separate flag. Asking again while it shows
    // changes nothing, not even the title.
    if (showing == (deleteButton_ != nullptr)) return;
    if (!showing) {
        deleteButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
        deleteButton_->removeFromSuperview();
        deleteButton_ = nullptr;
    } else {
        UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setTitle(title, UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        if (UIImage* art = UIImage::imageNamed("UIDeleteButton.png"))
            b->setBackgroundImage(art->stretchableImageWithLeftCapWidth(8, 0), UIControlStateNormal);
        else
            b->setBackgroundColor(UIColor::colorWithRed(0.8f, 0.1f, 0.1f, 1));
        b->addTarget(this, sel("deleteButtonTapped"), UIControlEventTouchUpInside);
        deleteButton_ = b;
        addSubview(b);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void UITableViewCell::setSeparator(bool line, UIColor* colour) {
    // Colours are compared as objects, not by value, so an equal colour in another object still
    // causes a redraw.
    if (line == separator_ && colour == separatorColour_.get()) return;
    separator_ = line;
    separatorColour_ = colour;
    setNeedsDisplay();
}

void UITableViewCell::layoutSubviews() {
    const CGRect b = bounds();
    const float h = b.size.height;
    if (backgroundView_) backgroundView_->setFrame(b);
    for (UIView* v : {selectedBackgroundView_.get(), defaultSelectedBackground_.get()})
        if (v && v->superview() == this) v->setFrame(b);
    // left and right close in on the space for the content view as each piece at the sides takes
    // its part.
    float left = 0, right = b.size.width;
    if (editingControl_ && editingControl_->superview() == this) {
        editingControl_->setFrame(CGRectMake(6, (h - 22) / 2, 22, 22));
        left = kEditingIndent;
    }
    // With a width of 320 the button starts at 248 and ends at 312, and the content stops at 240,
    // leaving 8 on either side of the button.
    if (deleteButton_) {
        deleteButton_->setFrame(CGRectMake(b.size.width - kDeleteWidth - 8, (h - 30) / 2, kDeleteWidth, 30));
        right = b.size.width - kDeleteWidth - 16;
    }
    UIView* accessory = accessoryView_ ? accessoryView_.get() : typeAccessoryView_.get();
    // The accessory gives way to the delete button and to editing. Otherwise, 320 wide with a 20
    // wide chevron, it sits at 290, and the content ends there too.
    if (accessory && !deleteButton_ && !editing_) {
        accessory->setHidden(false);
        const CGRect f = accessory->frame();
        accessory->setFrame(CGRectMake(right - kPad - f.size.width, (h - f.size.height) / 2, f.size.width, f.size.height));
        right = right - kPad - f.size.width;
    } else if (accessory) {
        // Hidden rather than removed, so its frame size is kept for the next layout that shows it.
        accessory->setHidden(true);
    }
    contentView_->setFrame(CGRectMake(left, 0, std::max(0.0f, right - left), h));
    const CGRect c = contentView_->bounds();
    float x = kPad;
    // x is where the text starts. In a content view 290 wide, no image gives x 10 and w 270; an
    // image 30 wide gives x 50 and w 230.
    if (imageView_->image()) {
        const CGSize s = imageView_->image()->size();
        imageView_->setFrame(CGRectMake(kPad, (h - s.height) / 2, s.width, s.height));
        x = kPad + s.width + kPad;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    const float w = std::max(0.0f, c.size.width - x - kPad);
    const bool hasDetail = !detailTextLabel_->text().empty();
    switch (style_) {
    case UITableViewCellStyleSubtitle:
        // A title without detail gets the full height. With detail and h 40, the title has y 2 and
        // height 22, the detail y 22 and height 16.
        textLabel_->setFrame(CGRectMake(x, hasDetail ? 2 : 0, w, hasDetail ? h * 0.55f : h));
        detailTextLabel_->setFrame(CGRectMake(x, h * 0.55f, w, h * 0.4f));
        break;
    case UITableViewCellStyleValue1: {
        // The detail is measured first and set against the right edge; the title gets what remains
        // less a gap. With x 10, w 270 and a detail 60 wide, the detail starts at 220 and the
        // title is 200 wide.
        const CGSize d = detailTextLabel_->sizeThatFits(CGSizeMake(w, h));
        detailTextLabel_->setFrame(CGRectMake(x + w - d.width, 0, d.width, h));
        textLabel_->setFrame(CGRectMake(x, 0, std::max(0.0f, w - d.width - kPad), h));
        break;
    }
    case UITableViewCellStyleValue2:
        // Fixed columns: the title takes 70, right-aligned, then a gap of 6. With x 10 and w 270
        // the detail starts at 86 and is 194 wide.
        textLabel_->setFrame(CGRectMake(x, 0, 70, h));
        textLabel_->setTextAlignment(UITextAlignmentRight);
        detailTextLabel_->setFrame(CGRectMake(x + 76, 0, std::max(0.0f, w - 76), h));
        break;
    default:
        textLabel_->setFrame(CGRectMake(x, 0, w, h));
        detailTextLabel_->setFrame(CGRectZero);
        break;
    }
}

void UITableViewCell::drawRect(CGRect) {
    if (!separator_) return;
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    if (separatorColour_)
        CGContextSetRGBFillColor(c, separatorColour_->red(), separatorColour_->green(), separatorColour_->blue(),
                                 separatorColour_->alpha());
    else
        CGContextSetRGBFillColor(c, 0.88f, 0.88f, 0.88f, 1);
    // The line is drawn in the cell itself, in its last point of height, beneath all subviews. It
    // shows through because the content view is not opaque; a background view filling the bounds
    // covers it.
    CGContextFillRect(c, CGRectMake(0, b.size.height - 1, b.size.width, 1));
}

// --- touches: the table decides what they mean ----------------------------------------

void UITableViewCell::touchesBegan(UITouchSet* touches, UIEvent*) {
    UITouch* t = touches ? touches->anyObject() : nullptr;
    swiped_ = false;
    if (t) touchStart_ = t->locationInView(this);
    if (table_) table_->cellTouchBegan(this);
}

void UITableViewCell::touchesMoved(UITouchSet* touches, UIEvent*) {
    UITouch* t = touches ? touches->anyObject() : nullptr;
    if (!t || swiped_) return;
    const CGPoint p = t->locationInView(this);
    // Measured from where the finger went down, not from the last move, and in either direction.
    // The drift up or down must stay under half the swipe distance, so a slanted drag does not
    // count.
    if (std::fabs(p.x - touchStart_.x) >= kSwipeDistance && std::fabs(p.y - touchStart_.y) < kSwipeDistance / 2) {
        // Set before the table is told, so later moves of the same finger report no second swipe
        // and its lift is not taken for a tap.
        swiped_ = true;
        // The table may drop its hold on this cell while handling the call; the extra reference
        // keeps the object alive until the method returns. The handlers below do the same.
        Ref<UITableViewCell> keep(this);
        if (table_) table_->cellSwiped(this);
    }
}

void UITableViewCell::touchesEnded(UITouchSet*, UIEvent*) {
    Ref<UITableViewCell> keep(this);
    if (swiped_) {
        swiped_ = false;
        return;
    }
    if (table_) table_->cellTapped(this);
}

void UITableViewCell::touchesCancelled(UITouchSet*, UIEvent*) {
    swiped_ = false;
    if (table_) table_->cellTouchCancelled(this);
}

void UITableViewCell::editingControlTapped() {
    Ref<UITableViewCell> keep(this);
    if (table_) table_->cellEditingControlTapped(this);
}

void UITableViewCell::deleteButtonTapped() {
    Ref<UITableViewCell> keep(this);
    if (table_) table_->cellDeleteConfirmed(this);
}

void UITableViewCell::detailButtonTapped() {
    Ref<UITableViewCell> keep(this);
    if (table_) table_->cellAccessoryTapped(this);
}
