#pragma once
// Turns fingers into UITouch objects and delivers them to views, in sets per
// phase as the phone does: one UITouch per finger from down to up; changes of
// the same phase that arrive together go out as one set (several moves of one
// finger become one move); the event carries every touch on the screen, the
// unchanged ones as stationary.
//
// Fingers come from SDL (the mouse as one finger, touch-screen fingers as
// themselves) or from a script calling touchDown / touchMove / touchUp with
// window (screen portrait) points. A touch goes to the topmost view on the
// screen under its starting point (UIWindow::viewForTouchAt); a view that does not take multiple touches gets
// only the first while it is down. At most kMaxFingers touches are down at
// once, as on a real screen; further fingers are ignored until some lift,
// with one log line for each burst. A finger that comes down on the status
// bar (when it shows) goes to no view: lifted there, it asks the window for a
// scroll to the top (UIWindow::statusBarTapped). Call flush to deliver what is pending; the
// application loop does after each batch of events.
#include <SDL2/SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/Ref.h"
#include "UIKit/UITouch.h"

class UITouchInput {
public:
    using FingerID = std::pair<int64_t, int64_t>;
    // The mouse's finger.
    static constexpr FingerID kMouseFinger{INT64_MIN, 0};
    // The most fingers a tablet's screen tracks at once.
    static constexpr size_t kMaxFingers = 11;

    // tapCount 0 counts taps here: a touch that begins within 0.35 s and 20
    // points of where the last one ended adds one to its count.
    void touchDown(FingerID finger, CGPoint windowPoint, double time, unsigned tapCount = 0);
    void touchMove(FingerID finger, CGPoint windowPoint, double time);
    void touchUp(FingerID finger, CGPoint windowPoint, double time);
    // Cancels one touch (no tap is counted).
    void touchCancel(FingerID finger, double time);
    // Cancels every touch that is down (the application resigning active).
    void cancelAll(double time);
    void flush();

    // Handles a mouse or touch event; answers whether it was one. The mouse
    // wheel scrolls the scroll view under the pointer (scrollWheelAt).
    bool handleSDLEvent(const SDL_Event& event);
    // Scrolls the innermost scroll view under SDL window point (wx, wy) by
    // (dx, dy) wheel notches as the screen shows them (positive: right, down).
    void scrollWheelAt(float wx, float wy, float dx, float dy);

    size_t activeTouchCount() const { return active_.size(); }

private:
    struct Active {
        FingerID finger;
        Ref<UITouch> touch;
    };
    Active* find(FingerID finger);
    void queue(UITouchPhase phase, UITouch* touch);
    CGPoint windowPointForSDL(float wx, float wy) const;

    std::vector<Active> active_;
    UITouchPhase batchPhase_ = UITouchPhaseBegan;
    std::vector<Ref<UITouch>> batch_;
    CGPoint lastTapPoint_ = CGPointZero;
    double lastTapTime_ = -1e9;
    unsigned lastTapCount_ = 0;
    bool droppedFingers_ = false;  // logged for this burst of fingers
    bool onStatusBar_ = false;     // statusBarFinger_ is down on the status bar
    FingerID statusBarFinger_{};
};
