#pragma once
// A modal alert: title, message, a cancel button and other buttons, drawn
// above the game in a window of the alert level: the screen dimmed, a
// rounded panel in the middle turned to the interface orientation (the
// application's status-bar orientation), the title, the message and the
// buttons. Two buttons sit side by side, the cancel button on the left; more
// (or one) are stacked with the cancel button last. Only the alert shown last
// is drawn while several are up; the others come back as it goes.
//
// Showing keeps the alert alive in the list of visible alerts until it is
// dismissed. A tap on a button (a touch that begins and ends on it) tells
// the delegate clickedButtonAtIndex, then willDismiss and didDismiss.
// dismissWithClickedButtonIndex dismisses it from code and tells the
// delegate the same three, so tests and code can answer alerts through it.
// While an alert is up it takes every touch on the screen.
//
// A test seam answers alerts without touches: scriptAnswers queues button
// indexes, each taken by the next alert shown, whose tap is then delivered
// on the main run loop.
#include <cstddef>
#include <string>
#include <vector>

#include "UIKit/UIModalPanel.h"

class UIAlertView;
class UIFont;

// clickedButtonAtIndex is required; the others do nothing unless overridden.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) = 0;
    virtual void willPresentAlertView(UIAlertView*) {}
    virtual void didPresentAlertView(UIAlertView*) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView*, int) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView*, int) {}
};

class UIAlertView : public UIModalPanel {
    NS_CLASS(UIAlertView, UIModalPanel)

    // Autoreleased. The cancel button (when given) has index 0; the others follow.
    static UIAlertView* alertWithTitle(const std::string& title, const std::string& message,
                                       UIAlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                       const std::vector<std::string>& otherButtonTitles);
    bool initWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                       const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);

    const std::string& message() const { return message_; }
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    UIAlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIAlertViewDelegate* delegate) { delegate_ = delegate; }

    // Main thread only.
    void show();
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // Where the panel is, in the alert's own coordinates (its bounds are the
    // screen in the interface orientation).
    CGRect panelRect() const;

    void drawRect(CGRect rect) override;

    bool isVisible() const override;
    // The alerts now showing, oldest first.
    static std::vector<UIAlertView*> visibleAlerts();

    // Test seam (see above). Indexes without a button are logged and ignored.
    static void scriptAnswers(const std::vector<int>& buttonIndexes);
    static void clearScriptedAnswers();
    static size_t scriptedAnswersLeft();

protected:
    std::vector<CGRect> buttonFrames() const override { return layout().buttons; }
    void clickButton(int buttonIndex) override { dismiss(buttonIndex, true); }

private:
    struct Layout {
        CGRect panel;
        CGRect title, message;
        std::vector<CGRect> buttons;  // by button index
    };
    Layout layout() const;
    void dismiss(int buttonIndex, bool clicked);

    std::string message_;
    bool hasCancel_ = false;
    UIAlertViewDelegate* delegate_ = nullptr;
};
