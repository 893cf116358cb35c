/*
 * Keeps a list of slot views, each a placeholder or an entry wrapping a button, and arranges them
 * in a grid under an optional header. Methods that change the slots, the header or the frame only
 * update views and ask for layout; layoutSubviews alone computes positions and decides which slots
 * are visible. After each change to the slots the list holds exactly maxButtonCount_ views, so a
 * position below that count always names an existing slot.
 */
#include "OFButtonPanel.h"

#include <cmath>

#include "OFButtonPanelEntry.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImageView.h"

NS_IMPLEMENT_CLASS(OFButtonPanel, UIView)

namespace {
// Halves away from zero.
float nearest(float v) { return std::round(v); }
// Slot counts come from layout and server data: keep them sane.
constexpr int kMaxSlots = 1000;
// Clamps to 0..kMaxSlots: -5 becomes 0 and 5000 becomes 1000. The later cast to size_t and the
// reserve rely on a count that is not negative.
int sane(int count) { return count < 0 ? 0 : (count > kMaxSlots ? kMaxSlots : count); }
}  // namespace

OFButtonPanel* OFButtonPanel::panelWithFrame(CGRect frame, int maxButtonCount, CGSize buttonSize,
                                             CGSize buttonSpacing, UIImage* emptyImage) {
    return NSMakeAutoreleased<OFButtonPanel>([&](OFButtonPanel* p) {
        return p->initWithFrame(frame, maxButtonCount, buttonSize, buttonSpacing, emptyImage);
    });
}

bool OFButtonPanel::initWithFrame(CGRect frame, int maxButtonCount, CGSize buttonSize, CGSize buttonSpacing,
                                  UIImage* emptyImage) {
    if (!UIView::initWithFrame(frame)) return false;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setOpaque(false);
    configureMaxButtonCount(maxButtonCount, buttonSize, buttonSpacing, emptyImage);
    return true;
}

// Starts the panel afresh, dropping any buttons already placed. The sizes and the empty image must
// be stored before removeAllButtons runs, because placeholder() reads them while the new slots are
// made.
void OFButtonPanel::configureMaxButtonCount(int maxButtonCount, CGSize buttonSize, CGSize buttonSpacing,
                                            UIImage* emptyImage) {
    maxButtonCount_ = sane(maxButtonCount);
    buttonSize_ = buttonSize;
    buttonSpacing_ = buttonSpacing;
    emptyButtonSlotImage_ = emptyImage;
    for (auto& slot : buttons_) slot->removeFromSuperview();
    buttons_.clear();
    buttons_.reserve(static_cast<size_t>(maxButtonCount_));
    removeAllButtons();
}

// Makes an autoreleased view of the slot size, which the caller has to keep. Without an empty
// image the slot is a plain view that still takes up its place in the grid.
UIView* OFButtonPanel::placeholder() {
    const CGRect frame = CGRectMake(0, 0, buttonSize_.width, buttonSize_.height);
    if (emptyButtonSlotImage_) {
        auto* v = NSMakeAutoreleased<UIImageView>([&](UIImageView* o) { return o->initWithFrame(frame); });
        v->setImage(emptyButtonSlotImage_.get());
        v->setContentMode(UIViewContentModeCenter);
        v->setOpaque(false);
        return v;
    }
    auto* v = NSMakeAutoreleased<UIView>([&](UIView* o) { return o->initWithFrame(frame); });
    v->setOpaque(false);
    return v;
}

void OFButtonPanel::removeAllButtons() {
    for (auto& slot : buttons_) slot->removeFromSuperview();
    buttons_.clear();
    addPlaceholderButtons();
    setNeedsLayout();
}

void OFButtonPanel::addPlaceholderButtons() {
    while (static_cast<int>(buttons_.size()) < maxButtonCount_) {
        UIView* slot = placeholder();
        buttons_.emplace_back(slot);
        addSubview(slot);
    }
}

// Growing appends placeholders and leaves the existing slots alone; shrinking drops slots from the
// end, filled ones included. Going from 6 to 4 removes positions 5 and 4.
void OFButtonPanel::setMaxButtons(int count) {
    count = sane(count);
    maxButtonCount_ = count;
    if (static_cast<int>(buttons_.size()) < count) {
        addPlaceholderButtons();
    } else {
        while (static_cast<int>(buttons_.size()) > count) {
            buttons_.back()->removeFromSuperview();
            buttons_.pop_back();
        }
    }
    setNeedsLayout();
}

// Swaps the slot at the position for a new entry around the button, so the list keeps its length
// and order. A null button is ignored as well and does not empty the slot.
void OFButtonPanel::setButton(UIView* button, int position) {
    if (!button || position < 0 || position >= static_cast<int>(buttons_.size())) return;
    OFButtonPanelEntry* entry = OFButtonPanelEntry::entryWithButton(button);
    buttons_[static_cast<size_t>(position)]->removeFromSuperview();
    buttons_[static_cast<size_t>(position)] = entry;
    addSubview(entry);
    setNeedsLayout();
}

// Finds the button by identity among the filled slots; placeholders fail the cast and are skipped.
// The button stays in its slot, and placing it again with setButton enables it and undoes the
// dimming.
void OFButtonPanel::disableButton(UIView* button, UIImage* decoration) {
    for (auto& slot : buttons_) {
        auto* entry = NSCast<OFButtonPanelEntry>(slot.get());
        if (!entry || entry->button() != button) continue;
        if (auto* control = NSCast<UIControl>(button)) control->setEnabled(false);
        // Its icon and title dimmed too: it must not look as tappable as the rest.
        entry->setContentDimmed(true);
        entry->replaceDecoration(decoration);
        return;
    }
}

void OFButtonPanel::setHeaderView(UIView* header) {
    if (headerView_ == header) return;
    if (headerView_) headerView_->removeFromSuperview();
    headerView_ = header;
    if (header) addSubview(header);
    setNeedsLayout();
}

// The number of rows and columns depends on the size, so a new frame needs a new layout.
void OFButtonPanel::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    setNeedsLayout();
}

void OFButtonPanel::layoutSubviews() {
    UIView::layoutSubviews();
    if (!headerView_ && buttons_.empty()) return;
    const CGSize size = bounds().size;
    float headerHeight = 0;
    if (headerView_) {
        // The header keeps its own size and is centred at the top: 201 wide in a panel of 320
        // gives 59.5, rounded to x = 60.
        CGRect h = headerView_->frame();
        h.origin = CGPointMake(nearest((size.width - h.size.width) / 2), 0);
        headerView_->setFrame(h);
        headerHeight = h.size.height;
    }
    const float available = size.height - headerHeight;
    const float bw = buttonSize_.width, bh = buttonSize_.height;
    const float gx = buttonSpacing_.width, gy = buttonSpacing_.height;
    // A zero-sized slot would fit without end: lay none out rather than divide by zero.
    int rows = bh + gy > 0 ? static_cast<int>(std::floor((available + gy) / (bh + gy))) : 0;
    // n columns need n widths but only n - 1 gaps, so one gap is added to the room before
    // dividing. With width 320, buttons of 90 and gaps of 10, 330 / 100 gives 3 columns. A fixed
    // number, when not 0, is taken without checking that it fits.
    int columns = fixedNumColumns_ != 0 ? fixedNumColumns_
                                        : (bw + gx > 0 ? static_cast<int>(std::floor((size.width + gx) / (bw + gx))) : 0);
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // Centres the full row of columns, so a last row with fewer buttons still starts at the same
    // left edge. In the example above the row takes 290, which leaves x0 = 15.
    const float x0 = nearest((size.width - (columns * bw + (columns - 1) * gx)) / 2);
    // Centring counts the rows that fit, not the rows that get filled. With 230 available, height
    // 60 and gap 10, 3 rows take 200; half of the remaining 30 plus a header of 40 gives y = 55.
    float y = centeredVertically_ ? nearest((available - (rows * bh + (rows - 1) * gy)) / 2 + headerHeight) : 0;
    size_t next = 0;
    for (int row = 0; row < rows && next < buttons_.size(); ++row) {
        float x = x0;
        // With more than three slots allowed, the first row alone is raised by 15; y itself is
        // unchanged, so later rows keep their places.
        const float rowY = row == 0 && maxButtonCount_ > 3 ? y - 15 : y;
        for (int column = 0; column < columns && next < buttons_.size(); ++column) {
            UIView* slot = buttons_[next++].get();
            CGRect f = slot->frame();
            f.origin = CGPointMake(x, rowY);
            slot->setFrame(f);
            // An earlier, smaller layout may have hidden this slot.
            slot->setHidden(false);
            x += bw + gx;
        }
        y += bh + gy;
    }
    // Slots beyond the rows and columns that fit are hidden rather than removed, so they come back
    // when the panel grows.
    for (; next < buttons_.size(); ++next) buttons_[next]->setHidden(true);
}
