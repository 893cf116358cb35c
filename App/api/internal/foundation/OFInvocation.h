#pragma once
// A call to make later on a given thread: target, selector, an optional
// chained invocation, an optional user parameter. A thread is named by its
// run loop; the constructors without one take the main thread's.
// The callee takes zero, one or two object arguments: the delivered object,
// then the user parameter (or, without one, the chained invocation).
#include <functional>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"

class OFInvocation : public NSObject {
    NS_CLASS(OFInvocation, NSObject)

    // Autoreleased.
    static OFInvocation* invocationForTarget(NSObject* target, SEL selector);
    static OFInvocation* invocationForTarget(NSObject* target, SEL selector, NSRunLoop* thread);
    static OFInvocation* invocationForTarget(NSObject* target, SEL selector, OFInvocation* chained);
    static OFInvocation* invocationForTarget(NSObject* target, SEL selector, OFInvocation* chained,
                                             NSRunLoop* thread);
    static OFInvocation* invocationForTargetWithUserParam(NSObject* target, SEL selector, NSObject* userParam);
    static OFInvocation* invocationForTargetWithUserParam(NSObject* target, SEL selector, NSObject* userParam,
                                                          NSRunLoop* thread);
    bool initWithTarget(NSObject* target, SEL selector, OFInvocation* chained, NSObject* userParam,
                        NSRunLoop* thread);

    // From any thread; never waits for the call. A nil target does nothing.
    void invokeWith(NSObject* object, double delay);
    void invokeWith(NSObject* object) { invokeWith(object, 0.0); }
    void invoke() { invokeWith(nullptr, 0.0); }
    // Calls posted from the calling thread from now on are made only if
    // `stillWanted` answers true on their own thread when their turn comes (a
    // request thread sets it, so that nothing it hands on outlives its
    // client); nullptr clears it.
    static void guardCallsPostedFromThisThread(std::function<bool()> stillWanted);

    NSObject* target() const { return target_; }
    void setTarget(NSObject* target) { target_ = target; }
    SEL selector() const { return selector_; }
    void setSelector(SEL selector) { selector_ = selector; }
    OFInvocation* chainedInvocation() const { return chainedInvocation_; }
    void setChainedInvocation(OFInvocation* chained) { chainedInvocation_ = chained; }
    NSRunLoop* thread() const { return thread_; }
    void setThread(NSRunLoop* thread) { thread_ = thread; }
    NSObject* userParam() const { return userParam_; }
    void setUserParam(NSObject* userParam) { userParam_ = userParam; }

private:
    Ref<NSObject> target_;
    SEL selector_ = nullptr;
    Ref<OFInvocation> chainedInvocation_;
    Ref<NSRunLoop> thread_;
    Ref<NSObject> userParam_;
};
