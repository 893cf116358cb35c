/*
 * Checks when display links fire and what time their targets see, in manual, fixed-step and
 * real-time mode. Targets record every callback, and the tests compare the records with the counts
 * returned by tick() and refreshIfDue(), or with the time the run loop was given. The mode is
 * static state shared by all links, so what one test sets outlives it unless it is set back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "HeadlessGL.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CADisplayLink.h"

namespace {
// Samples three clocks in each callback, so equal indices in the three vectors belong to the same
// frame.
class Counter : public NSObject {
    NS_CLASS(Counter, NSObject)
    std::vector<double> stamps;
    std::vector<double> wallClock;
    std::vector<double> mediaTime;
    // Left null, the link runs until the test invalidates it.
    CADisplayLink* stopAfter = nullptr;
    size_t limit = 0;
    void step(CADisplayLink* link) {
        stamps.push_back(link->timestamp());
        wallClock.push_back(NSClock::now());
        mediaTime.push_back(CACurrentMediaTime());
        // Checked after the samples are stored, so with a limit of 5 the fifth frame is recorded
        // in full before the link is invalidated.
        if (stopAfter && stamps.size() == limit) stopAfter->invalidate();
    }
};
NS_IMPLEMENT_CLASS(Counter, NSObject, cls.method("step:", &Counter::step);)

class DisplayLinkTest : public HeadlessGLTest {};

// Counts refreshes; may try to let a refresh through from inside one.
class WaitCounter : public NSObject {
    NS_CLASS(WaitCounter, NSObject)
    void frame() {
        ++frames;
        // Calling an empty std::function throws, hence the check. The frame is counted first, so
        // `frames` includes the one that makes the nested call.
        if (nested) nestedFired += nested();
    }
    int frames = 0;
    int nestedFired = 0;
    std::function<int()> nested;
};
NS_IMPLEMENT_CLASS(WaitCounter, NSObject, cls.method("frame", &WaitCounter::frame);)

TEST_F(DisplayLinkTest, FrameIntervalAndFixedStepTimestamps) {
    CADisplayLink::setMode(CADisplayLinkMode::Manual);
    Ref<Counter> counter = Ref<Counter>::adopt(new Counter());
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(counter, sel("step:"));
    link->setFrameInterval(2);
    link->setFrameInterval(0);  // ignored
    EXPECT_EQ(link->frameInterval(), 2);
    EXPECT_EQ(link->duration(), 1.0 / 60.0);
    link->addToRunLoop(NSRunLoop::currentRunLoop());
    // One reference is the test's own from adopt(), the other the link's; invalidate() below
    // brings the count back to 1.
    EXPECT_EQ(counter->retainCount(), 2u);  // the link retains its target

    std::vector<int> fired;
    for (int i = 0; i < 6; ++i) fired.push_back(CADisplayLink::tick());
    // tick() returns how many callbacks ran: with an interval of 2, ticks 1, 3 and 5 only count
    // and ticks 2, 4 and 6 fire, which gives three stamps.
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    ASSERT_EQ(counter->stamps.size(), 3u);
    // Every second refresh, each refresh exactly 1/60 s after the last.
    EXPECT_NEAR(counter->stamps[1] - counter->stamps[0], 2.0 / 60.0, 1e-9);  // the clock's magnitude costs bits
    EXPECT_NEAR(counter->stamps[2] - counter->stamps[1], 2.0 / 60.0, 1e-9);
    EXPECT_EQ(link->timestamp(), counter->stamps.back());

    link->setPaused(true);
    EXPECT_EQ(CADisplayLink::tick(), 0);
    link->setPaused(false);

    link->invalidate();
    EXPECT_EQ(counter->retainCount(), 1u);
    EXPECT_EQ(CADisplayLink::tick(), 0);
    // Still the three stamps from the six ticks, so neither the paused tick nor the one after
    // invalidate() reached the target.
    EXPECT_EQ(counter->stamps.size(), 3u);
}

TEST_F(DisplayLinkTest, FixedStepRunsFromTheRunLoopAndDrivesTheWallAndAnimationClocks) {
    CADisplayLink::setMode(CADisplayLinkMode::FixedStep, true);
    Ref<Counter> counter = Ref<Counter>::adopt(new Counter());
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(counter, sel("step:"));
    counter->stopAfter = link;
    counter->limit = 5;
    link->addToRunLoop(NSRunLoop::mainRunLoop());
    // The limit is measured on the monotonic clock because the wall clock moves with the frames
    // here and would stand still if none came.
    double deadline = NSClock::monotonic() + 5;
    while (counter->stamps.size() < 5 && NSClock::monotonic() < deadline) NSRunLoop::mainRunLoop()->runOnce(0.01);
    ASSERT_EQ(counter->stamps.size(), 5u);
    EXPECT_FALSE(link->isValid());  // invalidated from inside its own callback
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(counter->stamps[i] - counter->stamps[i - 1], 1.0 / 60.0, 1e-9);
        // Looser than the other tolerances: doubles near a billion seconds lie about 1.2e-7 apart,
        // so a wall time of that size cannot be held to 1e-9.
        EXPECT_NEAR(counter->wallClock[i] - counter->wallClock[i - 1], 1.0 / 60.0, 1e-6);
        // Animations see the same frames, however fast the loop turns.
        EXPECT_NEAR(counter->mediaTime[i] - counter->mediaTime[i - 1], 1.0 / 60.0, 1e-9);
        // Exact, because within a callback the animation clock must read the frame's own
        // timestamp, not a time sampled later.
        EXPECT_EQ(counter->mediaTime[i] - counter->stamps[i], 0.0);
    }
    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
    double t1 = NSClock::now();
    double t2 = NSClock::now();
    EXPECT_GE(t2, t1);  // the system clock again
    {
        NSManualMonotonicClock machine(42.0);
        EXPECT_EQ(CACurrentMediaTime(), 42.0);  // the monotonic clock again
    }
    // Invalidating the link must also take its timer off the main run loop, or it would linger
    // there for later tests.
    EXPECT_EQ(NSRunLoop::mainRunLoop()->timerCount(), 0u);
}

TEST_F(DisplayLinkTest, RealTimeFiresAboutSixtyTimesASecond) {
    // No mode is set here, so the test needs real time to be in force when it starts.
    Ref<Counter> counter = Ref<Counter>::adopt(new Counter());
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(counter, sel("step:"));
    link->addToRunLoop(NSRunLoop::mainRunLoop());
    NSRunLoop::mainRunLoop()->runUntil(NSClock::monotonic() + 0.25);
    link->invalidate();
    // 15 refreshes in a quarter second; allow for a loaded machine.
    EXPECT_GE(counter->stamps.size(), 5u);
    // 0.25 s at 60 a second is 15; the two extra leave room for refreshes at either end of the
    // span.
    EXPECT_LE(counter->stamps.size(), 17u);
    for (size_t i = 1; i < counter->stamps.size(); ++i) EXPECT_GT(counter->stamps[i], counter->stamps[i - 1]);
}

// A thread waiting on something else lets due refreshes through, but never
// inside a refresh that is running already.
TEST(DisplayLinkWaits, RefreshIfDueFiresOnlyWhenDueAndNeverNested) {
    struct Restore {
        // A destructor puts the mode back however the test is left.
        ~Restore() { CADisplayLink::setMode(CADisplayLinkMode::RealTime); }
    } restore;
    CADisplayLink::setMode(CADisplayLinkMode::Manual);
    WaitCounter* counter = NSMakeAutoreleased<WaitCounter>([](WaitCounter* c) { return c->init(); });
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(counter, sel("frame"));
    link->addToRunLoop(NSRunLoop::currentRunLoop());
    EXPECT_EQ(CADisplayLink::refreshIfDue(), 0);  // manual: only tick() refreshes

    CADisplayLink::setMode(CADisplayLinkMode::FixedStep);
    EXPECT_EQ(CADisplayLink::refreshIfDue(), 1);  // always due
    // A wait that begins inside a frame lets no frame through.
    counter->nested = [] { return CADisplayLink::refreshIfDue(); };
    EXPECT_EQ(CADisplayLink::refreshIfDue(), 1);
    // Fixed step is always due, so a zero here comes from the frame already running, not from the
    // timing.
    EXPECT_EQ(counter->nestedFired, 0);
    EXPECT_EQ(counter->frames, 2);
    counter->nested = nullptr;

    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
    // The result is ignored because a refresh may or may not be due at this point; afterwards one
    // has just been taken, so the next call must find nothing.
    CADisplayLink::refreshIfDue();
    const int before = counter->frames;
    EXPECT_EQ(CADisplayLink::refreshIfDue(), 0);  // not a refresh period later yet
    // One and a half periods pass the next refresh but not the one after it. The loop spins
    // without turning the run loop, so the link cannot fire before the call below.
    const double until = NSClock::monotonic() + CADisplayLink::kRefreshPeriod * 1.5;
    while (NSClock::monotonic() < until) {
    }
    EXPECT_EQ(CADisplayLink::refreshIfDue(), 1);
    EXPECT_EQ(counter->frames, before + 1);
    link->invalidate();
}

}  // namespace
