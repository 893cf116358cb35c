#pragma once
// A button of a navigation bar: a system item (drawn with the bundle's art
// or titled), a title, an image or a custom view, with a target and action
// (sent with the item as sender when the bar's button for it is tapped).
// The target is not retained.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class UIImage;
class UINavigationBar;
class UIView;

enum UIBarButtonItemStyle { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleBordered = 1, UIBarButtonItemStyleDone = 2 };

enum UIBarButtonSystemItem {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonSystemItemEdit = 2,
    UIBarButtonSystemItemSave = 3,
    UIBarButtonSystemItemAdd = 4,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
    UIBarButtonSystemItemCompose = 7,
    UIBarButtonSystemItemReply = 8,
    UIBarButtonSystemItemAction = 9,
    UIBarButtonSystemItemOrganize = 10,
    UIBarButtonSystemItemBookmarks = 11,
    UIBarButtonSystemItemSearch = 12,
    UIBarButtonSystemItemRefresh = 13,
    UIBarButtonSystemItemStop = 14,
    UIBarButtonSystemItemCamera = 15,
    UIBarButtonSystemItemTrash = 16,
    UIBarButtonSystemItemPlay = 17,
    UIBarButtonSystemItemPause = 18,
    UIBarButtonSystemItemRewind = 19,
    UIBarButtonSystemItemFastForward = 20,
    UIBarButtonSystemItemUndo = 21,
    UIBarButtonSystemItemRedo = 22,
    UIBarButtonSystemItemPageCurl = 23,
};

class UIBarButtonItem : public NSObject {
    NS_CLASS(UIBarButtonItem, NSObject)

    bool initWithBarButtonSystemItem(UIBarButtonSystemItem item, NSObject* target, SEL action);
    bool initWithTitle(const std::string& title, UIBarButtonItemStyle style, NSObject* target, SEL action);
    bool initWithImage(UIImage* image, UIBarButtonItemStyle style, NSObject* target, SEL action);
    bool initWithCustomView(UIView* view);
    // Autoreleased forms.
    static UIBarButtonItem* systemItem(UIBarButtonSystemItem item, NSObject* target, SEL action);
    static UIBarButtonItem* titled(const std::string& title, UIBarButtonItemStyle style, NSObject* target, SEL action);

    // -1 when not a system item.
    int systemItem() const { return systemItem_; }
    // The words of the titled system items (Done, Cancel, Edit, Save, Undo,
    // Redo); "" for those drawn as a picture.
    static std::string systemItemTitle(int systemItem);
    // The bundle image of a system item drawn as a picture ("" when titled).
    static std::string systemItemImageName(int systemItem);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    UIImage* image() const { return image_.get(); }
    void setImage(UIImage* image);
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style);
    UIView* customView() const { return customView_.get(); }
    void setCustomView(UIView* view);
    NSObject* target() const { return target_; }
    void setTarget(NSObject* target) { target_ = target; }
    SEL action() const { return action_; }
    void setAction(SEL action) { action_ = action; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // 0: as wide as its content.
    float width() const { return width_; }
    void setWidth(float width);

    // Sends the action to the target with the item as sender (nothing when
    // disabled or without both).
    void sendAction();

    // The bar showing the item (not retained; the bar sets and clears it),
    // told of every change it shows.
    UINavigationBar* navigationBar() const { return bar_; }
    void setNavigationBar(UINavigationBar* bar) { bar_ = bar; }

private:
    void changed();

    int systemItem_ = -1;
    std::string title_;
    Ref<UIImage> image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    Ref<UIView> customView_;
    NSObject* target_ = nullptr;
    SEL action_ = nullptr;
    bool enabled_ = true;
    int tag_ = 0;
    float width_ = 0;
    UINavigationBar* bar_ = nullptr;
};
