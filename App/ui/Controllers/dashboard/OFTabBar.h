/*
 * Declares a view that holds a row of tab items, keeps track of the selected one and reports to a
 * single delegate. Tabs are added by the name of their controller and not by a ready screen;
 * _loadTabItemViewController is the step that turns such a name into a screen. Tabs can then be
 * picked, disabled or unloaded by pointer, index, tab name or controller name, all working on the
 * same items_ list and selectedTab_. The look settings are plain stored values, so set them before
 * the bar is laid out.
 */
#pragma once
// The dashboard's own tab bar: a row of OFTabBarItem views over a
// background picture. Style 0: small labels; 1: large labels with label
// padding; 2: segments sized by their images, without labels.
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class OFTabBarDelegate;
class OFTabBarItem;
class UIImageView;
class UIViewController;

// The bar keeps its items alive through items_, while the delegate and the selected tab are plain
// pointers whose lifetime others must guarantee.
class OFTabBar : public UIView {
    NS_CLASS(OFTabBar, UIView)

    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;
    // Declared here and defined out of line, so items_ can be torn down where OFTabBarItem is a
    // complete type; this header only forward-declares it.
    ~OFTabBar() override;

    // A tab's badge text by the name of the client's badge method
    // ("myRivorBadge", "nowPlayingBadge"); an unknown name reads "0" (hidden).
    static std::string badgeValueFor(const std::string& selector);

    UIImageView* backgroundImageView() const { return backgroundImageView_.get(); }
    UIImage* backgroundImage() const;
    void setBackgroundImage(UIImage* image);
    // Hands out the bar's own vector and not a copy. Adding a tab can reallocate it, so don't hold
    // an iterator or element reference across such a call.
    const std::vector<Ref<OFTabBarItem>>& items() const { return items_; }
    OFTabBarItem* selectedTab() const { return selectedTab_; }
    OFTabBarDelegate* delegate() const { return delegate_; }
    // The pointer is stored without ownership. A delegate that dies before the bar must set this
    // back to null first, as OFTabBarController does in its destructor.
    void setDelegate(OFTabBarDelegate* d) { delegate_ = d; }

    // Pictures arrive here already loaded, and any of them can be null: OFTabBarController passes
    // null for an empty image name.
    void addViewController(const std::string& controllerName, const std::string& name, UIImage* activeImage,
                           UIImage* inactiveImage, UIImage* disabledImage);
    // The new item must end up last in items_, because OFTabBarController reads items().back()
    // straight after this call to give the tab its badge.
    void addViewController(const std::string& controllerName, const std::string& disabledControllerName,
                           const std::string& name, UIImage* activeImage, UIImage* inactiveImage,
                           UIImage* disabledImage);
    // Takes no controller name, so the caller names no screen for this item.
    void addSegmentNamed(const std::string& name, UIImage* activeImage, UIImage* inactiveImage, UIImage* disabledImage);

    // Selection; the by-name forms select every matching item in turn.
    void showTab(OFTabBarItem* tab, bool showAtRoot = false, bool notifyDelegate = true);
    // With the defaults the delegate is notified and showAtRoot is off; pass notifyDelegate as
    // false to leave the delegate out of a selection made by code.
    void showTabAtIndex(int index, bool showAtRoot = false, bool notifyDelegate = true);
    void showTabNamed(const std::string& name, bool showAtRoot = false, bool notifyDelegate = true);
    void showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot = false,
                                    bool notifyDelegate = true);

    void disableTab(OFTabBarItem* tab, bool notifyDelegate = true);
    void disableTabAtIndex(int index, bool notifyDelegate = true);
    void disableTabNamed(const std::string& name, bool notifyDelegate = true);
    void disableTabViewControllerNamed(const std::string& controllerName, bool notifyDelegate = true);
    void disableInactiveTabs();
    void enableAllTabs();

    void unloadTabBarItem(OFTabBarItem* tab);
    void unloadTabBarItemNamed(const std::string& controllerName);
    // OFTabBarController calls this on a memory warning, so it can run at a moment the user did
    // nothing with the bar.
    void unloadAllInactiveTabs();
    void forceUnloadAllTabs();

    void setBadgeValueForItemNamed(int value, const std::string& name);
    void setOnlineStatus(bool online);
    // OFTabBarController reads this right after each of its show calls and passes the result to
    // its own delegate, so it has to reflect the new selection by the time showTab and its
    // variants return.
    UIViewController* selectedViewController() const;
    int indexOfItem(const OFTabBarItem* item) const;

    void showTabBar();
    void hideTabBar();
    void layoutSubviews() override;
    void updateZOrder();

    // Makes the screen of a tab: the delegate's when it makes them, else the loader's.
    UIViewController* _loadTabItemViewController(const std::string& controllerName, OFTabBarItem* tab);

    // --- look ---------------------------------------------------------------
    int style() const { return style_; }
    // Like the other inline setters below, this only stores the value. It starts no layout or
    // redraw, so a change made after the bar is on screen needs a separate layout pass to have a
    // chance of showing.
    void setStyle(int s) { style_ = s; }
    // The colour and image getters return plain pointers to objects the bar holds. A caller that
    // keeps one beyond the next set call needs its own Ref.
    UIColor* inactiveTextColor() const { return inactiveTextColor_.get(); }
    void setInactiveTextColor(UIColor* c) { inactiveTextColor_ = c; }
    UIColor* inactiveShadowColor() const { return inactiveShadowColor_.get(); }
    void setInactiveShadowColor(UIColor* c) { inactiveShadowColor_ = c; }
    UIColor* activeTextColor() const { return activeTextColor_.get(); }
    void setActiveTextColor(UIColor* c) { activeTextColor_ = c; }
    UIColor* activeShadowColor() const { return activeShadowColor_.get(); }
    void setActiveShadowColor(UIColor* c) { activeShadowColor_ = c; }
    UIColor* disabledTextColor() const { return disabledTextColor_.get(); }
    void setDisabledTextColor(UIColor* c) { disabledTextColor_ = c; }
    UIColor* disabledShadowColor() const { return disabledShadowColor_.get(); }
    void setDisabledShadowColor(UIColor* c) { disabledShadowColor_ = c; }
    CGPoint badgeOffset() const { return badgeOffset_; }
    void setBadgeOffset(CGPoint p) { badgeOffset_ = p; }
    bool placeBadgeTopRight() const { return placeBadgeTopRight_; }
    void setPlaceBadgeTopRight(bool v) { placeBadgeTopRight_ = v; }
    UIImage* dividerImage() const { return dividerImage_.get(); }
    void setDividerImage(UIImage* i) { dividerImage_ = i; }
    UIImage* activeItemBackgroundImage() const { return activeItemBackgroundImage_.get(); }
    void setActiveItemBackgroundImage(UIImage* i) { activeItemBackgroundImage_ = i; }
    UIImage* inactiveItemBackgroundImage() const { return inactiveItemBackgroundImage_.get(); }
    void setInactiveItemBackgroundImage(UIImage* i) { inactiveItemBackgroundImage_ = i; }
    UIImage* disabledItemBackgroundImage() const { return disabledItemBackgroundImage_.get(); }
    void setDisabledItemBackgroundImage(UIImage* i) { disabledItemBackgroundImage_ = i; }
    UIImage* hitOverlayImage() const { return hitOverlayImage_.get(); }
    void setHitOverlayImage(UIImage* i) { hitOverlayImage_ = i; }
    UIImage* disabledOverlayIconImage() const { return disabledOverlayIconImage_.get(); }
    void setDisabledOverlayIconImage(UIImage* i) { disabledOverlayIconImage_ = i; }
    float leftPadding() const { return leftPadding_; }
    void setLeftPadding(float v) { leftPadding_ = v; }
    float rightPadding() const { return rightPadding_; }
    void setRightPadding(float v) { rightPadding_ = v; }
    float overlap() const { return overlap_; }
    void setOverlap(float v) { overlap_ = v; }
    CGRect labelPadding() const { return labelPadding_; }
    void setLabelPadding(CGRect r) { labelPadding_ = r; }
    bool pulse() const { return pulse_; }
    void setPulse(bool v) { pulse_ = v; }
    UITextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(UITextAlignment a) { textAlignment_ = a; }
    bool changeZOrderOnTap() const { return changeZOrderOnTap_; }
    void setChangeZOrderOnTap(bool v) { changeZOrderOnTap_ = v; }

protected:
    void _commonInit();

private:
    void slideDidStop(const std::string& name);
    OFTabBarItem* itemAt(int index) const;

    Ref<UIImageView> backgroundImageView_;
    // Each Ref keeps its item alive; removing an entry may destroy the item, so drop other
    // pointers to it first.
    std::vector<Ref<OFTabBarItem>> items_;
    // Not owning, and null when nothing is selected yet. It must be cleared or moved on before its
    // item leaves items_, or selectedTab() would return a dangling pointer.
    OFTabBarItem* selectedTab_ = nullptr;
    OFTabBarDelegate* delegate_ = nullptr;
    int style_ = 0;
    Ref<UIColor> inactiveTextColor_, inactiveShadowColor_, activeTextColor_, activeShadowColor_,
        disabledTextColor_, disabledShadowColor_;
    // UIKit's y axis points down, so the default of (20, -15) means 20 points to the right and 15
    // up.
    CGPoint badgeOffset_ = CGPointMake(20.0f, -15.0f);
    bool placeBadgeTopRight_ = true;
    Ref<UIImage> dividerImage_, activeItemBackgroundImage_, inactiveItemBackgroundImage_,
        disabledItemBackgroundImage_, hitOverlayImage_, disabledOverlayIconImage_;
    float leftPadding_ = 0, rightPadding_ = 0, overlap_ = 0;
    CGRect labelPadding_ = CGRectZero;
    bool pulse_ = false;
    UITextAlignment textAlignment_ = UITextAlignmentCenter;
    bool changeZOrderOnTap_ = true;
    bool slidOut_ = false;
};
