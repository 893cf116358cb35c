// Invocations delivered on their thread's run loop, and run-loop threads.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "OFInvocation.h"
#include "OFRunLoopThread.h"

namespace {

// Sends selectors with no, one or two arguments through OFInvocation and checks what arrives, in
// which order and on which run loop. Callee records each call under a mutex, because calls can
// come from a worker thread while the test thread polls. An undelayed invocation for the current
// thread's own loop has run when invokeWith returns; a delayed one, or one for another thread's
// loop, waits until that loop runs. The tests therefore spin the main loop, with a time limit,
// until the expected calls are recorded.
class Callee : public NSObject {
    NS_CLASS(Callee, NSObject)
    void none() { record("none", nullptr, nullptr); }
    void one(NSObject* a) { record("one", a, nullptr); }
    void two(NSObject* a, NSObject* b) { record("two", a, b); }

    void record(const char* what, NSObject* a, NSObject* b) {
        std::lock_guard<std::mutex> g(lock);
        // A null argument is written as "nil", and an invocation as a fixed word, so the expected
        // texts don't depend on its description.
        calls.push_back(std::string(what) + "(" + (a ? a->description() : "nil") + "," +
                        (b ? (NSCast<OFInvocation>(b) ? std::string("chained") : b->description()) : "nil") + ")");
        // Asked for inside the call, so it names the loop of the delivering thread. It is added
        // under the same lock as the text, so both lists share their indexes.
        loops.push_back(NSRunLoop::currentRunLoop());
    }
    // Hands out a copy made under the lock, so the caller can compare it while other threads go on
    // adding.
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    std::mutex lock;
    std::vector<std::string> calls;
    // The tests read this without the lock, but only after snapshot() has shown enough calls and
    // while no further call is pending.
    std::vector<NSRunLoop*> loops;
};
NS_IMPLEMENT_CLASS(Callee, NSObject,
    cls.method("none", &Callee::none);
    cls.method("one:", &Callee::one);
    cls.method("two:with:", &Callee::two);
)

NSString* invocationStr(const char* s) { return NSString::stringWithString(s); }

// Spins the main loop until the condition holds or two seconds pass.
template <class F>
bool invocationSpinUntil(F done) {
    double end = NSClock::monotonic() + 2.0;
    while (!done() && NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
    // Asked once more, because the last pass of the loop may have met the condition just as time
    // ran out.
    return done();
}

}  // namespace

TEST(OFInvocation, ArgumentsByTheCalleesSignature) {
    auto* c = NSCreate<Callee>();
    OFInvocation* chained = OFInvocation::invocationForTarget(c, sel("none"));
    // On its own thread with no delay: called before invokeWith returns.
    OFInvocation::invocationForTarget(c, sel("none"))->invokeWith(invocationStr("x"));
    OFInvocation::invocationForTarget(c, sel("one:"))->invokeWith(invocationStr("x"));
    OFInvocation::invocationForTarget(c, sel("two:with:"), chained)->invokeWith(invocationStr("x"));
    OFInvocation::invocationForTargetWithUserParam(c, sel("two:with:"), invocationStr("user"))
        ->invokeWith(invocationStr("x"));
    // With both a chained invocation and a user parameter, the user parameter becomes the second
    // argument. Plain invoke() passes nil as the first, which gives "two(nil,user)".
    auto* both = OFInvocation::invocationForTarget(c, sel("two:with:"), chained);
    both->setUserParam(invocationStr("user"));
    both->invoke();
    EXPECT_EQ(c->snapshot(), (std::vector<std::string>{"none(nil,nil)", "one(x,nil)", "two(x,chained)",
                                                       "two(x,user)", "two(nil,user)"}));
}

TEST(OFInvocation, NilTargetAndMissingSelector) {
    NSLogCapture log;
    // A nil target is skipped silently, as a message to nil would be; only a missing selector on a
    // real object is logged.
    OFInvocation::invocationForTarget(nullptr, sel("one:"))->invokeWith(invocationStr("x"));
    EXPECT_TRUE(log.lines().empty());
    auto* c = NSCreate<Callee>();
    OFInvocation::invocationForTarget(c, sel("missing:"))->invokeWith(invocationStr("x"));
    ASSERT_EQ(log.lines().size(), 1u);
    // The message is checked in two parts because the text between them describes the object.
    EXPECT_NE(log.lines()[0].find("OFInvocation error: object "), std::string::npos);
    EXPECT_NE(log.lines()[0].find(" does not have selector missing:"), std::string::npos);
    EXPECT_TRUE(c->snapshot().empty());
}

TEST(OFInvocation, DelayedDeliveryWaitsForTheRunLoop) {
    auto* c = NSCreate<Callee>();
    double start = NSClock::monotonic();
    OFInvocation::invocationForTarget(c, sel("one:"))->invokeWith(invocationStr("late"), 0.05);
    EXPECT_TRUE(c->snapshot().empty());
    ASSERT_TRUE(invocationSpinUntil([&] { return !c->snapshot().empty(); }));
    // The limit is 5 ms under the requested 50 ms, which leaves room for timer rounding.
    EXPECT_GE(NSClock::monotonic() - start, 0.045);
    EXPECT_EQ(c->snapshot()[0], "one(late,nil)");
}

TEST(OFInvocation, MadeOnAWorkerDeliversOnTheTargetThread) {
    auto* c = NSCreate<Callee>();
    OFRunLoopThread* worker = OFRunLoopThread::runLoop();
    NSRunLoop* workerLoop = worker->thread();
    // If the two loops were the same, the checks of c->loops below would prove nothing.
    ASSERT_NE(workerLoop, NSRunLoop::mainRunLoop());
    // From the worker to the main thread, with and without delay.
    std::thread([c] {
        // This runs on a plain thread, not on the worker made above. No loop is named, and the
        // calls still land on the main loop. The join makes sure that both are queued before the
        // test looks.
        OFInvocation::invocationForTarget(c, sel("one:"))->invokeWith(NSString::stringWithString("a"));
        OFInvocation::invocationForTargetWithUserParam(c, sel("two:with:"), NSString::stringWithString("u"))
            ->invokeWith(NSString::stringWithString("b"), 0.02);
    }).join();
    EXPECT_TRUE(c->snapshot().empty());  // nothing runs until the main loop does
    ASSERT_TRUE(invocationSpinUntil([&] { return c->snapshot().size() == 2; }));
    EXPECT_EQ(c->snapshot(), (std::vector<std::string>{"one(a,nil)", "two(b,u)"}));
    EXPECT_EQ(c->loops[0], NSRunLoop::mainRunLoop());
    EXPECT_EQ(c->loops[1], NSRunLoop::mainRunLoop());
    // From the main thread to the worker's loop, delayed and not.
    OFInvocation::invocationForTarget(c, sel("none"), workerLoop)->invoke();
    // The delay puts this call after the undelayed one, so it is entry 3. The worker's own thread
    // runs both; spinning the main loop only passes the time.
    OFInvocation::invocationForTarget(c, sel("one:"), workerLoop)->invokeWith(invocationStr("w"), 0.02);
    ASSERT_TRUE(invocationSpinUntil([&] { return c->snapshot().size() == 4; }));
    EXPECT_EQ(c->loops[2], workerLoop);
    EXPECT_EQ(c->loops[3], workerLoop);
    EXPECT_EQ(c->snapshot()[3], "one(w,nil)");

    // The loop is told to end first, then the wait gives its thread up to two seconds; only after
    // that is isFinished expected to be true.
    worker->terminateRunLoop();
    EXPECT_TRUE(worker->runLoopHolder()->waitUntilFinished(2.0));
    EXPECT_TRUE(worker->isFinished());
}
