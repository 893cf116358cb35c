/*
 * Relays timer ticks to a target through a small object that the timer calls by the registered
 * name "pulse".
 */
#include "OFTimerHeartbeat.h"

#include "Foundation/NSTimer.h"

NS_IMPLEMENT_CLASS(OFTimerHeartbeat, NSObject,
    cls.method("pulse", &OFTimerHeartbeat::pulse);
)

NSTimer* OFTimerHeartbeat::scheduledTimerWithInterval(double interval, NSObject* target, SEL selector) {
    auto* beat = NSMakeAutoreleased<OFTimerHeartbeat>(
        [&](OFTimerHeartbeat* h) { return h->initWithTarget(target, selector); });
    return NSTimer::scheduledTimerWithTimeInterval(interval, beat, sel("pulse"), nullptr, true);
}

bool OFTimerHeartbeat::initWithTarget(NSObject* target, SEL selector) {
    mTarget = target;
    mSelector = selector;
    return true;
}

void OFTimerHeartbeat::pulse() {
    // mTarget is not cleared when the target is destroyed, so this check covers only a target or
    // selector given as null.
    if (mTarget && mSelector) mTarget->performSelector(mSelector);
}
