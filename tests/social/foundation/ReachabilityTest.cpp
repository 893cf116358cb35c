// Reachability statuses from flag words, through the platform monitor.
#include <gtest/gtest.h>

#include <net/if.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "OFReachability.h"
#include "OFSettings.h"
#include "SystemConfiguration/SCNetworkReachability.h"
#include "TestPaths.h"

namespace {

// Drives reachability with flags set by the tests and with made-up interface lists and route
// tables, so most results don't depend on the machine's network. Flags reach a scheduled target
// through the main run loop, OFReachability turns them into a status from 0 to 3, and the
// observers get the old and the new status. The tests must therefore spin the loop after a change
// before they look. The simulated flags, the system source and the settings are shared by the
// whole process, so each test puts back what it changed.
struct ReachabilityTestObserver : OFReachabilityObserver {
    std::vector<std::pair<int, int>> seen;
    void reachabilityChangedFrom(int o, int n) override { seen.emplace_back(o, n); }
};

// Always runs for the full time instead of stopping at a condition, so it can also show that
// nothing more arrives.
void spin(double seconds) {
    double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.005);
}

}  // namespace

TEST(OFReachability, StatusFromFlags) {
    OFSettings::instance()->setDefaultTag("server-url", "https://social.example/");
    // Set before the start, so that the first answer comes from these flags and not from the
    // machine's real network.
    SCNetworkReachability::setSimulatedFlags(0);
    OFReachability::initializeReachability();
    // 3 is the status before any answer has arrived; the first callback then reports a change from
    // 3 to 0.
    EXPECT_EQ(OFReachability::reachability(), 3);
    EXPECT_FALSE(OFReachability::isConnectedToInternet());
    ReachabilityTestObserver a, b;
    OFReachability::addObserver(&a);
    OFReachability::addObserver(&b);
    // Adding the same observer again is not ignored: a is told twice about one change, which is
    // why a.seen holds {3, 0} two times.
    OFReachability::addObserver(&a);
    spin(0.05);  // the first callback arrives on the main loop
    EXPECT_EQ(a.seen, (std::vector<std::pair<int, int>>{{3, 0}, {3, 0}}));

    const SCNetworkReachabilityFlags R = kSCNetworkReachabilityFlagsReachable,
                                     C = kSCNetworkReachabilityFlagsConnectionRequired,
                                     W = kSCNetworkReachabilityFlagsIsWWAN;
    // Without R the status is 0, whatever else is set. With R, the W flag gives 2, with or without
    // C; otherwise C turns 1 into 0. The last case goes back to R, because the checks after the
    // loop expect to start from status 1.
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
    EXPECT_EQ(b.seen.back(), std::make_pair(1, 1));
    std::size_t before = b.seen.size();
    OFReachability::removeObserver(&b);
    OFReachability::removeObserver(&b);  // not there any more: nothing
    // This direct call tells the observers before it returns, so no spin is needed before b's
    // count is compared.
    OFReachability::instance()->_setReachabilityFromFlags(0);
    EXPECT_EQ(b.seen.size(), before);
    OFReachability::shutdownReachability();
    SCNetworkReachability::clearSimulatedFlags();
    EXPECT_EQ(OFReachability::reachability(), 0);
    // Drops the server-url set above, so that it can't leak into a later test.
    OFSettings::deleteInstance();
}

// Without a server there is nothing to reach, whatever the network says.
TEST(OFReachability, WithoutAServerNothingIsReachable) {
    OFSettings::instance()->setDefaultTag("server-url", "");
    SCNetworkReachability::setSimulatedFlags(kSCNetworkReachabilityFlagsReachable);
    OFReachability::initializeReachability();
    // Gives a callback time to arrive, so the 0 below is the settled status and not just an early
    // reading.
    spin(0.05);
    EXPECT_EQ(OFReachability::reachability(), 0);
    EXPECT_FALSE(OFReachability::isConnectedToInternet());
    OFReachability::shutdownReachability();
    SCNetworkReachability::clearSimulatedFlags();
    OFSettings::deleteInstance();
}

TEST(SCNetworkReachability, SystemStateAndLoopback) {
    SCNetworkReachabilityFlags f = SCNetworkReachability::systemFlagsForHost("127.0.0.1");
    EXPECT_TRUE(f & kSCNetworkReachabilityFlagsReachable);
    EXPECT_TRUE(f & kSCNetworkReachabilityFlagsIsLocalAddress);
    EXPECT_EQ(SCNetworkReachability::createWithName(""), nullptr);
    // A scheduled target hears the system's answer once, then only changes.
    Ref<SCNetworkReachability> t = Ref<SCNetworkReachability>::adopt(SCNetworkReachability::createWithName("localhost"));
    // The callback is a lambda without captures, so its counter has to be static. It is reset
    // below because a static keeps its value when the test is repeated in the same process.
    static int calls;
    calls = 0;
    t->setCallback([](SCNetworkReachability*, SCNetworkReachabilityFlags, void*) { ++calls; }, nullptr);
    ASSERT_TRUE(t->scheduleWithRunLoop(NSRunLoop::mainRunLoop()));
    // A null loop is refused, and the earlier scheduling stays in force: the callback still comes.
    EXPECT_FALSE(t->scheduleWithRunLoop(nullptr));
    spin(0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t->unscheduleFromRunLoop(NSRunLoop::mainRunLoop()));
    // A change that a scheduled target could hear about, made after unscheduling to show that this
    // one doesn't.
    SCNetworkReachability::setSimulatedFlags(0);
    spin(0.02);
    EXPECT_EQ(calls, 1);  // unscheduled: not told
    SCNetworkReachability::clearSimulatedFlags();
}

// The system's answer from interfaces and route tables the test sets: a
// default route over an interface that is up and running makes a remote host
// reachable; interfaces or route tables that cannot be read make it not
// reachable, and getFlags says the flags are not known.
TEST(SCNetworkReachability, SystemAnswerFromInterfacesAndRoutes) {
    using Interface = SCNetworkReachability::Interface;
    // Both flags are needed: the case with IFF_UP alone expects no reachability.
    constexpr unsigned Up = IFF_UP | IFF_RUNNING;
    constexpr SCNetworkReachabilityFlags R = kSCNetworkReachabilityFlagsReachable,
                                         D = kSCNetworkReachabilityFlagsIsDirect;
    ScratchDir dir;
    const std::string v4Header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    // In the kernel's table, a destination and mask of zero mark the default route, and flags 0003
    // mean up and through a gateway.
    const std::string v4Default = v4Header + "eth9\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    // The destination and mask are not zero here, so this row covers only the local network and
    // must not count as a default route.
    const std::string v4LocalOnly = v4Header + "eth9\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // The IPv6 table has no header line. A destination of 32 zeros with prefix length 00 is the
    // default route, and the interface name comes last.
    const std::string v6Default = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " +
                                  "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth9\n";
    const std::string none = "-";  // no such file
    // The expected flags and whether they are known are kept apart: 0 with known true means not
    // reachable, while 0 with known false means that nothing can be said.
    struct Case {
        const char* name;
        bool interfacesReadable;
        std::vector<Interface> interfaces;
        std::string v4, v6;
        SCNetworkReachabilityFlags host, linkLocal;
        bool hostKnown, linkLocalKnown;
    };
    // A remote host needs a default route over a listed, running interface. Link-local needs no
    // route, only a running interface other than loopback with an IPv4 address. So with eth8 up
    // and the route on eth9, the host gets 0 but link-local R | D; with IPv6 alone it is the other
    // way round, R and 0.
    const std::vector<Case> cases = {
        {"default route over a running interface", true, {{"lo", Up | IFF_LOOPBACK, true}, {"eth9", Up, true}},
         v4Default, "", R, R | D, true, true},
        {"the interface is up but not running", true, {{"eth9", IFF_UP, true}}, v4Default, "", 0, 0, true, true},
        {"the default route is over an interface that is not there", true, {{"eth8", Up, true}}, v4Default, "", 0,
         R | D, true, true},
        {"only loopback", true, {{"lo", Up | IFF_LOOPBACK, true}}, v4Default, "", 0, 0, true, true},
        {"IPv6 default route, no IPv4 address", true, {{"eth9", Up, false}}, v4LocalOnly, v6Default, R, 0, true, true},
        {"the interfaces cannot be read", false, {{"eth9", Up, true}}, v4Default, v6Default, 0, 0, false, false},
        {"no route table can be read", true, {{"eth9", Up, true}}, none, none, 0, R | D, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCNetworkReachability::SystemSource source;
        // The list is filled even when false is returned. In the unreadable case eth9 and its
        // routes would make the host reachable, so the expected 0 shows that the return value
        // decides.
        source.interfaces = [&c](std::vector<Interface>& out) {
            out = c.interfaces;
            return c.interfacesReadable;
        };
        source.ipv4Routes = dir.file("route");
        source.ipv6Routes = dir.file("ipv6_route");
        // The paths are the same in each round, so files from the previous case must go first;
        // otherwise a case with none would read old routes.
        std::remove(source.ipv4Routes.c_str());
        std::remove(source.ipv6Routes.c_str());
        if (c.v4 != none) std::ofstream(source.ipv4Routes) << c.v4;
        if (c.v6 != none) std::ofstream(source.ipv6Routes) << c.v6;
        // The source in use until now is kept and put back at the end of the round. The checks in
        // between are EXPECT and not ASSERT, so a failed one can't skip that step.
        const SCNetworkReachability::SystemSource previous = SCNetworkReachability::setSystemSource(source);

        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool known = !c.hostKnown;
        EXPECT_EQ(SCNetworkReachability::systemFlagsForHost("example.org", &known), c.host);
        EXPECT_EQ(known, c.hostKnown);
        known = !c.linkLocalKnown;
        EXPECT_EQ(SCNetworkReachability::systemFlagsForLinkLocal(&known), c.linkLocal);
        EXPECT_EQ(known, c.linkLocalKnown);
        // Through a target, as the engine reads it.
        Ref<SCNetworkReachability> host = Ref<SCNetworkReachability>::adopt(SCNetworkReachability::createWithName("example.org"));
        // Starts with bits that no case expects, so getFlags must write the result, 0 included,
        // even when it returns false.
        SCNetworkReachabilityFlags flags = 0xFFFF;
        EXPECT_EQ(host->getFlags(&flags), c.hostKnown);
        EXPECT_EQ(flags, c.host);
        // A loopback host does not need the network.
        EXPECT_TRUE(SCNetworkReachability::systemFlagsForHost("127.0.0.1") & R);
        SCNetworkReachability::setSystemSource(previous);
    }
}

// Flags the test sets are told to a scheduled target only when they change.
TEST(SCNetworkReachability, SimulatedFlagsAreToldOncePerChange) {
    Ref<SCNetworkReachability> t = Ref<SCNetworkReachability>::adopt(SCNetworkReachability::createWithName("example.org"));
    static std::vector<SCNetworkReachabilityFlags> told;
    told.clear();
    t->setCallback([](SCNetworkReachability*, SCNetworkReachabilityFlags f, void*) { told.push_back(f); }, nullptr);
    // Set before scheduling, so the first thing told is 0, whatever the machine's network is like.
    SCNetworkReachability::setSimulatedFlags(0);
    ASSERT_TRUE(t->scheduleWithRunLoop(NSRunLoop::mainRunLoop()));
    spin(0.02);
    const SCNetworkReachabilityFlags R = kSCNetworkReachabilityFlagsReachable;
    for (SCNetworkReachabilityFlags f : {R, R, 0u, 0u, R}) {
        SCNetworkReachability::setSimulatedFlags(f);
        // The loop runs between the settings, so each change is delivered before the next one
        // replaces it.
        spin(0.01);
    }
    // The first 0 comes from scheduling. Of the five values set after it, the second R and the
    // second 0 repeat the one before and are not told, which leaves 0, R, 0, R.
    EXPECT_EQ(told, (std::vector<SCNetworkReachabilityFlags>{0, R, 0, R}));
    // Done before the simulated flags are cleared, so that the return to the real network state is
    // not told to this target.
    t->unscheduleFromRunLoop(NSRunLoop::mainRunLoop());
    SCNetworkReachability::clearSimulatedFlags();
}
