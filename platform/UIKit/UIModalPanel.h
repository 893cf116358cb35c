#pragma once
// What alerts and action sheets share: a view over the whole screen in a
// window of its own above the game, turned as the player holds the device
// (the status bar's orientation); a title and titled buttons by index, each
// kind placing them in its own way; buttons that a touch presses when it
// begins on one and taps when it ends on the one it began on (moving off
// lifts the press, moving back presses again); and the test seam that
// answers a panel without touches, from a queue of button indexes that each
// kind of panel keeps.
#include <deque>
#include <string>
#include <vector>

#include "UIKit/UIView.h"

class UIModalPanel : public UIView {
    NS_CLASS(UIModalPanel, UIView)

    // Whether the panel shows: it is in its kind's list of shown panels.
    virtual bool isVisible() const { return false; }
    const std::string& title() const { return title_; }

    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    // Appends a button; answers its index.
    int addButtonWithTitle(const std::string& title);
    // "" for an index without a button.
    std::string buttonTitleAtIndex(int index) const;
    // Where a button is, in the panel's coordinates; CGRectNull for an index
    // without a button or a button the panel does not show.
    CGRect buttonRect(int buttonIndex) const;
    // The button under a point of the panel's coordinates, -1 when none.
    int buttonIndexAtPoint(CGPoint p) const;
    // What a tap on the button does: the kind's click, while the panel shows
    // and takes taps; false (nothing done) otherwise or for no such button.
    bool tapButtonAtIndex(int buttonIndex);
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
    // Where each button is now, by index (CGRectNull for one not shown).
    virtual std::vector<CGRect> buttonFrames() const { return {}; }
    // False while the panel goes and no longer takes taps.
    virtual bool takesTaps() const { return true; }
    // A tap on a button the panel has, while it shows.
    virtual void clickButton(int buttonIndex) { (void)buttonIndex; }

    // Covers the screen in `window`, turned to the interface orientation:
    // the panel's bounds are the screen as the player holds it.
    void placeOnScreen(UIWindow* window);
    // Called as the panel shows: the next scripted answer, if any, is tapped
    // on the main run loop (while the panel still shows).
    void answerFromScript(std::deque<int>& answers, const std::string& title);
    // Lifts any press (the panel goes or is dismissed from code).
    void clearPress();

    std::string title_;
    std::vector<std::string> buttons_;

private:
    void setPressed(int index);

    int pressed_ = -1;
    int touchButton_ = -1;  // the button the current touch began on
};
