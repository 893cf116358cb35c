/*
 * Wraps a button in a view that takes over the button's place, so that a decoration can lie over
 * it as a sibling. The factory resets the button to enabled, visible and undimmed; the panel then
 * dims the content and sets a decoration when it disables the button.
 */
#include "OFButtonPanelEntry.h"

#include "UIKit/UIButton.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFButtonPanelEntry, UIView)

OFButtonPanelEntry* OFButtonPanelEntry::entryWithButton(UIView* button) {
    if (!button) return nullptr;
    if (auto* control = NSCast<UIControl>(button)) control->setEnabled(true);
    button->setHidden(false);
    // Taken before the button is moved to the origin, since the entry needs the button's original
    // frame.
    const CGRect f = button->frame();
    auto* entry = NSMakeAutoreleased<OFButtonPanelEntry>([&](OFButtonPanelEntry* e) { return e->initWithFrame(f); });
    entry->setOpaque(false);
    entry->button_ = button;
    button->setFrame(CGRectMake(0, 0, f.size.width, f.size.height));
    entry->addSubview(button);
    // An enabled slot's button shows its content at full strength, whatever
    // an earlier disabled slot left on it.
    entry->setContentDimmed(false);
    return entry;
}

// Changes only the alpha of the button's direct subviews. For a view that is not a UIButton no
// subview is exempt.
void OFButtonPanelEntry::setContentDimmed(bool dimmed) {
    if (!button_) return;
    auto* asButton = NSCast<UIButton>(button_.get());
    for (UIView* part : button_->subviews()) {
        // The button's own title and image follow its state by themselves.
        if (asButton && (part == asButton->titleLabel() || part == asButton->imageView())) continue;
        part->setAlpha(dimmed ? kDimmedContentAlpha : 1.0f);
    }
}

// The old decoration goes first, so there is at most one at a time.
void OFButtonPanelEntry::replaceDecoration(UIImage* image) {
    if (decoration_) {
        decoration_->removeFromSuperview();
        decoration_ = nullptr;
    }
    if (!image || !button_) return;
    // The button's frame is already in the entry's coordinates, so the decoration covers it
    // exactly.
    auto* view = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(button_->frame()); });
    view->setImage(image);
    view->setContentMode(UIViewContentModeCenter);
    view->setOpaque(false);
    decoration_ = view;
    addSubview(view);
    bringSubviewToFront(view);
}
