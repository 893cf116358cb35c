// Timers and delayed performs on a manual monotonic clock, and run-loop
// modes: what fires in which mode, and what a callback schedules waits for a
// later turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

namespace {

class Performer : public NSObject {
    NS_CLASS(Performer, NSObject)
    std::vector<std::string> calls;
    void ping(NSObject* arg) { calls.push_back(arg ? "ping with object" : "ping"); }
    void pong() { calls.push_back("pong"); }
};
NS_IMPLEMENT_CLASS(Performer, NSObject,
    cls.method("ping:", &Performer::ping);
    cls.method("pong", &Performer::pong);
)

// The thread's loop is shared by the tests: each drains what it scheduled.
class RunLoopClockTest : public testing::Test {
protected:
    NSManualMonotonicClock clock{500.0};
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
};

TEST_F(RunLoopClockTest, TimersAndDelayedPerformsMoveOnlyWithTheManualClock) {
    int fired = 0;
    NSTimer* t = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer*) { ++fired; });
    EXPECT_DOUBLE_EQ(t->fireDate(), 501.0);
    Performer* p = NSCreate<Performer>();
    p->performSelectorAfterDelay(sel("ping:"), nullptr, 0.5);
    p->performSelectorAfterDelay(sel("pong"), nullptr, 0.75);

    // Real time passes, the manual clock stands: nothing fires, and the wait ends.
    EXPECT_FALSE(loop->runOnce(0.05));
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(p->calls.empty());

    clock.advance(0.5);
    EXPECT_TRUE(loop->runOnce(0));
    EXPECT_EQ(p->calls, (std::vector<std::string>{"ping"}));
    // A cancelled request never fires, even when due.
    NSObject::cancelPreviousPerformRequests(p, sel("pong"));
    clock.advance(0.5);
    EXPECT_TRUE(loop->runOnce(0));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(p->calls, (std::vector<std::string>{"ping"}));
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(RunLoopClockTest, ADefaultModeTimerWaitsWhileTheLoopTracks) {
    int defaultFired = 0, commonFired = 0;
    NSTimer* plain = NSTimer::timerWithTimeInterval(0.1, false, [&](NSTimer*) { ++defaultFired; });
    loop->addTimer(plain, NSDefaultRunLoopMode);
    NSTimer* common = NSTimer::timerWithTimeInterval(0.1, false, [&](NSTimer*) { ++commonFired; });
    loop->addTimer(common, NSRunLoopCommonModes);
    clock.advance(0.2);

    // A finger drags: the loop runs in the tracking mode.
    for (int i = 0; i < 3; ++i) loop->runOnce(0, UITrackingRunLoopMode);
    EXPECT_EQ(loop->currentMode(), UITrackingRunLoopMode);
    EXPECT_EQ(defaultFired, 0);
    EXPECT_EQ(commonFired, 1);  // common modes include tracking
    clock.advance(1.0);
    loop->runOnce(0, UITrackingRunLoopMode);
    EXPECT_EQ(defaultFired, 0);

    // The finger lifts: the first default-mode turn fires it.
    EXPECT_TRUE(loop->runOnce(0));
    EXPECT_EQ(defaultFired, 1);
    EXPECT_EQ(loop->currentMode(), NSDefaultRunLoopMode);

    // A timer added in one mode only fires in that mode; in two modes, once.
    int both = 0;
    NSTimer* twice = NSTimer::timerWithTimeInterval(0.1, false, [&](NSTimer*) { ++both; });
    loop->addTimer(twice, NSDefaultRunLoopMode);
    loop->addTimer(twice, UITrackingRunLoopMode);
    EXPECT_EQ(loop->timerCount(), 1u);
    clock.advance(0.1);
    loop->runOnce(0, UITrackingRunLoopMode);
    loop->runOnce(0);
    EXPECT_EQ(both, 1);
}

TEST_F(RunLoopClockTest, ATimerMadeInsideACallbackRunsOnALaterTurn) {
    std::vector<std::string> order;
    NSTimer* first = NSTimer::scheduledTimerWithTimeInterval(0, false, [&](NSTimer*) {
        order.push_back("first");
        NSTimer::scheduledTimerWithTimeInterval(0, false, [&](NSTimer*) { order.push_back("made inside"); });
        loop->perform([&] { order.push_back("task inside"); });
    });
    (void)first;
    EXPECT_TRUE(loop->runOnce(0));
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(loop->runOnce(0));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "task inside", "made inside"}));
    // A repeating timer on the manual clock fires once per due date, skipping missed ones.
    int ticks = 0;
    NSTimer* repeating = NSTimer::scheduledTimerWithTimeInterval(0.25, true, [&](NSTimer*) { ++ticks; });
    clock.advance(1.0);
    loop->runOnce(0);
    loop->runOnce(0);
    EXPECT_EQ(ticks, 1);
    clock.advance(0.25);
    loop->runOnce(0);
    EXPECT_EQ(ticks, 2);
    repeating->invalidate();
    loop->runOnce(0);
}

}  // namespace
