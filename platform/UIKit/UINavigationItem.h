#pragma once
// What a navigation bar shows for one screen: a title (or a title view),
// items on the left and right, and the back item the next screen's back
// button takes its title from. A bar showing the item hears of its changes.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIBarButtonItem.h"

class UINavigationBar;
class UIView;

class UINavigationItem : public NSObject {
    NS_CLASS(UINavigationItem, NSObject)

    bool initWithTitle(const std::string& title);
    static UINavigationItem* itemWithTitle(const std::string& title);
    ~UINavigationItem() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    UIView* titleView() const { return titleView_.get(); }
    void setTitleView(UIView* view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt) { prompt_ = prompt; }
    UIBarButtonItem* leftBarButtonItem() const { return left_.get(); }
    void setLeftBarButtonItem(UIBarButtonItem* item) { setLeftBarButtonItem(item, false); }
    void setLeftBarButtonItem(UIBarButtonItem* item, bool animated);
    UIBarButtonItem* rightBarButtonItem() const { return right_.get(); }
    void setRightBarButtonItem(UIBarButtonItem* item) { setRightBarButtonItem(item, false); }
    void setRightBarButtonItem(UIBarButtonItem* item, bool animated);
    // The item whose title the back button of the screen above shows.
    UIBarButtonItem* backBarButtonItem() const { return back_.get(); }
    void setBackBarButtonItem(UIBarButtonItem* item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides) { setHidesBackButton(hides, false); }
    void setHidesBackButton(bool hides, bool animated);

    // The bar showing this item (not retained; the bar sets and clears it).
    UINavigationBar* navigationBar() const { return bar_; }
    void setNavigationBar(UINavigationBar* bar) { bar_ = bar; }

private:
    void changed();

    std::string title_;
    std::string prompt_;
    Ref<UIView> titleView_;
    Ref<UIBarButtonItem> left_, right_, back_;
    bool hidesBack_ = false;
    UINavigationBar* bar_ = nullptr;
};
