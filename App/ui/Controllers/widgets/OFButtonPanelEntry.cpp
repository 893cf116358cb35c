#include "OFButtonPanelEntry.h"

#include "UIKit/UIControl.h"
#include "UIKit/UIImageView.h"

NS_IMPLEMENT_CLASS(OFButtonPanelEntry, UIView)

OFButtonPanelEntry* OFButtonPanelEntry::entryWithButton(UIView* button) {
    if (!button) return nullptr;
    if (auto* control = NSCast<UIControl>(button)) control->setEnabled(true);
    button->setHidden(false);
    const CGRect f = button->frame();
    auto* entry = NSMakeAutoreleased<OFButtonPanelEntry>([&](OFButtonPanelEntry* e) { return e->initWithFrame(f); });
    entry->setOpaque(false);
    entry->button_ = button;
    button->setFrame(CGRectMake(0, 0, f.size.width, f.size.height));
    entry->addSubview(button);
    return entry;
}

void OFButtonPanelEntry::replaceDecoration(UIImage* image) {
    if (decoration_) {
        decoration_->removeFromSuperview();
        decoration_ = nullptr;
    }
    if (!image || !button_) return;
    auto* view = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(button_->frame()); });
    view->setImage(image);
    view->setContentMode(UIViewContentModeCenter);
    view->setOpaque(false);
    decoration_ = view;
    addSubview(view);
    bringSubviewToFront(view);
}
