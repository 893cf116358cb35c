#pragma once
// A modal alert: title, message, a cancel button and other buttons. Showing
// it keeps it alive in the list of visible alerts until a button is tapped
// (dismissWithClickedButtonIndex), which tells the delegate. Drawing belongs to
// the view layer; the list is what the application loop and tests look at.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class UIAlertView;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) = 0;
};

class UIAlertView : public NSObject {
    NS_CLASS(UIAlertView, NSObject)

    // Autoreleased. The cancel button (when given) has index 0; the others follow.
    static UIAlertView* alertWithTitle(const std::string& title, const std::string& message,
                                       UIAlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                       const std::vector<std::string>& otherButtonTitles);
    bool initWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                       const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    UIAlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIAlertViewDelegate* delegate) { delegate_ = delegate; }
    bool isVisible() const { return visible_; }

    // Main thread only.
    void show();
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // The alerts now showing, oldest first.
    static std::vector<UIAlertView*> visibleAlerts();

private:
    std::string title_, message_;
    std::vector<std::string> buttons_;
    bool hasCancel_ = false;
    bool visible_ = false;
    UIAlertViewDelegate* delegate_ = nullptr;
};
