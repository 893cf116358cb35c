#pragma once
// The root of a view tree on the screen. Its coordinates are the screen's
// portrait points. The key window receives the touches; making a window key
// and visible also shows the display's window.
#include "UIKit/UIView.h"

class UIWindow : public UIView {
    NS_CLASS(UIWindow, UIView)

    ~UIWindow() override;

    UIWindow* window() const override { return const_cast<UIWindow*>(this); }
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The key window (retained while key), nullptr before any.
    static UIWindow* keyWindow();
    // No key window any more (the loop's end, tests).
    static void resignKeyWindow();
};
