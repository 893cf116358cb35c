/*
 * Hands a prepared call to the thread of a run loop, then runs it there, straight away for a delay
 * of zero or from a one-shot timer otherwise. The posted block and the timer each capture a Ref,
 * which keeps this object alive until the call has run.
 */
#include "OFInvocationDelay.h"

#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFRunLoopThread.h"

NS_IMPLEMENT_CLASS(OFInvocationDelay, NSObject)

OFInvocationDelay* OFInvocationDelay::invocationDelayWithInvocation(Call invocation, NSRunLoop* thread, double delay) {
    return NSMakeAutoreleased<OFInvocationDelay>(
        [&](OFInvocationDelay* d) { return d->initWithInvocation(std::move(invocation), thread, delay); });
}

bool OFInvocationDelay::initWithInvocation(Call invocation, NSRunLoop* thread, double delay) {
    invocation_ = std::move(invocation);
    delay_ = delay;
    if (!thread || OFRunLoopThread::isCurrentThread(thread)) {
        invokeWithDelay();
    } else {
        Ref<OFInvocationDelay> keep(this);
        thread->perform([keep] { keep->invokeWithDelay(); });
    }
    return true;
}

void OFInvocationDelay::invokeWithDelay() {
    // With no hop needed and a zero delay, the call has already run when initWithInvocation
    // returns.
    if (delay_ == 0.0) {
        invoke();
        return;
    }
    Ref<OFInvocationDelay> keep(this);
    NSTimer* t = NSTimer::timerWithTimeInterval(delay_, false, [keep](NSTimer*) { keep->invoke(); });
    NSRunLoop::currentRunLoop()->addTimer(t);
}

void OFInvocationDelay::invoke() {
    if (invocation_) invocation_();
}
