#pragma once
// The blinking caret of an editing text field or text view: on, then off
// and on again every blink interval, redrawing its view at each change.
// Typing keeps it on (the blink starts over from there on the next tick).
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"

class UIView;

class UITextCaret {
public:
    static constexpr double kBlinkInterval = 0.5;

    // `view` is not retained: it owns the caret.
    explicit UITextCaret(UIView* view) : view_(view) {}
    // Stops the timer only: the view is going and needs no redraw.
    ~UITextCaret();
    UITextCaret(const UITextCaret&) = delete;
    UITextCaret& operator=(const UITextCaret&) = delete;

    // Shows the caret and starts the blink.
    void start();
    // Hides the caret and stops the blink.
    void stop();
    // The text changed: the caret shows (the view redraws for the text anyway).
    void keepOn() { on_ = true; }
    bool isOn() const { return on_; }

private:
    UIView* view_;
    Ref<NSTimer> timer_;
    bool on_ = false;
};
