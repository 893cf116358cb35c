// A started client with nothing to do leaves the main thread asleep: over two
// minutes of the monotonic clock (a clock the test moves, so that only the
// count matters, not how soon the machine wakes a thread) its timers and the
// answers it waits for run on the main loop at most once a second.
#include <gtest/gtest.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "OFBootstrapService.h"
#include "SessionTestSupport.h"
#include "VuzoVedev.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace idle_wake_ups_test {

using namespace sessiontest;

TEST(IdleClient, WakesTheMainThreadAtMostOnceASecond) {
    ClientAndServer c;
    SocialTestServer::BootstrapPlan plan;
    plan.fields = {{"initialize_presence_service", "false"}, {"polling_frequency_default", "30"}};
    c.server.setBootstrapPlan(plan);
    c.start();
    VuzoVedev::userDidApproveRivor(true);
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped(); }));

    NSRunLoop* main = NSRunLoop::mainRunLoop();
    constexpr double kSeconds = 120, kStep = 0.25;
    int wakeUps = 0;
    {
        NSManualMonotonicClock clock(NSClock::monotonic());
        for (double t = 0; t < kSeconds; t += kStep) {
            clock.advance(kStep);
            // Whatever is due now runs in one turn; a turn that runs something is a wake-up.
            if (main->runOnce(0)) ++wakeUps;
        }
    }
    EXPECT_LE(wakeUps, static_cast<int>(kSeconds)) << "the main thread woke " << wakeUps << " times in " << kSeconds << " s";
}

}  // namespace idle_wake_ups_test
