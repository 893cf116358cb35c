#pragma once
// The root of a view tree on the screen. Its coordinates are the screen's
// portrait points. The key window receives the touches; making a window key
// and visible also shows the display's window.
//
// Windows on the screen are the key window and every window made visible,
// unless hidden, stacked by window level (alerts above the normal level),
// then by the order they were made visible. Touches go to the topmost
// window's deepest view under them; a window other than the key window that
// has no subview there lets the touch through to the windows below.
#include <vector>

#include "UIKit/UIView.h"

using UIWindowLevel = float;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIScrollView;

class UIWindow : public UIView {
    NS_CLASS(UIWindow, UIView)

    ~UIWindow() override;

    UIWindow* window() const override { return const_cast<UIWindow*>(this); }
    // The application.
    UIResponder* nextResponder() const override;
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // On the screen without becoming key (overlays such as alerts).
    void makeVisible();
    UIWindowLevel windowLevel() const { return level_; }
    void setWindowLevel(UIWindowLevel level) { level_ = level; }

    // The key window (retained while key), nullptr before any.
    static UIWindow* keyWindow();
    // No key window any more (the loop's end, tests).
    static void resignKeyWindow();

    // The windows on the screen, bottom first.
    static std::vector<UIWindow*> windowsOnScreen();
    // The view that takes a touch at a screen point: the topmost window's
    // deepest view there (see above), nullptr when none.
    static UIView* viewForTouchAt(CGPoint screenPoint);
    // A tap on the status bar: the one scroll view on the screen that scrolls
    // to the top does so; with none or several, nothing moves. Answers the
    // view that scrolled.
    static UIScrollView* statusBarTapped();

private:
    UIWindowLevel level_ = UIWindowLevelNormal;
};
