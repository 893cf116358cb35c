#pragma once
// Carries a prepared call to its thread and runs it there, at once or after a
// delay on that thread's run loop. Lives only while a delivery is pending.
#include <functional>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"

class OFInvocationDelay : public NSObject {
    NS_CLASS(OFInvocationDelay, NSObject)

    using Call = std::function<void()>;

    // Starts the delivery at once.
    static OFInvocationDelay* invocationDelayWithInvocation(Call invocation, NSRunLoop* thread, double delay);
    bool initWithInvocation(Call invocation, NSRunLoop* thread, double delay);
    void invokeWithDelay();
    void invoke();

    double delay() const { return delay_; }

private:
    Call invocation_;
    double delay_ = 0;
};
