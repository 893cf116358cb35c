// Reachability targets over the platform's monitor: the classification of
// flag words, the texts, and notifications on the main run loop with flags
// the test sets.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "GameEngineReachability.h"
#include "GameEngineReachabilityManager.h"

namespace {

// Short names for the platform's flag bits, so that each table row and simulated flag word below
// reads as a plain combination of them.
constexpr SCNetworkReachabilityFlags Reachable = kSCNetworkReachabilityFlagsReachable;
constexpr SCNetworkReachabilityFlags WWAN = kSCNetworkReachabilityFlagsIsWWAN;
constexpr SCNetworkReachabilityFlags Req = kSCNetworkReachabilityFlagsConnectionRequired;
constexpr SCNetworkReachabilityFlags Traffic = kSCNetworkReachabilityFlagsConnectionOnTraffic;
constexpr SCNetworkReachabilityFlags Demand = kSCNetworkReachabilityFlagsConnectionOnDemand;
constexpr SCNetworkReachabilityFlags Intervention = kSCNetworkReachabilityFlagsInterventionRequired;
constexpr SCNetworkReachabilityFlags Direct = kSCNetworkReachabilityFlagsIsDirect;

// Runs the main loop without waiting until a pass returns false. The cap of 50 passes keeps a
// source that always has more work from hanging the test.
void drainReachabilityRunLoop() {
    for (int i = 0; i < 50 && NSRunLoop::mainRunLoop()->runOnce(0); ++i) {
    }
}

}  // namespace

TEST(GameEngineReachability, FlagWordsClassifyAsTheTableSays) {
    struct Case {
        SCNetworkReachabilityFlags flags;
        int network, localWiFi;
    };
    // Network status 0 is unreachable, 1 is WWAN and 2 is WiFi. A required connection cancels
    // Reachable unless it can start on demand or on traffic without the user: Reachable | Req is
    // 0, adding Traffic gives 2, and adding Intervention brings it back to 0. WWAN outranks that
    // rule, so Reachable | WWAN | Req stays 1. The local WiFi status is 2 just where Reachable and
    // Direct are both set.
    const Case cases[] = {
        {0, 0, 0},
        {Reachable, 2, 0},
        {Reachable | WWAN, 1, 0},
        {Reachable | WWAN | Req, 1, 0},
        {Reachable | Req, 0, 0},
        {Reachable | Req | Demand, 2, 0},
        {Reachable | Req | Traffic, 2, 0},
        {Reachable | Req | Traffic | Intervention, 0, 0},
        {Reachable | Direct, 2, 2},
        {Direct, 0, 0},
        {WWAN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameEngineReachability::networkStatusForFlags(c.flags), c.network) << c.flags;
        EXPECT_EQ(GameEngineReachability::localWiFiStatusForFlags(c.flags), c.localWiFi) << c.flags;
    }
    // The text has a fixed place for each flag and a dash where the flag is clear: W and R, a
    // space, then seven places that begin with c for a required connection and end with d for a
    // direct route.
    EXPECT_EQ(GameEngineReachability::flagsText(Reachable | WWAN | Req | Direct), "Reachability Flags: WR c-----d");
    EXPECT_EQ(GameEngineReachability::flagsText(0), "Reachability Flags: -- -------");
}

TEST(GameEngineReachability, TargetsReadTheirFlagsAndKnowTheirKeys) {
    NSAutoreleasePool pool;
    // The key is made from an address in network byte order, hence htonl here, while inet_addr
    // already returns that order. 0xA9 is 169 and 0xFE is 254.
    EXPECT_EQ(GameEngineReachability::makeAddressKey(htonl(0xA9FE0000u)), "169.254.0.0");
    EXPECT_EQ(GameEngineReachability::makeAddressKey(inet_addr("10.1.2.3")), "10.1.2.3");

    GameEngineReachability* wifi = GameEngineReachability::reachabilityForLocalWiFi();
    GameEngineReachability* internet = GameEngineReachability::reachabilityForInternetConnection();
    GameEngineReachability* host = GameEngineReachability::reachabilityWithHostName("example.org");
    ASSERT_TRUE(wifi && internet && host);
    EXPECT_EQ(wifi->key(), "LocalWiFiConnection");
    EXPECT_EQ(internet->key(), "InternetConnection");
    EXPECT_EQ(GameEngineReachability::reachabilityWithHostName(""), nullptr);

    // One simulated word stands in for the flags of all three targets. They differ in how they
    // read it: Reachable alone is WiFi for the internet and host targets, but nothing for the
    // local network target.
    SCNetworkReachability::setSimulatedFlags(Reachable);
    EXPECT_EQ(wifi->currentReachabilityStatus(), 0) << "the local network wants a direct route";
    EXPECT_EQ(internet->currentReachabilityStatus(), 2);
    EXPECT_TRUE(host->isReachableViaWiFi());
    EXPECT_FALSE(host->isReachableViaWWAN());
    SCNetworkReachability::setSimulatedFlags(Reachable | Direct);
    EXPECT_EQ(wifi->currentReachabilityStatus(), 2);
    EXPECT_TRUE(wifi->isReachable());
    // Reachable is set and a connection can start on demand, yet the need for intervention
    // overrules both, so isReachable is false while the three detail queries each report their own
    // flag.
    SCNetworkReachability::setSimulatedFlags(Reachable | Req | Demand | Intervention);
    EXPECT_TRUE(host->connectionRequired());
    EXPECT_TRUE(host->isInterventionRequired());
    EXPECT_TRUE(host->isConnectionOnDemand());
    EXPECT_FALSE(host->isReachable());
    EXPECT_EQ(host->description(), "example.org\tReachability Flags: -R c-i-D--\tOnline:No");
    // The target is fetched a second time, so equality is checked between the results of two
    // separate calls.
    EXPECT_TRUE(internet->isEqual(GameEngineReachability::reachabilityForInternetConnection()));
    EXPECT_FALSE(internet->isEqual(host));
    SCNetworkReachability::clearSimulatedFlags();

    // Initialising with a null reference still yields an object; it is the later query that
    // raises. ADD_FAILURE is reached just when isReachable returns normally.
    auto* empty = NSMakeAutoreleased<GameEngineReachability>(
        [](GameEngineReachability* r) { return r->initWithReachabilityRef(nullptr); });
    try {
        empty->isReachable();
        ADD_FAILURE() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("isReachable called with NULL reachabilityRef"), std::string::npos) << e.reason();
    }
    drainReachabilityRunLoop();
}

TEST(GameEngineReachability, OneNotificationPerChangePerTargetAndTheManagerFollows) {
    NSAutoreleasePool pool;
    // Set before the manager is made, so that its init finds the network unreachable and the first
    // loop step below is a real change.
    SCNetworkReachability::setSimulatedFlags(0);
    std::map<std::string, int> posts;
    // A null object means notifications from every sender are taken, and the posts are counted by
    // the target's key. The block holds posts by reference, so the observer must be removed before
    // this test returns.
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kNetworkReachabilityChangedNotification, nullptr, [&](NSNotification* n) {
            if (auto* r = NSCast<GameEngineReachability>(n->object())) ++posts[r->key()];
        });
    auto* manager = NSMakeAutoreleased<GameEngineReachabilityManager>(
        [](GameEngineReachabilityManager* m) { return m->init(); });
    EXPECT_FALSE(manager->isInternetReachable()) << "known at once, before any callback";
    GameEngineReachability* host = manager->addHostObserver("example.org");
    ASSERT_NE(host, nullptr);
    // Lets the callbacks that follow from starting the notifiers run, then forgets their posts, so
    // the loop counts just the changes it makes itself.
    drainReachabilityRunLoop();
    posts.clear();

    // Each word differs from the one before it, starting from 0, so each step must post once per
    // target. The middle one, Reachable | Req, is the step that counts as offline.
    for (SCNetworkReachabilityFlags flags : {Reachable, Reachable | Req, Reachable | WWAN}) {
        SCNetworkReachability::setSimulatedFlags(flags);
        drainReachabilityRunLoop();
        EXPECT_EQ(posts["InternetConnection"], 1) << flags;
        EXPECT_EQ(posts["example.org"], 1) << flags;
        EXPECT_EQ(manager->isInternetReachable(), flags != (Reachable | Req)) << flags;
        EXPECT_EQ(host->online(), manager->isInternetReachable());
        // Besides resetting the counts, this drops the entries that operator[] created, which the
        // posts.empty() check after the loop depends on.
        posts.clear();
    }
    SCNetworkReachability::setSimulatedFlags(Reachable | WWAN);
    drainReachabilityRunLoop();
    EXPECT_TRUE(posts.empty()) << "the same flags again are no change";
    // Stops this one target. The manager's internet target keeps its notifier, so it must still
    // follow the change to 0 below.
    host->stopNotifier();
    SCNetworkReachability::setSimulatedFlags(0);
    drainReachabilityRunLoop();
    EXPECT_EQ(posts["example.org"], 0) << "a stopped target is silent";
    EXPECT_FALSE(manager->isInternetReachable());
    // The observer goes before the simulated flags are cleared, since clearing them can itself be
    // a change that posts.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    SCNetworkReachability::clearSimulatedFlags();
    drainReachabilityRunLoop();
}

// When the machine's interfaces cannot be read, nothing is reachable, whatever
// the route table says.
TEST(GameEngineReachability, InterfacesThatCannotBeReadMeanNotReachable) {
    NSAutoreleasePool pool;
    // A copy of the kernel's source with one function replaced: the interface list reports failure
    // and everything else still asks the system. The previous source is kept so that it can be put
    // back at the end.
    SCNetworkReachability::SystemSource source = SCNetworkReachability::kernelSource();
    source.interfaces = [](std::vector<SCNetworkReachability::Interface>&) { return false; };
    const SCNetworkReachability::SystemSource previous = SCNetworkReachability::setSystemSource(source);
    auto* manager = NSMakeAutoreleased<GameEngineReachabilityManager>(
        [](GameEngineReachabilityManager* m) { return m->init(); });
    EXPECT_FALSE(manager->isInternetReachable());
    GameEngineReachability* host = manager->addHostObserver("example.org");
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->online());
    EXPECT_FALSE(host->isReachable());
    EXPECT_EQ(host->reachabilityFlags(), 0u);
    EXPECT_EQ(GameEngineReachability::reachabilityForLocalWiFi()->currentReachabilityStatus(), 0);
    drainReachabilityRunLoop();
    EXPECT_FALSE(manager->isInternetReachable()) << "the first callback agrees";
    // Stopped before the real source returns, so this host is no longer listening when the flags
    // may change.
    host->stopNotifier();
    SCNetworkReachability::setSystemSource(previous);
    drainReachabilityRunLoop();
}
