/*
 * Keeps one touch for each finger that landed on a view and gathers the changes until flush hands
 * them to the views. SDL events and direct calls meet in the down, move, up and cancel methods,
 * which update active_ and pass the touch to queue. The pending batch holds a single phase, so a
 * change of another phase first sends out the older batch, and views hear of changes in order.
 * Times must come from one clock, since taps are counted by their difference. The wheel makes no
 * touch and goes straight to the views under the pointer.
 */
#include "UIKit/UITouchInput.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSLog.h"
#include "GL/GLDisplay.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

namespace {
constexpr double kTapInterval = 0.35;
constexpr float kTapDistance = 20;
}  // namespace

UITouchInput::Active* UITouchInput::find(FingerID finger) {
    for (auto& a : active_)
        if (a.finger == finger) return &a;
    return nullptr;
}

// Keeps the batch to one phase, with each touch in it once. When a finger lands and moves before a
// flush, the move finds Began pending, sends that out and starts a Moved batch. Since flush may
// run here, a touch the views already know must be changed after this call, or with nothing
// pending.
void UITouchInput::queue(UITouchPhase phase, UITouch* touch) {
    bool present = std::any_of(batch_.begin(), batch_.end(), [touch](const Ref<UITouch>& t) { return t.get() == touch; });
    if (!batch_.empty() && (batchPhase_ != phase || present)) flush();
    batchPhase_ = phase;
    batch_.emplace_back(touch);
}

void UITouchInput::touchDown(FingerID finger, CGPoint p, double time, unsigned tapCount) {
    if (find(finger)) touchUp(finger, p, time);  // a lost lift: end the old touch first
    if (active_.size() >= kMaxFingers) {
        if (!droppedFingers_)
            NSLog("UITouchInput: more than %d fingers down at once; the others are ignored", int(kMaxFingers));
        droppedFingers_ = true;
        return;
    }
    // The status bar lies above every window: its touches reach no view.
    if (CGRectContainsPoint(UIApplication::sharedApplication()->statusBarFrame(), p)) {
        // Only one finger is remembered on the bar. A second one is swallowed too: it never enters
        // active_, so its moves and its lift find nothing.
        if (!onStatusBar_) onStatusBar_ = true, statusBarFinger_ = finger;
        return;
    }
    // The topmost view under the finger takes it: views above the game's
    // view (alerts among them) before the game sees it.
    UIView* view = UIWindow::viewForTouchAt(p);
    if (!view) return;
    if (!view->isMultipleTouchEnabled() &&
        std::any_of(active_.begin(), active_.end(), [view](const Active& a) { return a.touch->view() == view; }))
        return;
    // A count given by the caller stands as it is. Otherwise, after a single tap lifted at (100,
    // 100) at 1.0 s, a touch at (112, 116) at 1.3 s is 20 points and 0.3 s away, so it gets count
    // 2.
    if (tapCount == 0) {
        bool near = std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) <= kTapDistance;
        tapCount = (near && time - lastTapTime_ <= kTapInterval) ? lastTapCount_ + 1 : 1;
    }
    Ref<UITouch> touch = Ref<UITouch>::adopt(new UITouch());
    touch->placeAt(p);
    touch->setView(view);
    touch->setTapCount(tapCount);
    touch->setTimestamp(time);
    touch->setPhase(UITouchPhaseBegan);
    // The touch is in active_ before queue runs, so if that sends out an older batch, its event
    // already lists this touch, as stationary for the moment.
    active_.push_back({finger, touch});
    queue(UITouchPhaseBegan, touch);
}

void UITouchInput::touchMove(FingerID finger, CGPoint p, double time) {
    Active* a = find(finger);
    if (!a) return;
    UITouch* touch = a->touch;
    CGPoint at = touch->windowLocation();
    if (at.x == p.x && at.y == p.y) return;
    bool inBatch = batchPhase_ == UITouchPhaseMoved &&
                   std::any_of(batch_.begin(), batch_.end(), [touch](const Ref<UITouch>& t) { return t.get() == touch; });
    if (inBatch) {
        // Several moves before delivery are one move from where it was last seen.
        CGPoint previous = touch->previousWindowLocation();
        touch->moveTo(p);
        // moveTo has just made the undelivered point the previous one, so the older one is put
        // back. From 10, moves to 12 and then 15 reach the view as one move from 10 to 15.
        touch->setPreviousLocation(previous);
        touch->setTimestamp(time);
        return;
    }
    // Must come before moveTo: a pending Began goes out here and has to show the place where the
    // finger landed.
    queue(UITouchPhaseMoved, touch);
    touch->moveTo(p);
    touch->setTimestamp(time);
    touch->setPhase(UITouchPhaseMoved);
}

void UITouchInput::touchUp(FingerID finger, CGPoint p, double time) {
    if (onStatusBar_ && statusBarFinger_ == finger) {
        onStatusBar_ = false;
        if (CGRectContainsPoint(UIApplication::sharedApplication()->statusBarFrame(), p)) {
            flush();  // what the views were told before the tap comes first
            UIWindow::statusBarTapped();
        }
        return;
    }
    Active* a = find(finger);
    if (!a) return;
    // Holds the touch itself, because the erase below drops the list's reference and leaves the
    // pointer a invalid.
    Ref<UITouch> touch = a->touch;
    std::erase_if(active_, [finger](const Active& x) { return x.finger == finger; });
    // The burst is over once no finger is left, so the next surplus finger is logged again.
    if (active_.empty()) droppedFingers_ = false;
    queue(UITouchPhaseEnded, touch);
    touch->moveTo(p);  // a lift where the finger rested has no movement
    touch->setTimestamp(time);
    touch->setPhase(UITouchPhaseEnded);
    lastTapPoint_ = p;
    lastTapTime_ = time;
    lastTapCount_ = touch->tapCount();
}

// Leaves the location and the last tap as they were, so a cancelled touch neither moves nor adds
// to a later tap count.
void UITouchInput::touchCancel(FingerID finger, double time) {
    if (onStatusBar_ && statusBarFinger_ == finger) onStatusBar_ = false;
    Active* a = find(finger);
    if (!a) return;
    Ref<UITouch> touch = a->touch;
    std::erase_if(active_, [finger](const Active& x) { return x.finger == finger; });
    if (active_.empty()) droppedFingers_ = false;
    queue(UITouchPhaseCancelled, touch);
    touch->setTimestamp(time);
    touch->setPhase(UITouchPhaseCancelled);
}

void UITouchInput::cancelAll(double time) {
    onStatusBar_ = false;
    // Lifts still waiting in the batch stay there for the next flush.
    if (active_.empty()) return;
    // Pending changes go out with their own times before the loop below overwrites the timestamps.
    flush();
    std::vector<Active> all;
    // With active_ emptied first, the final event holds just the cancelled touches, and a handler
    // that asks for the active count gets 0.
    all.swap(active_);
    droppedFingers_ = false;
    for (auto& a : all) {
        a.touch->setTimestamp(time);
        a.touch->setPhase(UITouchPhaseCancelled);
        queue(UITouchPhaseCancelled, a.touch);
    }
    flush();
}

void UITouchInput::flush() {
    if (batch_.empty()) return;
    NSAutoreleasePool pool;
    std::vector<Ref<UITouch>> batch;
    // The batch is taken out before any view is called, so a handler that causes new touches or
    // another flush works on a fresh batch and not on the list being walked here.
    batch.swap(batch_);
    UITouchPhase phase = batchPhase_;

    double time = 0;
    UITouchSet* all = UITouchSet::set();
    for (auto& t : batch) {
        all->addObject(t);
        time = std::max(time, t->timestamp());
    }
    // Fingers that are down but not in the batch join the event as stationary: with two down and
    // one moving, the set for touchesMoved has one touch and the event has two.
    for (auto& a : active_) {
        if (!all->containsObject(a.touch)) {
            a.touch->setPhase(UITouchPhaseStationary);
            all->addObject(a.touch);
        }
    }
    // Sets the phase again, since an earlier flush may have marked a touch stationary while it
    // waited to be queued. A finger landing while a Moved batch is pending goes through this and
    // becomes Began again here.
    for (auto& t : batch) t->setPhase(phase);
    UIEvent* event = NSCreate<UIEvent>();
    event->setTimestamp(time);
    event->setAllTouches(all);

    // One set per view, in the order the views were first touched.
    std::vector<Ref<UIView>> views;
    for (auto& t : batch)
        if (std::none_of(views.begin(), views.end(), [&](const Ref<UIView>& v) { return v.get() == t->view(); }))
            views.emplace_back(t->view());
    for (auto& view : views) {
        UITouchSet* set = UITouchSet::set();
        for (auto& t : batch)
            if (t->view() == view.get()) set->addObject(t);
        switch (phase) {
        case UITouchPhaseBegan: view->touchesBegan(set, event); break;
        case UITouchPhaseMoved: view->touchesMoved(set, event); break;
        case UITouchPhaseEnded: view->touchesEnded(set, event); break;
        case UITouchPhaseCancelled: view->touchesCancelled(set, event); break;
        // No caller queues this phase; unchanged touches travel only in the event.
        case UITouchPhaseStationary: break;
        }
    }
}

CGPoint UITouchInput::windowPointForSDL(float wx, float wy) const {
    return GLDisplay::shared().viewPointForWindowPoint(wx, wy);
}

// Answers true also for mouse and touch events it ignores, such as a right click, so the result
// tells the kind of event and not whether a touch came of it.
bool UITouchInput::handleSDLEvent(const SDL_Event& e) {
    double now = NSClock::monotonic();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touch-screen fingers as a mouse with this id. Taking those would count
        // each finger twice, as they arrive as finger events below.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        // SDL's own click count is passed on, so the tap counting in touchDown runs only if it is
        // 0.
        touchDown(kMouseFinger, windowPointForSDL(e.button.x, e.button.y), now, e.button.clicks);
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return true;
        touchMove(kMouseFinger, windowPointForSDL(e.motion.x, e.motion.y), now);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        touchUp(kMouseFinger, windowPointForSDL(e.button.x, e.button.y), now);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int w = 0, h = 0;
        if (SDL_Window* window = GLDisplay::shared().window()) SDL_GetWindowSize(window, &w, &h);
        // SDL gives finger positions as fractions of the window: 0.25 in a window 800 wide is 200.
        CGPoint p = windowPointForSDL(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
        FingerID finger{static_cast<int64_t>(e.tfinger.touchId), static_cast<int64_t>(e.tfinger.fingerId)};
        if (e.type == SDL_FINGERDOWN) touchDown(finger, p, now);
        else if (e.type == SDL_FINGERMOTION) touchMove(finger, p, now);
        else touchUp(finger, p, now);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        float dx = e.wheel.preciseX, dy = -e.wheel.preciseY;  // SDL's y is away from the user
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        scrollWheelAt(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY), dx, dy);
        return true;
    }
    default:
        return false;
    }
}

void UITouchInput::scrollWheelAt(float wx, float wy, float dx, float dy) {
    if (dx == 0 && dy == 0) return;
    const CGPoint at = windowPointForSDL(wx, wy);
    const CGPoint further = windowPointForSDL(wx + dx, wy + dy);
    // The views under the pointer are asked from the deepest up until one
    // takes the turn (a scroll view, a web page).
    for (UIView* view = UIWindow::viewForTouchAt(at); view; view = view->superview()) {
        // The turn as the screen shows it, into the view's own axes (the
        // window is turned against the screen, and so may the view be).
        const CGPoint a = view->convertPointFromWindow(at);
        const CGPoint b = view->convertPointFromWindow(further);
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) continue;
        // Keeps the direction found in the view but restores the length in notches. A turn of (0,
        // 3) that becomes (1.5, 0) in the view has length 1.5 and scale 2, so the view is told (3,
        // 0).
        const float scale = std::hypot(dx, dy) / length;
        if (view->wheelTurned((b.x - a.x) * scale, (b.y - a.y) * scale, a)) return;
    }
}
