#include "UIKit/UIAlertView.h"

#include <algorithm>

#include "Foundation/Ref.h"

NS_IMPLEMENT_CLASS(UIAlertView, NSObject)

namespace {
std::vector<Ref<UIAlertView>>& shown() {
    static std::vector<Ref<UIAlertView>> list;
    return list;
}
}  // namespace

UIAlertView* UIAlertView::alertWithTitle(const std::string& title, const std::string& message,
                                         UIAlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles) {
    return NSMakeAutoreleased<UIAlertView>([&](UIAlertView* a) {
        return a->initWithTitle(title, message, delegate, cancelButtonTitle, otherButtonTitles);
    });
}

bool UIAlertView::initWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                                const std::string& cancelButtonTitle,
                                const std::vector<std::string>& otherButtonTitles) {
    title_ = title;
    message_ = message;
    delegate_ = delegate;
    hasCancel_ = !cancelButtonTitle.empty();
    if (hasCancel_) buttons_.push_back(cancelButtonTitle);
    buttons_.insert(buttons_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    return true;
}

void UIAlertView::show() {
    if (visible_) return;
    visible_ = true;
    shown().emplace_back(this);
}

void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool) {
    if (!visible_) return;
    Ref<UIAlertView> keep(this);
    visible_ = false;
    auto& l = shown();
    l.erase(std::remove(l.begin(), l.end(), keep), l.end());
    if (delegate_) delegate_->alertViewClickedButtonAtIndex(this, buttonIndex);
}

std::vector<UIAlertView*> UIAlertView::visibleAlerts() {
    std::vector<UIAlertView*> out;
    for (auto& a : shown()) out.push_back(a.get());
    return out;
}
