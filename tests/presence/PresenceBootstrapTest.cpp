// The whole client: a bootstrap whose reply asks for presence hands the
// service its queue and piping and connects it over TLS to the broker.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../social/core/FreshClientHome.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFPresenceService.h"
#include "OFUser.h"
#include "PresenceBroker.h"
#include "PresenceServerSide.h"
#include "RunLoopWait.h"
#include "SocialTestServer.h"
#include "TestPaths.h"
#include "VuzoVedev.h"

// Starts a complete client against a social server of its own and the shared broker, with a
// scratch bundle whose settings point at both. The bootstrap plan is set before the client starts,
// and once approval is given the test waits first for the bootstrap and then for the pipe. A user
// pushed to the planned queue must then come out as a notification. The client lives in an inner
// block, so leaving that block shuts it down, and the checks after it look at what remains of the
// service.
TEST(PresenceBootstrap, BootstrapAskingForPresenceConnectsIt) {
    REQUIRE_BROKER();
    RabbitTestBroker& broker = PresenceBroker::shared();
    NSAutoreleasePool pool;
    SocialTestServer server;
    ScratchDir bundle;
    const std::string previousBundle = NSBundle::mainBundle()->bundlePath();
    std::ofstream(bundle.file("vuzovedev_internal_settings.xml"))
        << "<config><environment-release><server-url>" << server.url() << "</server-url>"
        << "<presence-host>127.0.0.1</presence-host><presence-port>" << broker.stompsPort()
        << "</presence-port><presence-ca-file>" << broker.caFile() << "</presence-ca-file>"
        << "</environment-release></config>";
    NSBundle::setMainBundlePath(bundle.path());
    // Declared outside the inner block, so the old path returns only after the client has shut
    // down, and also when a failed ASSERT leaves the test early.
    struct RestoreBundle {
        std::string path;
        ~RestoreBundle() { NSBundle::setMainBundlePath(path); }
    } restoreBundle{previousBundle};
    const std::string queue = PresenceBroker::freshQueue();
    // Held outside the block so that the thread can still be asked about after the client has
    // dropped the service.
    Ref<OFPresenceService> service;
    {
        FreshClientHome home;
        SocialTestServer::BootstrapPlan plan;
        // The token must be the one belonging to bootstrapPlayerId(), which the local user is
        // compared with below.
        plan.accessToken = PresenceBroker::bootstrapToken();
        plan.accessTokenSecret = "bootstrap-secret";
        // Giving the queue here spares the client its own request, which is why the log for
        // /presence/queue.xml must stay empty.
        plan.fields = {{"initialize_presence_service", "true"},
                       {"presence_queue", queue},
                       {"pipe_http_over_presence_service", "true"}};
        server.setBootstrapPlan(plan);
        FreshClientHome::start(FreshClientHome::settings(), server.options().consumerKey,
                               server.options().consumerSecret);
        VuzoVedev::userDidApproveRivor(true);
        ASSERT_TRUE(runLoopUntil([] { return VuzoVedev::isSuccessfullyBootstrapped(); }, 20));
        service = OFPresenceService::sharedInstance();
        ASSERT_TRUE(service);
        ASSERT_TRUE(runLoopUntil([&] { return service->httpPipeAvailable(); }, 20))
            << "active " << service->isActive() << " queue " << service->presenceQueue();
        EXPECT_EQ(VuzoVedev::localUser()->resourceId(), PresenceBroker::bootstrapPlayerId());
        EXPECT_EQ(service->presenceQueue(), queue) << "the bootstrap's queue, not a requested one";
        EXPECT_TRUE(server.requestsTo("/presence/queue.xml").empty());
        EXPECT_TRUE(OFPresenceService::isHttpPipeEnabled());

        std::vector<std::string> seen;
        NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
            "user_discovered", nullptr, [&seen](NSNotification*) { seen.push_back("user"); });
        // Removed on every way out, a failed check's too: it refers to `seen`.
        struct Unobserve {
            NSObject* token;
            ~Unobserve() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
        } unobserve{token};
        // The same pause as after any subscription here: the broker gets half a second to have the
        // queue ready for the push.
        runLoopFor(0.5);
        PresenceServerSide pusher(broker.stompPort());
        ASSERT_TRUE(pusher.connected()) << pusher.error();
        ASSERT_TRUE(pusher.push(queue, "<resources><user><id>9</id><name>Zed</name></user></resources>"));
        EXPECT_TRUE(runLoopUntil([&] { return seen.size() == 1; }));
    }
    // The client's shutdown ended presence.
    EXPECT_FALSE(OFPresenceService::sharedInstance());
    // The thread may outlast the shutdown for a moment, so its end is waited for before the last
    // reference is released.
    EXPECT_TRUE(runLoopUntil([&] { return !service || !service->hasPresenceThread(); }));
    service = nullptr;
}
