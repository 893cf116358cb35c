// Reachability statuses from flag words, through the platform monitor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "OFReachability.h"
#include "SystemConfiguration/SCNetworkReachability.h"

namespace {

// Keeps each (old, new) status pair in order of arrival, so a test can check how often it was told
// as well as what.
struct Observer : OFReachabilityObserver {
    std::vector<std::pair<int, int>> seen;
    void reachabilityChangedFrom(int o, int n) override { seen.emplace_back(o, n); }
};

// Runs the main loop in short slices for the full time, with no early exit, so it can also show
// that nothing arrives.
void spin(double seconds) {
    double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.005);
}

}  // namespace

TEST(OFReachability, StatusFromFlags) {
    // Flags are simulated before the start, so the first status does not depend on the machine's
    // network.
    SCNetworkReachability::setSimulatedFlags(0);
    OFReachability::initializeReachability();
    // Status 3 stands until the first callback and does not count as connected.
    EXPECT_EQ(OFReachability::reachability(), 3);
    EXPECT_FALSE(OFReachability::isConnectedToInternet());
    Observer a, b;
    OFReachability::addObserver(&a);
    OFReachability::addObserver(&b);
    OFReachability::addObserver(&a);
    spin(0.05);  // the first callback arrives on the main loop
    // Observer a was added twice, so it is told twice of the one change from 3 to 0.
    EXPECT_EQ(a.seen, (std::vector<std::pair<int, int>>{{3, 0}, {3, 0}}));

    const SCNetworkReachabilityFlags R = kSCNetworkReachabilityFlagsReachable,
                                     C = kSCNetworkReachabilityFlagsConnectionRequired,
                                     W = kSCNetworkReachabilityFlagsIsWWAN;
    // R alone gives 1, and R with W gives 2. A required connection turns R into 0 but leaves R | W
    // at 2, and W without R is 0. The list ends on R so that the checks after the loop start from
    // status 1.
    const std::pair<SCNetworkReachabilityFlags, int> cases[] = {{R, 1}, {R | C, 0}, {R | C | W, 2}, {R | W, 2},
                                                                {W, 0}, {0, 0},     {R, 1}};
    for (auto [flags, status] : cases) {
        SCNetworkReachability::setSimulatedFlags(flags);
        spin(0.02);
        EXPECT_EQ(OFReachability::reachability(), status) << flags;
    }
    EXPECT_TRUE(OFReachability::isConnectedToInternet());
    // Told every time, also without a change.
    OFReachability::instance()->_setReachabilityFromFlags(R);
    // No spin is needed, as the direct call tells the observers before it returns.
    EXPECT_EQ(b.seen.back(), std::make_pair(1, 1));
    std::size_t before = b.seen.size();
    OFReachability::removeObserver(&b);
    OFReachability::removeObserver(&b);  // not there any more: nothing
    OFReachability::instance()->_setReachabilityFromFlags(0);
    EXPECT_EQ(b.seen.size(), before);
    OFReachability::shutdownReachability();
    SCNetworkReachability::clearSimulatedFlags();
    // After shutdown the status reads 0, not the 3 it had before the first callback.
    EXPECT_EQ(OFReachability::reachability(), 0);
}

TEST(SCNetworkReachability, SystemStateAndLoopback) {
    SCNetworkReachabilityFlags f = SCNetworkReachability::systemFlagsForHost("127.0.0.1");
    EXPECT_TRUE(f & kSCNetworkReachabilityFlagsReachable);
    EXPECT_TRUE(f & kSCNetworkReachabilityFlagsIsLocalAddress);
    EXPECT_EQ(SCNetworkReachability::createWithName(""), nullptr);
    // A scheduled target hears the system's answer once, then only changes.
    Ref<SCNetworkReachability> t = Ref<SCNetworkReachability>::adopt(SCNetworkReachability::createWithName("localhost"));
    // Static so that the lambda can count without a capture. It is reset by hand because a static
    // keeps its value when the test is repeated in one process.
    static int calls;
    calls = 0;
    t->setCallback([](SCNetworkReachability*, SCNetworkReachabilityFlags, void*) { ++calls; }, nullptr);
    ASSERT_TRUE(t->scheduleWithRunLoop(NSRunLoop::mainRunLoop()));
    // A null loop is refused, and the schedule made just before stays in force, as the callback
    // below shows.
    EXPECT_FALSE(t->scheduleWithRunLoop(nullptr));
    spin(0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t->unscheduleFromRunLoop(NSRunLoop::mainRunLoop()));
    SCNetworkReachability::setSimulatedFlags(0);
    spin(0.02);
    EXPECT_EQ(calls, 1);  // unscheduled: not told
    SCNetworkReachability::clearSimulatedFlags();
}
