#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CADisplayClock.h"
#include "QuartzCore/CADisplayLink.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

void busyFor(int64_t ns) {
    const int64_t until = CADisplayClock::now() + ns;
    while (CADisplayClock::now() < until) {
    }
}

class Stamps : public NSObject {
    NS_CLASS(Stamps, NSObject)
    std::vector<int64_t> fired;  // CADisplayClock::now() as each refresh began
    size_t lateFrame = SIZE_MAX;  // this refresh's work runs for 1.5 refreshes
    void frame() {
        fired.push_back(CADisplayClock::now());
        if (fired.size() - 1 == lateFrame) busyFor(kSecond / 40);
    }
};
NS_IMPLEMENT_CLASS(Stamps, NSObject, cls.method("frame", &Stamps::frame);)

// A frame shown in a window whose present is slow: drawing, the wait for the
// refresh, then a present that takes most of a refresh (as Mesa's EGL on X11
// sending the frame through the server's socket). The work is spent on the
// clock the test gives it.
class SlowPresents : public NSObject {
    NS_CLASS(SlowPresents, NSObject)
    std::vector<int64_t> shown;
    int64_t drawing = 0, present = 0;
    std::function<void(int64_t)> spend;
    void frame() {
        spend(drawing);
        shown.push_back(CADisplayClock::shared().waitForNextRefresh());
        spend(present);
    }
};
NS_IMPLEMENT_CLASS(SlowPresents, NSObject, cls.method("frame", &SlowPresents::frame);)

// Drives a real-time display link on `target` from the main run loop until
// `frames` (the target's own record of its frames) holds `enough` or
// `seconds` have passed; the link is gone afterwards.
void runLinkInRealTime(NSObject* target, const std::vector<int64_t>& frames, size_t enough, double seconds) {
    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(target, sel("frame"));
    link->addToRunLoop(NSRunLoop::mainRunLoop());
    const double until = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < until && frames.size() < enough) NSRunLoop::mainRunLoop()->runOnce(0.05);
    link->invalidate();
}

}  // namespace

// The n-th refresh lies at origin + n / rate seconds, rounded down to the
// nanosecond, however far from the origin: nothing accumulates, and the
// refreshes around any moment are found exactly at the boundaries.
TEST(DisplayClock, RefreshesLieOnAGridThatNeverDrifts) {
    CADisplayClock clock(60);
    const int64_t origin = 5'000'000'000'000;  // a machine up for about 83 minutes
    clock.setOrigin(origin);
    struct Case {
        int64_t n, time;
    };
    const Case refreshes[] = {
        {0, origin},
        {1, origin + 16'666'666},
        {2, origin + 33'333'333},
        {3, origin + 50'000'000},
        {60, origin + kSecond},
        {60 * 3600 * 24, origin + 3600 * 24 * kSecond},  // a day later, to the nanosecond
        {-1, origin - 16'666'667},
    };
    for (const Case& c : refreshes) {
        EXPECT_EQ(clock.refreshTime(c.n), c.time) << "refresh " << c.n;
        // On a refresh, before it by a nanosecond, and after it by one.
        EXPECT_EQ(clock.refreshAtOrBefore(c.time), c.time) << "refresh " << c.n;
        EXPECT_EQ(clock.refreshAfter(c.time), clock.refreshTime(c.n + 1)) << "refresh " << c.n;
        EXPECT_EQ(clock.refreshAtOrBefore(c.time - 1), clock.refreshTime(c.n - 1)) << "refresh " << c.n;
        EXPECT_EQ(clock.refreshAfter(c.time - 1), c.time) << "refresh " << c.n;
        EXPECT_EQ(clock.refreshAtOrBefore(c.time + 1), c.time) << "refresh " << c.n;
    }
    // Other rates divide the second as evenly.
    CADisplayClock slow(24);
    slow.setOrigin(0);
    EXPECT_EQ(slow.refreshTime(24), kSecond);
    EXPECT_EQ(slow.refreshAfter(kSecond / 24 * 5 + 10), slow.refreshTime(6));
}

// Each frame's work (the present of the last frame, then its own drawing) on
// a clock of the test's own: a frame ready before its refresh waits for it,
// one ready after it is shown at once, and the frame after a late one comes a
// whole refresh after it. So every interval between two shown frames is the
// longer of one refresh and the work between them: a slow present costs its
// own time, never a skipped refresh, and nothing bunches up after a late
// frame however late it was.
TEST(DisplayClock, ALateFrameIsShownAtOnceAndTheNextComesAWholeRefreshLater) {
    constexpr int64_t ms = 1'000'000;
    const int64_t period = kSecond / 60;
    struct Case {
        const char* name;
        int64_t present;               // each present, after the wait
        std::vector<int64_t> drawing;  // each frame's drawing, before its wait
        uint64_t late, missed;         // the frames shown late; the refreshes nobody was shown at
    };
    const std::vector<int64_t> steady(30, 4 * ms);
    std::vector<int64_t> oneSlow = steady, oneVerySlow = steady, slowThenFast(15, 9 * ms);
    oneSlow[10] = 20 * ms;      // ready 4.3 ms after its refresh
    oneVerySlow[10] = 45 * ms;  // ready after its refresh and the one after it
    slowThenFast.resize(30, 2 * ms);
    const Case cases[] = {
        {"drawing and present fit a refresh", 1 * ms, steady, 0, 0},
        // An X server fed through its socket: 11 ms a present, 17 with the drawing.
        {"the present alone takes most of a refresh", 11 * ms, std::vector<int64_t>(30, 6 * ms), 29, 0},
        {"a present just short of a refresh", 12 * ms, std::vector<int64_t>(30, 4 * ms), 0, 0},
        {"one frame runs past its refresh", 1 * ms, oneSlow, 1, 0},
        {"one frame runs past two refreshes", 1 * ms, oneVerySlow, 1, 1},
        {"slow frames, then fast ones", 9 * ms, slowThenFast, 14, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t t = 7'000'000'000'000;  // a machine up for about two hours
        CADisplayClock clock(60);
        clock.setTimeSource([&t] { return t; }, [&t](int64_t deadline) { t = std::max(t, deadline); });
        std::vector<int64_t> shown;
        for (size_t i = 0; i < c.drawing.size(); ++i) {
            t += c.drawing[i];
            const int64_t ready = t;
            shown.push_back(clock.waitForNextRefresh());
            // Shown at the time answered, which is never before the frame was ready.
            EXPECT_EQ(shown.back(), t) << "frame " << i;
            EXPECT_GE(shown.back(), ready) << "frame " << i;
            EXPECT_EQ(clock.lastRefreshWaitedFor(), shown.back()) << "frame " << i;
            t += c.present;
        }
        for (size_t i = 1; i < shown.size(); ++i) {
            const int64_t work = c.present + c.drawing[i];
            const int64_t interval = shown[i] - shown[i - 1];
            // The grid divides the second to the nanosecond: a refresh is 16,666,666 or 16,666,667 ns.
            if (work > period) {
                EXPECT_EQ(interval, work) << "frame " << i;
            }
            else EXPECT_NEAR(static_cast<double>(interval), static_cast<double>(period), 1.0) << "frame " << i;
        }
        const CADisplayClock::Statistics stats = clock.statistics();
        EXPECT_EQ(stats.waits, c.drawing.size());
        EXPECT_EQ(stats.lateFrames, c.late);
        EXPECT_EQ(stats.missedRefreshes, c.missed);
    }
}

// The same on the machine's clock: frames are never shown before their
// refresh, never two within one refresh, and a frame whose work runs past its
// refresh is shown then, not a refresh later.
TEST(DisplayClock, FramesWaitForTheNextRefreshAndALateOneIsShownAtOnce) {
    CADisplayClock clock(100);  // 10 ms refreshes keep the test short
    const int64_t period = kSecond / 100;
    std::vector<int64_t> shown, returned;
    for (int frame = 0; frame < 12; ++frame) {
        busyFor(frame == 6 ? period * 3 / 2 : period / 5);  // the frame's own work
        shown.push_back(clock.waitForNextRefresh());
        returned.push_back(CADisplayClock::now());
    }
    EXPECT_LT(returned[0] - shown[0], period) << "the first frame waited";
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(returned[i], shown[i]) << "frame " << i << " was shown before its refresh";
        if (i == 0) continue;
        EXPECT_GE(shown[i] - shown[i - 1], period - 1) << "frames " << i - 1 << " and " << i << " share a refresh";
    }
    // The late frame's work took one and a half refreshes: it is shown when
    // done, not held for the refresh after, which the clock counts as a late
    // frame. (How long after its refresh depends on how a loaded machine
    // schedules the thread; the exact intervals are tested on a clock of the
    // test's own above.)
    EXPECT_GE(shown[6] - shown[5], period * 3 / 2);
    const CADisplayClock::Statistics stats = clock.statistics();
    EXPECT_EQ(stats.waits, 12u);
    EXPECT_GE(stats.lateFrames, 1u);
}

// A wait ends at its deadline, never before it, on a thread whose timer
// slack was brought to its least; the time is told as asleep or spinning.
TEST(DisplayClock, WaitsEndAtTheirDeadlineAndSayWhatTheyCost) {
    std::thread waiter([] {
        CADisplayClock clock;
        int64_t deadline = CADisplayClock::now();
        for (int i = 0; i < 15; ++i) {
            deadline += 10'000'000;
            clock.waitUntil(deadline);
            EXPECT_GE(CADisplayClock::now(), deadline) << "wait " << i << " ended early";
        }
        EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
        const CADisplayClock::Statistics stats = clock.statistics();
        EXPECT_GT(stats.sleptNs, 0);
        EXPECT_GT(stats.spunNs, 0);
        // Most of the waiting is asleep: the spin is 2 ms at most, however
        // late the machine wakes the thread.
        EXPECT_GT(stats.sleptNs, 2 * stats.spunNs);
        EXPECT_GE(clock.spinMarginNs(), 40'000);
        EXPECT_LE(clock.spinMarginNs(), 2'000'000);
        // A deadline already passed returns at once.
        const int64_t before = CADisplayClock::now();
        clock.waitUntil(before - 1'000'000);
        EXPECT_LT(CADisplayClock::now() - before, 1'000'000);
    });
    waiter.join();
}

// The spin before a deadline starts where all but the rarest of the last
// sleeps had woken: a machine whose wake-ups straggle a few times in a
// hundred is spun for, a stall once in a while is not (it would keep the
// processor spinning for the frames after it), and only recent sleeps count.
TEST(DisplayClock, TheSpinCoversAllButTheRarestLateWakeUps) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int64_t>> sleeps;  // runs of (count, overrun), oldest first
        int64_t margin;
    };
    const std::vector<Case> cases = {
        {"steady", {{128, 80'000}}, 130'000},
        {"on time, the least spin still", {{128, 0}}, 50'000},
        {"two stalls in 128 ignored", {{60, 80'000}, {1, 4'000'000}, {66, 80'000}, {1, 4'000'000}}, 130'000},
        {"stragglers one in 26 covered", {{40, 80'000}, {5, 400'000}, {83, 80'000}}, 450'000},
        {"always very late, the spin bounded", {{128, 5'000'000}}, 2'000'000},
        {"only the last 128 sleeps", {{128, 1'000'000}, {128, 80'000}}, 130'000},
    };
    for (const Case& c : cases) {
        CADisplayClock clock;
        for (const auto& [count, overrun] : c.sleeps)
            for (int i = 0; i < count; ++i) clock.noteSleepOverrun(overrun);
        EXPECT_EQ(clock.spinMarginNs(), c.margin) << c.name;
    }
}

// In real time the link fires on the display clock's refreshes: a frame that
// runs past a refresh skips it, and the frames after it stay on the same
// grid instead of being pushed later by the late one.
TEST(DisplayClock, TheLinkStaysOnTheGridAfterALateFrame) {
    Ref<Stamps> stamps = Ref<Stamps>::adopt(new Stamps());
    stamps->lateFrame = 4;
    // Ends at the 16th frame; the time only bounds a machine too busy to run the loop.
    runLinkInRealTime(stamps, stamps->fired, 16, 10);
    ASSERT_GE(stamps->fired.size(), 10u);

    CADisplayClock& clock = CADisplayClock::shared();
    const int64_t period = clock.refreshTime(1) - clock.refreshTime(0);
    std::vector<int64_t> phaseAfter;
    for (size_t i = 0; i < stamps->fired.size(); ++i) {
        const int64_t t = stamps->fired[i];
        if (i > 0) {
            // One refresh never fires twice.
            EXPECT_GT(clock.refreshAtOrBefore(t), clock.refreshAtOrBefore(stamps->fired[i - 1])) << "frame " << i;
        }
        if (i > stamps->lateFrame) phaseAfter.push_back(t - clock.refreshAtOrBefore(t));
    }
    // The late frame ended half a refresh past one; a link that counted its
    // period from the late frame would now fire half a refresh off the
    // grid. Wake-ups on a busy machine are late by a little, so the median.
    std::nth_element(phaseAfter.begin(), phaseAfter.begin() + phaseAfter.size() / 2, phaseAfter.end());
    EXPECT_LT(phaseAfter[phaseAfter.size() / 2], period / 4);
    // The frame after the late one comes no sooner than the refresh after
    // its end, not at once to make up for the one it missed. (How soon after
    // that refresh is the machine's wake-up, which the median above judges:
    // a single wake-up on a loaded machine can be late by a third of a refresh.)
    const int64_t lateEnd = stamps->fired[stamps->lateFrame] + kSecond / 40;
    const int64_t next = stamps->fired[stamps->lateFrame + 1];
    EXPECT_GE(next, clock.refreshAfter(lateEnd));
}

// Through the link, on a clock of the test's own that the run loop's timers
// and the display clock both read: when drawing and a slow present together
// take a little more than a refresh, frames follow each other at that pace,
// not at every other refresh. The clock moves in small steps between turns
// of the loop, so a frame starts at most one step after it is due.
TEST(DisplayClock, TheLinkKeepsItsRateWhenThePresentIsSlow) {
    int64_t t = 9'000'000'000'000;  // a machine up for two and a half hours
    NSManualMonotonicClock monotonic(static_cast<double>(t) * 1e-9);
    auto moveTo = [&](int64_t to) {
        t = std::max(t, to);
        monotonic.set(static_cast<double>(t) * 1e-9);
    };
    CADisplayClock& clock = CADisplayClock::shared();
    clock.setTimeSource([&t] { return t; }, moveTo);
    struct Restore {
        // The machine's clock again, and a grid that starts anew on it.
        ~Restore() {
            CADisplayClock::shared().setTimeSource({}, {});
            CADisplayClock::shared().setOrigin(CADisplayClock::now());
        }
    } restore;
    clock.setOrigin(t);
    const int64_t period = clock.refreshTime(1) - clock.refreshTime(0);
    Ref<SlowPresents> frames = Ref<SlowPresents>::adopt(new SlowPresents());
    frames->drawing = period * 4 / 10;
    frames->present = period * 7 / 10;  // 1.1 refreshes a frame with the drawing
    frames->spend = [&](int64_t ns) { moveTo(t + ns); };

    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(frames.get(), sel("frame"));
    link->addToRunLoop(NSRunLoop::mainRunLoop());
    constexpr int64_t step = 50'000;
    const int64_t until = t + 2 * kSecond;
    while (frames->shown.size() < 31 && t < until) {
        NSRunLoop::mainRunLoop()->runOnce(0);
        moveTo(t + step);
    }
    link->invalidate();

    ASSERT_EQ(frames->shown.size(), 31u);
    const int64_t work = frames->drawing + frames->present;
    for (size_t i = 1; i < frames->shown.size(); ++i) {
        // Skipping the refresh each late frame missed would make every
        // interval two refreshes; bunching up would make one shorter than the work.
        const int64_t interval = frames->shown[i] - frames->shown[i - 1];
        EXPECT_GE(interval, work) << "frames " << i - 1 << " and " << i;
        EXPECT_LE(interval, work + step) << "frames " << i - 1 << " and " << i;
    }
}
