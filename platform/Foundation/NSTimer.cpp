/*
 * Creates timers that hold either a target with a selector or a block, and runs that action when
 * fired. The scheduled forms also hand the timer to the calling thread's run loop. Validity goes
 * one way: invalidate clears it and lets go of the action.
 */
#include "Foundation/NSTimer.h"

#include "Foundation/NSRunLoop.h"

NS_IMPLEMENT_CLASS(NSTimer, NSObject,
    cls.method("fire", &NSTimer::fire);
    cls.method("invalidate", &NSTimer::invalidate);
)

NSTimer* NSTimer::timerWithTimeInterval(double interval, NSObject* target, SEL selector, NSObject* userInfo,
                                        bool repeats) {
    auto* t = NSCreate<NSTimer>();
    t->interval_ = interval;
    t->repeats_ = repeats;
    t->target_ = target;
    t->selector_ = selector;
    t->userInfo_ = userInfo;
    return t;
}

NSTimer* NSTimer::timerWithTimeInterval(double interval, bool repeats, std::function<void(NSTimer*)> block) {
    auto* t = NSCreate<NSTimer>();
    t->interval_ = interval;
    t->repeats_ = repeats;
    t->block_ = std::move(block);
    return t;
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(double interval, NSObject* target, SEL selector,
                                                 NSObject* userInfo, bool repeats) {
    NSTimer* t = timerWithTimeInterval(interval, target, selector, userInfo, repeats);
    NSRunLoop::currentRunLoop()->addTimer(t);
    return t;
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                 std::function<void(NSTimer*)> block) {
    NSTimer* t = timerWithTimeInterval(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop()->addTimer(t);
    return t;
}

NSTimer::~NSTimer() = default;

void NSTimer::fire() {
    if (!valid_) return;
    Ref<NSTimer> keep(this);  // the action may invalidate and drop the last reference
    if (block_) {
        // Runs a copy, since the block may call invalidate, which clears block_ and would destroy
        // the closure in mid-call.
        auto block = block_;
        block(this);
    } else if (target_ && selector_) {
        // Held for the same reason: invalidate empties target_ during the call.
        Ref<NSObject> target = target_;
        if (selector_->argumentCount() == 0)
            target->performSelector(selector_);
        else if (performRequest_)
            target->performSelector(selector_, NSArg(userInfo_.get()));
        else
            target->performSelector(selector_, NSArg(static_cast<NSObject*>(this)));
    }
    // Comes after the action, so a one-shot timer still reports itself valid while its action
    // runs.
    if (!repeats_) invalidate();
}

void NSTimer::invalidate() {
    if (!valid_) return;
    // Cleared before the references are dropped, so a destructor they set off can call invalidate
    // again and return at once.
    valid_ = false;
    target_ = nullptr;
    userInfo_ = nullptr;
    block_ = nullptr;
}
