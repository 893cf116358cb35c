#pragma once
// Timers on a run loop. A target/selector timer retains its target until it is
// invalidated; the selector receives the timer when it takes one argument.
#include <functional>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSRunLoop;

class NSTimer : public NSObject {
    NS_CLASS(NSTimer, NSObject)

    // Unscheduled timers (autoreleased).
    static NSTimer* timerWithTimeInterval(double interval, NSObject* target, SEL selector, NSObject* userInfo,
                                          bool repeats);
    static NSTimer* timerWithTimeInterval(double interval, bool repeats, std::function<void(NSTimer*)> block);
    // The same, added to the current thread's run loop.
    static NSTimer* scheduledTimerWithTimeInterval(double interval, NSObject* target, SEL selector,
                                                   NSObject* userInfo, bool repeats);
    static NSTimer* scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                   std::function<void(NSTimer*)> block);

    ~NSTimer() override;

    // Runs the timer's action now; a one-shot timer is then invalidated.
    void fire();
    void invalidate();
    bool isValid() const { return valid_; }
    double timeInterval() const { return interval_; }
    NSObject* userInfo() const { return userInfo_; }
    NSObject* target() const { return target_; }
    SEL selector() const { return selector_; }
    // Monotonic seconds of the next firing.
    double fireDate() const { return fireDate_; }
    void setFireDate(double monotonicDate) { fireDate_ = monotonicDate; }

    // Marks a timer made by performSelectorAfterDelay (cancellable as such).
    void setPerformRequest(bool v) { performRequest_ = v; }
    bool isPerformRequest() const { return performRequest_; }

private:
    friend class NSRunLoop;
    double interval_ = 0;
    double fireDate_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    bool performRequest_ = false;
    Ref<NSObject> target_;
    SEL selector_ = nullptr;
    Ref<NSObject> userInfo_;
    std::function<void(NSTimer*)> block_;
};
