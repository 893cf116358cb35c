#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdint>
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

// Frames wait for the refresh after their work: the first is shown at once,
// each later one on the next refresh, never before it; a frame whose work
// runs past a refresh skips it, and the frame after it comes one refresh
// later again, not sooner to make up.
TEST(DisplayClock, FramesWaitForTheNextRefreshAndALateOneSkips) {
    CADisplayClock clock(100);  // 10 ms refreshes keep the test short
    const int64_t period = kSecond / 100;
    std::vector<int64_t> shown, returned;
    for (int frame = 0; frame < 12; ++frame) {
        busyFor(frame == 6 ? period * 3 / 2 : period / 5);  // the frame's own work
        shown.push_back(clock.waitForNextRefresh());
        returned.push_back(CADisplayClock::now());
    }
    const int64_t origin = clock.origin();
    EXPECT_EQ(shown[0], origin);  // the grid starts with the first frame
    int64_t missed = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(returned[i], shown[i]) << "frame " << i << " was shown before its refresh";
        EXPECT_EQ((shown[i] - origin) % period, 0) << "frame " << i << " is off the grid";
        if (i == 0) continue;
        const int64_t refreshes = (shown[i] - shown[i - 1]) / period;
        EXPECT_GE(refreshes, 1) << "frames " << i - 1 << " and " << i << " share a refresh";
        missed += refreshes - 1;
    }
    // The late frame's work ran past one refresh at least. A busy machine
    // may make other frames late too, but never show two on one refresh.
    EXPECT_GE((shown[6] - shown[5]) / period, 2);
    const CADisplayClock::Statistics stats = clock.statistics();
    EXPECT_EQ(stats.waits, 12u);
    EXPECT_EQ(static_cast<int64_t>(stats.missedRefreshes), missed);
    EXPECT_GE(stats.missedRefreshes, 1u);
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

// In real time the link fires on the display clock's refreshes: a frame that
// runs past a refresh skips it, and the frames after it stay on the same
// grid instead of being pushed later by the late one.
TEST(DisplayClock, TheLinkStaysOnTheGridAfterALateFrame) {
    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
    Ref<Stamps> stamps = Ref<Stamps>::adopt(new Stamps());
    stamps->lateFrame = 4;
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(stamps, sel("frame"));
    link->addToRunLoop(NSRunLoop::mainRunLoop());
    const double until = NSClock::monotonic() + 0.4;
    while (NSClock::monotonic() < until && stamps->fired.size() < 16) NSRunLoop::mainRunLoop()->runOnce(0.05);
    link->invalidate();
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
    // The frame after the late one comes at the refresh after its end, not
    // at once to make up for the one it missed.
    const int64_t lateEnd = stamps->fired[stamps->lateFrame] + kSecond / 40;
    const int64_t next = stamps->fired[stamps->lateFrame + 1];
    EXPECT_LT(next - clock.refreshAtOrBefore(next), period / 4);
    EXPECT_GE(next, clock.refreshAfter(lateEnd));
}
