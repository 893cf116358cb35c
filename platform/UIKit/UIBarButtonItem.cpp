#include "UIKit/UIBarButtonItem.h"

#include "UIKit/UIImage.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(UIBarButtonItem, NSObject,
    cls.method("setCustomView:", &UIBarButtonItem::setCustomView);
)

bool UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem item, NSObject* target, SEL action) {
    systemItem_ = item;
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
    if (bar_) bar_->itemDidChange(bar_->topItem());
}

void UIBarButtonItem::setTitle(const std::string& title) {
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
    Ref<UIBarButtonItem> keep(this);
    Ref<NSObject> target(target_);
    target->performSelector(action_, NSArg(static_cast<NSObject*>(this)));
}

bool UIBarButtonItem::initWithCoder(NSCoder* coder) {
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return initWithTitle(coder ? coder->decodeStringForKey("title") : std::string(), UIBarButtonItemStylePlain,
                                 nullptr, nullptr);
    const UIBarButtonItemStyle style = static_cast<UIBarButtonItemStyle>(c->enumeration(
        "style", {{"plain", UIBarButtonItemStylePlain}, {"bordered", UIBarButtonItemStyleBordered},
                  {"done", UIBarButtonItemStyleDone}},
        UIBarButtonItemStyleBordered));
    if (c->containsValueForKey("systemItem")) {
        const auto item = static_cast<UIBarButtonSystemItem>(c->enumeration(
            "systemItem", {{"done", UIBarButtonSystemItemDone}, {"cancel", UIBarButtonSystemItemCancel},
                           {"edit", UIBarButtonSystemItemEdit}, {"save", UIBarButtonSystemItemSave},
                           {"add", UIBarButtonSystemItemAdd}},
            UIBarButtonSystemItemDone));
        if (!initWithBarButtonSystemItem(item, nullptr, nullptr)) return false;
    } else if (UIImage* image = c->image("image")) {
        if (!initWithImage(image, style, nullptr, nullptr)) return false;
    } else if (!initWithTitle(c->string("title"), style, nullptr, nullptr)) {
        return false;
    }
    if (c->containsValueForKey("title")) setTitle(c->string("title"));
    setTag(c->integer("tag", 0));
    setEnabled(c->flag("enabled", true));
    if (c->containsValueForKey("width")) setWidth(c->number("width"));
    return true;
}

void UIBarButtonItem::encodeWithCoder(NSCoder* coder) const {
    coder->encodeString(title(), "title");
    coder->encodeInt(static_cast<int>(style()), "style");
    coder->encodeInt(tag(), "tag");
}
