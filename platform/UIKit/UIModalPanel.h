#pragma once
// What alerts and action sheets share: a view over the whole screen in a
// window of its own above the game, turned as the player holds the device
// (the status bar's orientation); buttons that a touch presses when it
// begins on one and taps when it ends on the one it began on (moving off
// lifts the press, moving back presses again); and the test seam that
// answers a panel without touches, from a queue of button indexes that each
// kind of panel keeps.
#include <deque>
#include <string>

#include "UIKit/UIView.h"

class UIModalPanel : public UIView {
    NS_CLASS(UIModalPanel, UIView)

    bool isVisible() const { return visible_; }
    // The button under a point of the panel's coordinates, -1 when none.
    virtual int buttonIndexAtPoint(CGPoint p) const {
        (void)p;
        return -1;
    }
    // What a tap on the button does; false when nothing was done.
    virtual bool tapButtonAtIndex(int buttonIndex) {
        (void)buttonIndex;
        return false;
    }
    // The button held down now, -1 when none.
    int highlightedButtonIndex() const { return pressed_; }

    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

    // A window for one kind of panel at a window level (+1: each kind makes
    // one and keeps it for the process).
    static UIWindow* makeWindow(float windowLevel);

protected:
    // Covers the screen in `window`, turned to the interface orientation:
    // the panel's bounds are the screen as the player holds it.
    void placeOnScreen(UIWindow* window);
    // Called as the panel shows: the next scripted answer, if any, is tapped
    // on the main run loop (while the panel still shows).
    void answerFromScript(std::deque<int>& answers, const std::string& title);
    // Lifts any press (the panel goes or is dismissed from code).
    void clearPress();

    bool visible_ = false;

private:
    void setPressed(int index);

    int pressed_ = -1;
    int touchButton_ = -1;  // the button the current touch began on
};
