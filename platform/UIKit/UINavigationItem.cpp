/*
 * Keeps the titles, views and buttons a navigation bar shows for one screen. Each setter here
 * stores its value first and then calls changed(), so a bar that reads the item back during the
 * callback sees the new state. The animated flags are ignored.
 */
#include "UIKit/UINavigationItem.h"

#include "UIKit/UINavigationBar.h"
#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(UINavigationItem, NSObject)

bool UINavigationItem::initWithTitle(const std::string& title) {
    title_ = title;
    return true;
}

UINavigationItem* UINavigationItem::itemWithTitle(const std::string& title) {
    return NSMakeAutoreleased<UINavigationItem>([&](UINavigationItem* i) { return i->initWithTitle(title); });
}

UINavigationItem::~UINavigationItem() = default;

void UINavigationItem::changed() {
    // With no bar attached a change is only stored.
    if (bar_) bar_->itemDidChange(this);
}

void UINavigationItem::setTitle(const std::string& title) {
    // An equal title returns early, sparing the bar a needless callback.
    if (title == title_) return;
    title_ = title;
    changed();
}

void UINavigationItem::setTitleView(UIView* view) {
    titleView_ = view;
    changed();
}

void UINavigationItem::setLeftBarButtonItem(UIBarButtonItem* item, bool) {
    left_ = item;
    changed();
}

void UINavigationItem::setRightBarButtonItem(UIBarButtonItem* item, bool) {
    right_ = item;
    changed();
}

void UINavigationItem::setBackBarButtonItem(UIBarButtonItem* item) {
    back_ = item;
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool) {
    if (hides == hidesBack_) return;
    hidesBack_ = hides;
    changed();
}
