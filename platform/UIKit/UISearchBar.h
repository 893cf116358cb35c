#pragma once
// A bar holding a search field and a search button: the button (and the
// field's return key, through `searchButtonTapped`) tells the delegate
// searchBarSearchButtonClicked; a cancel button shows when asked for.
// Editing itself belongs to the text field.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"

class UISearchBar;

// Every method is optional.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual void searchBarSearchButtonClicked(UISearchBar*) {}
    virtual void searchBarCancelButtonClicked(UISearchBar*) {}
    virtual void searchBarTextDidChange(UISearchBar*, const std::string&) {}
};

class UISearchBar : public UIView {
    NS_CLASS(UISearchBar, UIView)

    static constexpr float kHeight = 44;

    bool initWithFrame(CGRect frame) override;
    // Layout keys: "text", "placeholder", "barStyle" (default, black,
    // blackTranslucent), "tintColor", "showsCancelButton".
    bool initWithCoder(NSCoder* coder) override;
    ~UISearchBar() override;

    UISearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UISearchBarDelegate* delegate) { delegate_ = delegate; }
    const std::string& text() const;
    // Tells the delegate when the text changes.
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    UIColor* tintColor() const { return tint_.get(); }
    void setTintColor(UIColor* color);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows);

    UITextField* searchField() const { return field_.get(); }
    UIButton* searchButton() const { return searchButton_.get(); }
    UIButton* cancelButton() const { return cancelButton_.get(); }

    void searchButtonTapped();
    void cancelButtonTapped();

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    UISearchBarDelegate* delegate_ = nullptr;
    Ref<UITextField> field_;
    Ref<UIButton> searchButton_, cancelButton_;
    std::string placeholder_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    Ref<UIColor> tint_;
    bool showsCancel_ = false;
};
