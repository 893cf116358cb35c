/*
 * Keeps what one bar button shows, together with its target and action, and tells the bar when the
 * shown part changes. The initialisers only store values, while the setters for visible properties
 * store and then call changed(), which passes the news to the bar if there is one. In the other
 * direction, sendAction() performs the stored action on the target. System items are turned into
 * either a word or a picture name by two switches that share no item.
 */
#include "UIKit/UIBarButtonItem.h"

#include "UIKit/UIImage.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(UIBarButtonItem, NSObject)

bool UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem item, NSObject* target, SEL action) {
    systemItem_ = item;
    // Picture and space items get an empty title here; their picture name is looked up separately
    // from systemItem_.
    title_ = systemItemTitle(item);
    style_ = item == UIBarButtonSystemItemDone ? UIBarButtonItemStyleDone : UIBarButtonItemStyleBordered;
    target_ = target;
    action_ = action;
    return true;
}

bool UIBarButtonItem::initWithTitle(const std::string& title, UIBarButtonItemStyle style, NSObject* target, SEL action) {
    title_ = title;
    style_ = style;
    target_ = target;
    action_ = action;
    return true;
}

bool UIBarButtonItem::initWithImage(UIImage* image, UIBarButtonItemStyle style, NSObject* target, SEL action) {
    image_ = image;
    style_ = style;
    target_ = target;
    action_ = action;
    return true;
}

bool UIBarButtonItem::initWithCustomView(UIView* view) {
    // Target and action keep their null defaults, so sendAction() does nothing for such an item
    // until both are set.
    customView_ = view;
    return true;
}

UIBarButtonItem* UIBarButtonItem::systemItem(UIBarButtonSystemItem item, NSObject* target, SEL action) {
    return NSMakeAutoreleased<UIBarButtonItem>(
        [&](UIBarButtonItem* i) { return i->initWithBarButtonSystemItem(item, target, action); });
}

UIBarButtonItem* UIBarButtonItem::titled(const std::string& title, UIBarButtonItemStyle style, NSObject* target,
                                         SEL action) {
    return NSMakeAutoreleased<UIBarButtonItem>(
        [&](UIBarButtonItem* i) { return i->initWithTitle(title, style, target, action); });
}

std::string UIBarButtonItem::systemItemTitle(int item) {
    switch (item) {
    case UIBarButtonSystemItemDone: return "Done";
    case UIBarButtonSystemItemCancel: return "Cancel";
    case UIBarButtonSystemItemEdit: return "Edit";
    case UIBarButtonSystemItemSave: return "Save";
    case UIBarButtonSystemItemUndo: return "Undo";
    case UIBarButtonSystemItemRedo: return "Redo";
    default: return "";
    }
}

// The two space items fall to the default here and in systemItemTitle(), so "" from both means
// there is nothing to draw.
std::string UIBarButtonItem::systemItemImageName(int item) {
    switch (item) {
    case UIBarButtonSystemItemAdd: return "UIBarAdd.png";
    case UIBarButtonSystemItemCompose: return "UIBarCompose.png";
    case UIBarButtonSystemItemReply: return "UIBarReply.png";
    case UIBarButtonSystemItemAction: return "UIBarAction.png";
    case UIBarButtonSystemItemOrganize: return "UIBarOrganize.png";
    case UIBarButtonSystemItemBookmarks: return "UIBarBookmarks.png";
    case UIBarButtonSystemItemSearch: return "UIBarSearch.png";
    case UIBarButtonSystemItemRefresh: return "UIBarRefresh.png";
    case UIBarButtonSystemItemStop: return "UIBarStop.png";
    case UIBarButtonSystemItemCamera: return "UIBarCamera.png";
    case UIBarButtonSystemItemTrash: return "UIBarTrash.png";
    case UIBarButtonSystemItemPlay: return "UIBarPlay.png";
    case UIBarButtonSystemItemPause: return "UIBarPause.png";
    case UIBarButtonSystemItemRewind: return "UIBarRewind.png";
    case UIBarButtonSystemItemFastForward: return "UIBarFastForward.png";
    case UIBarButtonSystemItemPageCurl: return "UIBarPageCurl.png";
    default: return "";
    }
}

void UIBarButtonItem::changed() {
    // The bar is handed its own top item, not this button, so the call does not say which button
    // changed.
    if (bar_) bar_->itemDidChange(bar_->topItem());
}

void UIBarButtonItem::setTitle(const std::string& title) {
    // An equal title stops here and spares the bar an update; setImage(), setCustomView() and
    // setWidth() notify even when the value is the same.
    if (title == title_) return;
    title_ = title;
    changed();
}

void UIBarButtonItem::setImage(UIImage* image) {
    image_ = image;
    changed();
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) {
    if (style == style_) return;
    style_ = style;
    changed();
}

void UIBarButtonItem::setCustomView(UIView* view) {
    customView_ = view;
    changed();
}

void UIBarButtonItem::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed();
}

void UIBarButtonItem::setWidth(float width) {
    width_ = width;
    changed();
}

void UIBarButtonItem::sendAction() {
    if (!enabled_ || !target_ || !action_) return;
    // The action may drop the last other reference to the item or its target, for instance by
    // replacing the bar's buttons, so both are held until the call returns.
    Ref<UIBarButtonItem> keep(this);
    Ref<NSObject> target(target_);
    target->performSelector(action_, NSArg(static_cast<NSObject*>(this)));
}
