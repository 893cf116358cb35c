#pragma once
// A bar of kHeight points holding a stack of navigation items: the top
// item's title (or title view) in the middle, its left item (or a back button
// titled after the item below) and its right item. Tapping the back button
// asks the delegate's navigationBarShouldPopItem, then pops the top item.
//
// Style: the default blue-grey, or black (1); a tint colour replaces the
// style's colour. The bar and its buttons are drawn with the bundle's art.
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIView.h"

class UINavigationBar;

enum UIBarStyle { UIBarStyleDefault = 0, UIBarStyleBlack = 1, UIBarStyleBlackOpaque = 1, UIBarStyleBlackTranslucent = 2 };

// Every method is optional.
class UINavigationBarDelegate {
public:
    virtual ~UINavigationBarDelegate() = default;
    virtual bool navigationBarShouldPushItem(UINavigationBar*, UINavigationItem*) { return true; }
    virtual void navigationBarDidPushItem(UINavigationBar*, UINavigationItem*) {}
    virtual bool navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) { return true; }
    virtual void navigationBarDidPopItem(UINavigationBar*, UINavigationItem*) {}
};

class UINavigationBar : public UIView {
    NS_CLASS(UINavigationBar, UIView)

    static constexpr float kHeight = 44;

    bool initWithFrame(CGRect frame) override;
    ~UINavigationBar() override;

    UINavigationBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UINavigationBarDelegate* delegate) { delegate_ = delegate; }
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    UIColor* tintColor() const { return tintColor_.get(); }
    void setTintColor(UIColor* color);
    bool isTranslucent() const { return barStyle_ == UIBarStyleBlackTranslucent; }

    // Bottom first.
    std::vector<UINavigationItem*> items() const;
    void setItems(const std::vector<UINavigationItem*>& items, bool animated);
    UINavigationItem* topItem() const;
    // The item below the top, nullptr when none.
    UINavigationItem* backItem() const;
    // Asks the delegate (should-push) first; an item already on a bar is refused.
    void pushNavigationItem(UINavigationItem* item, bool animated);
    // Asks the delegate (should-pop); answers the popped item (autoreleased)
    // or nullptr when refused or when only one item is left... or none.
    UINavigationItem* popNavigationItemAnimated(bool animated);

    // What a tap on the back button does.
    void backButtonTapped();
    // The buttons shown now (nullptr when none): for tests and screens that
    // reach into the bar.
    UIButton* backButton() const { return backButton_.get(); }
    UIButton* leftButton() const { return leftButton_.get(); }
    UIButton* rightButton() const { return rightButton_.get(); }
    UILabel* titleLabel() const { return titleLabel_.get(); }
    // The view showing one of the top item's bar items, nullptr when none does.
    UIView* viewForBarButtonItem(const UIBarButtonItem* item) const;

    // The top item changed (its title, views or items): rebuild.
    void itemDidChange(UINavigationItem* item);
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) const override;

    // Pushes and pops that bypass the delegate (the navigation controller's own).
    void pushItemQuietly(UINavigationItem* item);
    void popItemQuietly();

    // The target of the bar's buttons.
    void barButtonPressed(NSObject* sender);

private:
    void rebuild();
    UIButton* makeButton(UIBarButtonItem* item);
    UIButton* makeBackButton(const std::string& title);
    void detach(UINavigationItem* item);

    std::vector<Ref<UINavigationItem>> items_;
    UINavigationBarDelegate* delegate_ = nullptr;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    Ref<UIColor> tintColor_;
    Ref<UIButton> backButton_, leftButton_, rightButton_;
    Ref<UIView> leftCustom_, rightCustom_;
    Ref<UILabel> titleLabel_;
    Ref<UIView> titleView_;
    UIBarButtonItem* leftItem_ = nullptr;
    UIBarButtonItem* rightItem_ = nullptr;
};
