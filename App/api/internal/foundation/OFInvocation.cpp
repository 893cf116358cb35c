/*
 * Packs a target, a selector and up to two arguments into a closure and hands it to
 * OFInvocationDelay with the run loop and the delay. The factories all go through one helper into
 * initWithTarget and differ in which parts they leave null. A guard kept per thread can be
 * attached while posting and is asked again just before the call runs.
 */
#include "OFInvocation.h"

#include "Foundation/NSLog.h"
#include "OFInvocationDelay.h"

NS_IMPLEMENT_CLASS(OFInvocation, NSObject)

namespace {
OFInvocation* makeInvocation(NSObject* target, SEL selector, OFInvocation* chained, NSObject* userParam,
                             NSRunLoop* thread) {
    return NSMakeAutoreleased<OFInvocation>(
        [&](OFInvocation* i) { return i->initWithTarget(target, selector, chained, userParam, thread); });
}
}  // namespace

OFInvocation* OFInvocation::invocationForTarget(NSObject* target, SEL selector) {
    return makeInvocation(target, selector, nullptr, nullptr, NSRunLoop::mainRunLoop());
}
OFInvocation* OFInvocation::invocationForTarget(NSObject* target, SEL selector, NSRunLoop* thread) {
    return makeInvocation(target, selector, nullptr, nullptr, thread);
}
OFInvocation* OFInvocation::invocationForTarget(NSObject* target, SEL selector, OFInvocation* chained) {
    return makeInvocation(target, selector, chained, nullptr, NSRunLoop::mainRunLoop());
}
OFInvocation* OFInvocation::invocationForTarget(NSObject* target, SEL selector, OFInvocation* chained,
                                                NSRunLoop* thread) {
    return makeInvocation(target, selector, chained, nullptr, thread);
}
OFInvocation* OFInvocation::invocationForTargetWithUserParam(NSObject* target, SEL selector, NSObject* userParam) {
    return makeInvocation(target, selector, nullptr, userParam, NSRunLoop::mainRunLoop());
}
OFInvocation* OFInvocation::invocationForTargetWithUserParam(NSObject* target, SEL selector, NSObject* userParam,
                                                             NSRunLoop* thread) {
    return makeInvocation(target, selector, nullptr, userParam, thread);
}

bool OFInvocation::initWithTarget(NSObject* target, SEL selector, OFInvocation* chained, NSObject* userParam,
                                  NSRunLoop* thread) {
    setTarget(target);
    setSelector(selector);
    setChainedInvocation(chained);
    setUserParam(userParam);
    // A null run loop means the main thread's.
    setThread(thread ? thread : NSRunLoop::mainRunLoop());
    return true;
}

namespace {
// Each thread has its own guard, so setting one doesn't affect calls posted from other threads.
thread_local std::function<bool()> t_postedCallsGuard;
}  // namespace

void OFInvocation::guardCallsPostedFromThisThread(std::function<bool()> stillWanted) {
    t_postedCallsGuard = std::move(stillWanted);
}

void OFInvocation::invokeWith(NSObject* object, double delay) {
    if (!target_) return;
    // Looked up before posting, since the method's argument count decides the form of the call; an
    // unknown selector is logged and nothing is posted.
    const NSMethod* method = selector_ ? target_->getClass()->lookup(selector_) : nullptr;
    if (!method) {
        NSLog("OFInvocation error: object %@ does not have selector %s", target_.get(),
              NSStringFromSelector(selector_));
        return;
    }
    // The prepared call holds its receiver and arguments until it has run.
    unsigned arguments = method->argumentCount + 2;  // receiver and selector included
    Ref<NSObject> target = target_, first = object;
    // The user parameter takes the second place, and the chained invocation gets it only when
    // there is none.
    Ref<NSObject> second = userParam_ ? userParam_.get() : static_cast<NSObject*>(chainedInvocation_.get());
    SEL s = selector_;
    OFInvocationDelay::Call call;
    // A method without parameters counts 2 here, one with a single parameter 3, and from 4 on both
    // objects are passed.
    if (arguments < 3) {
        // The closures capture references of their own instead of this invocation, so changing or
        // releasing it after posting doesn't alter the call.
        call = [target, s] { target->performSelector(s); };
    } else if (arguments == 3) {
        call = [target, s, first] { target->performSelector(s, NSArg(first.get())); };
    } else {
        call = [target, s, first, second] { target->performSelector(s, NSArg(first.get()), NSArg(second.get())); };
    }
    // The guard is copied into the call, so clearing or replacing it later leaves calls already
    // posted under the old one.
    if (t_postedCallsGuard)
        call = [inner = std::move(call), wanted = t_postedCallsGuard] {
            if (wanted()) inner();
        };
    OFInvocationDelay::invocationDelayWithInvocation(std::move(call), thread_, delay);
}
