#pragma once
// Lets a repeating timer call an object without keeping it alive: the timer
// holds the heartbeat, the heartbeat only points at the target, and the
// target invalidates the timer before it goes away.
#include "Foundation/NSObject.h"

class NSTimer;

class OFTimerHeartbeat : public NSObject {
    NS_CLASS(OFTimerHeartbeat, NSObject)

    // A repeating timer on the current run loop (autoreleased; the loop keeps it).
    static NSTimer* scheduledTimerWithInterval(double interval, NSObject* target, SEL selector);
    bool initWithTarget(NSObject* target, SEL selector);
    void pulse();

private:
    NSObject* mTarget = nullptr;
    SEL mSelector = nullptr;
};
