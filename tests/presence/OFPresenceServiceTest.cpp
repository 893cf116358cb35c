// The presence service against the RabbitMQ broker and the loopback server:
// the queue from the server, TLS checked against the test CA, pushed users
// and posts, acknowledgement, HTTP piping, refusal, reconnection and the
// limit of attempts, background and foreground.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "HTTPTestServer.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "Foundation/NSLog.h"
#include "OFLogging.h"
#include "OFNotification.h"
#include "OFDashboardTopScreen.h"
#include "OFNotificationData.h"
#include "OFPresenceService.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "PresenceBroker.h"
#include "PresenceServerSide.h"
#include "RunLoopWait.h"
#include "StompTestConnection.h"
#include "TestPaths.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

// A screen that says it is the inbox, as the inbox does, and counts its reloads.
class PresenceTestInbox : public UIViewController {
    // The macros and the role line below bind the class by name to its parent, its reload method
    // and the Inbox role, so a renamed method must be renamed there too.
    NS_CLASS(PresenceTestInbox, UIViewController)
public:
    int reloads = 0;
    void reloadDataFromServer() { ++reloads; }
};
NS_IMPLEMENT_CLASS(PresenceTestInbox, UIViewController,
    cls.method("reloadDataFromServer", &PresenceTestInbox::reloadDataFromServer);
)
OF_DASHBOARD_SCREEN_ROLE(PresenceTestInbox, OFDashboardScreenRole::Inbox);

namespace {

// Records a piped connection's delegate calls, in order, from any thread.
class PipeRecorder : public NSURLConnectionDelegate {
public:
    void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* r) override {
        // A null response is recorded as "response -1", so a missing one shows up as a failed
        // comparison and not as a crash.
        add("response " + std::to_string(r ? r->statusCode() : -1));
    }
    // Each chunk becomes an entry of its own, so a test that counts three events also checks that
    // the body came in one piece.
    void connectionDidReceiveData(NSURLConnection*, NSData* d) override { add("data " + std::string(d->view())); }
    void connectionDidFinishLoading(NSURLConnection*) override { add("finish"); }
    void connectionDidFailWithError(NSURLConnection*, NSError*) override { add("fail"); }
    // Hands out a copy made under the lock, so a test can index the events while another thread is
    // still adding to its own list.
    std::vector<std::string> events() {
        std::lock_guard g(lock_);
        return events_;
    }
    // True once the last event is one of the two that end a connection. The empty check comes
    // first because back() on an empty vector is undefined.
    bool finished() {
        std::lock_guard g(lock_);
        return !events_.empty() && (events_.back() == "finish" || events_.back() == "fail");
    }

private:
    void add(const std::string& e) {
        std::lock_guard g(lock_);
        events_.push_back(e);
    }
    std::mutex lock_;
    std::vector<std::string> events_;
};

// A player who approved the social features, online, with no screens.
class ApprovingHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
    void displayErrorMessage(const std::string&) override {}
    void displayErrorMessageAndOfflineButton(const std::string&) override {}
};

// Signs one player in against the shared broker and server, with settings read from a scratch
// bundle. SetUp builds provider, client, local user and service in that order, and TearDown takes
// them down again after every test. The broker and server outlive a single test, so tests that
// count requests clear the log first or compare with an earlier count.
class PresenceServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_BROKER();
        RabbitTestBroker& broker = PresenceBroker::shared();
        SocialTestServer& server = PresenceBroker::server();
        // The server side first: a failure here leaves nothing shared behind
        // for the next test to trip over.
        pusher_ = std::make_unique<PresenceServerSide>(broker.stompPort());
        ASSERT_TRUE(pusher_->connected()) << pusher_->error();
        // From here on TearDown has something to undo. No check that can leave SetUp stands
        // between this line and the saving of the old bundle path, so the path put back later is a
        // real one.
        ready_ = true;
        previousBundle_ = NSBundle::mainBundle()->bundlePath();
        writeSettings(broker.caFile());
        NSBundle::setMainBundlePath(bundle_.path());
        // Drops settings an earlier user may have loaded from the previous bundle, so that the
        // next lookup reads the file just written.
        OFSettings::deleteInstance();
        provider_ = OFProvider::providerWithProductKey(server.options().consumerKey, server.options().consumerSecret);
        ASSERT_TRUE(provider_);
        provider_->setHost(&host_);
        // Token and local user must belong to the same player, number 0: the queue test expects
        // that player's id inside the queue name.
        provider_->setAccessToken(PresenceBroker::playerToken(0), PresenceBroker::playerSecret(0));
        OFService::setProviderForActions(provider_.get());
        VuzoVedev::createSharedInstance();
        OFUser* me = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId(PresenceBroker::playerId(0)); });
        me->setName("Me");
        VuzoVedev::setLocalUser(me);
        OFPresenceService::initializeService();
        // The fixture keeps a reference of its own, so TearDown can still ask the service about
        // its thread after shutdownService has let go of it.
        service_ = OFPresenceService::sharedInstance();
        // Banners left by earlier tests would spoil the exact counts of shown notices.
        OFNotification::sharedInstance()->clearShownTexts();
    }

    void TearDown() override {
        // After an early exit from SetUp no bundle path was saved, and restoring it would point
        // the process at nothing.
        if (!ready_) return;
        VuzoVedev::setActiveNavigationController(nullptr);
        // The observer blocks hold references to vectors local to the test body, which are gone by
        // now. They must be removed before the wait below turns the run loop, or a late message
        // would be written into a dead vector.
        for (NSObject* token : observers_) NSNotificationCenter::defaultCenter()->removeObserver(token);
        if (service_) {
            OFPresenceService::shutdownService();
            // The shutdown only asks the thread to end, so the end is waited for, for up to 10
            // seconds, while the provider and settings are still in place.
            EXPECT_TRUE(runLoopUntil([&] { return !service_->hasPresenceThread(); }, 10)) << "the thread must end";
        }
        service_ = nullptr;
        pusher_.reset();
        // SetUp may have stopped at the provider check, before the client was created.
        if (VuzoVedev::sharedInstance()) VuzoVedev::destroySharedInstance();
        OFService::setProviderForActions(nullptr);
        if (provider_) {
            provider_->shutdown();
            // The host is a member of this fixture and dies with it, so the provider must not go
            // on pointing to it.
            provider_->setHost(nullptr);
        }
        provider_ = nullptr;
        OFSettings::deleteInstance();
        NSBundle::setMainBundlePath(previousBundle_);
    }

    // The client's settings: the loopback server, the broker's TLS port and
    // the CA file to check it against.
    void writeSettings(const std::string& caFile) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the settings are dropped and read again.
        std::ofstream(bundle_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release><server-url>" << PresenceBroker::server().url() << "</server-url>"
            << "<presence-host>127.0.0.1</presence-host><presence-port>" << PresenceBroker::shared().stompsPort()
            << "</presence-port><presence-ca-file>" << caFile << "</presence-ca-file>"
            << "</environment-release></config>";
        OFSettings::deleteInstance();
    }

    // Connects and waits until subscribed (and the queue exists at the broker).
    bool connectAndSubscribe() {
        service_->connect();
        // An available pipe is taken as the sign that the client has subscribed.
        if (!runLoopUntil([&] { return service_->httpPipeAvailable(); }, 15)) {
            // ADD_FAILURE does not return, so the whole request log and the service's state are
            // printed before the caller's ASSERT stops the test on the false result.
            for (auto& r : PresenceBroker::server().requestLog())
                ADD_FAILURE() << r.method << " " << r.path << " " << r.status << " " << r.refusal;
            ADD_FAILURE() << "queue '" << service_->presenceQueue() << "' attempts " << service_->retriesAttempted()
                          << " active " << service_->isActive() << " thread " << service_->hasPresenceThread()
                          << " host '" << OFSettings::instance()->getSetting("presence-host") << "' port '"
                          << OFSettings::instance()->getSetting("presence-port") << "' user '"
                          << (VuzoVedev::localUser() ? VuzoVedev::localUser()->resourceId() : "-") << "'";
            return false;
        }
        // The broker's side is not polled, only given half a second. Without the pause the first
        // push could come before the queue is there.
        runLoopFor(0.5);
        return true;
    }

    // Appends "name:user" to the list for each notification, where user is the name of the single
    // OFUser carried, or "?" for anything else. Ann gives "user_discovered:Ann", while a post
    // gives "post_discovered:?". The list is held by reference, so it must live for as long as
    // messages can arrive in the test.
    void observe(const std::string& name, std::vector<std::string>& names) {
        observers_.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, [&names, name](NSNotification* n) {
                auto* info = n->userInfo();
                // A missing dictionary, a missing key or an object of another type all end as null
                // here, and so as "?" in the list.
                auto* list = info ? dynamic_cast<NSArray*>(info->objectForKey("OFPollerNotificationKeyResources")) : nullptr;
                auto* user = list && list->count() == 1 ? dynamic_cast<OFUser*>(list->objectAtIndex(0)) : nullptr;
                names.push_back(name + ":" + (user ? user->name() : std::string("?")));
            }));
    }

    // Members are destroyed in reverse order, so the pool goes last and autoreleased objects such
    // as the local user outlive the references below. In the same way host_ outlives provider_.
    NSAutoreleasePool pool_;
    ScratchDir bundle_;
    std::string previousBundle_;
    ApprovingHost host_;
    Ref<OFProvider> provider_;
    Ref<OFPresenceService> service_;
    std::unique_ptr<PresenceServerSide> pusher_;
    std::vector<NSObject*> observers_;
    bool ready_ = false;
};

// The values go into the XML unescaped, so callers must pass names free of markup characters.
std::string userXml(const std::string& id, const std::string& name, bool online) {
    return "<resources><user><id>" + id + "</id><name>" + name + "</name><online>" + (online ? "true" : "false") +
           "</online></user></resources>";
}

// The post id and the author's id are fixed; only the author's name and the conversation flag
// differ between messages.
std::string postXml(const std::string& author, bool conversation) {
    return "<resources><post><id>77</id><user><id>3001</id><name>" + author + "</name></user><body>hi</body>"
           "<is_discussion_conversation>" + (conversation ? "true" : "false") +
           "</is_discussion_conversation></post></resources>";
}

TEST_F(PresenceServiceTest, GetsItsQueueFromTheServerAndSubscribesExclusivelyOverTLS) {
    // The server and its log are shared by the tests, so the count of one request below holds only
    // from a cleared log.
    PresenceBroker::server().clearLog();
    ASSERT_TRUE(connectAndSubscribe());
    EXPECT_EQ(PresenceBroker::server().requestsTo("/presence/queue.xml").size(), 1u);
    const std::string queue = service_->presenceQueue();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(queue.rfind("presence-" + PresenceBroker::playerId(0) + "-", 0), 0u) << queue;
    EXPECT_EQ(service_->retriesAttempted(), 2) << "the queue request and the connection";
    EXPECT_TRUE(service_->isActive());

    // Exclusive: nobody else may consume the player's queue.
    StompTestConnection intruder;
    ASSERT_TRUE(intruder.open(PresenceBroker::shared().stompPort(), RabbitTestBroker::kPusher,
                              RabbitTestBroker::kPusherPassword));
    // The receipt header makes the broker answer a successful SUBSCRIBE as well. If the queue were
    // open to others, the next frame would be a RECEIPT and the check would fail at once, without
    // waiting 10 seconds.
    intruder.send("SUBSCRIBE", {{"destination", "/amq/queue/" + queue}, {"receipt", "x"}});
    StompTestConnection::Frame f;
    ASSERT_TRUE(intruder.readFrame(f, 10));
    EXPECT_EQ(f.command, "ERROR");
    // This is the broker's error for a queue that another connection holds exclusively, which
    // tells it apart from a missing queue or a denied login.
    EXPECT_NE(f.header("message").find("resource_locked"), std::string::npos) << f.header("message");
}

TEST_F(PresenceServiceTest, PushedUsersAndPostsBecomeNotificationsBannersAndCounts) {
    std::vector<std::string> seen;
    observe("user_discovered", seen);
    observe("post_discovered", seen);
    // The dashboard's stack, whose top screen presence asks about.
    Ref<PresenceTestInbox> inbox = Ref<PresenceTestInbox>::adopt(NSMake<PresenceTestInbox>([](PresenceTestInbox* c) { return c->init(); }));
    Ref<UIViewController> other = Ref<UIViewController>::adopt(NSMake<UIViewController>([](UIViewController* c) { return c->init(); }));
    Ref<UINavigationController> stack = Ref<UINavigationController>::adopt(NSMake<UINavigationController>(
        [&](UINavigationController* n) { return n->initWithRootViewController(inbox.get()); }));
    ASSERT_TRUE(connectAndSubscribe());
    const std::string queue = service_->presenceQueue();

    ASSERT_TRUE(pusher_->push(queue, userXml("3001", "Ann", true)));
    ASSERT_TRUE(pusher_->push(queue, userXml("3002", "Bob", false)));
    // Both users are announced to observers, online or not; only the banner depends on the online
    // flag.
    ASSERT_TRUE(runLoopUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"user_discovered:Ann", "user_discovered:Bob"}));
    auto notices = OFNotification::sharedInstance()->shownNotices();
    ASSERT_EQ(notices.size(), 1u) << "an offline user shows no banner";
    EXPECT_EQ(notices[0]->notificationText(), "Ann is online");
    EXPECT_EQ(notices[0]->notificationCategory(), 8);
    EXPECT_EQ(notices[0]->notificationType(), 6);

    // A post with the inbox on top reloads it, without a banner.
    VuzoVedev::setActiveNavigationController(stack.get());
    ASSERT_TRUE(pusher_->push(queue, postXml("Cid", false)));
    // The reload is waited for first, so the count of one banner after it, still Ann's, is taken
    // when the post has been handled.
    ASSERT_TRUE(runLoopUntil([&] { return inbox->reloads == 1; }));
    EXPECT_EQ(OFNotification::sharedInstance()->shownNotices().size(), 1u);

    // Elsewhere in the dashboard an instant message marks the unread count.
    stack->pushViewController(other.get(), false);
    // Starts from a known zero, so that the wait for 1 cannot be met by a count left over from
    // before.
    VuzoVedev::setUnreadIMCount(0);
    ASSERT_TRUE(pusher_->push(queue, postXml("Cid", true)));
    ASSERT_TRUE(runLoopUntil([&] { return VuzoVedev::unreadIMCount() == 1; }));

    // With no dashboard, a banner.
    VuzoVedev::setActiveNavigationController(nullptr);
    ASSERT_TRUE(pusher_->push(queue, postXml("Dee", false)));
    ASSERT_TRUE(runLoopUntil([&] { return OFNotification::sharedInstance()->shownNotices().size() == 2; }));
    notices = OFNotification::sharedInstance()->shownNotices();
    EXPECT_EQ(notices[1]->notificationText(), "New message from Dee");
    EXPECT_EQ(notices[1]->notificationType(), 8);
    // The three posts sent so far, to the inbox, elsewhere and without a dashboard, were each
    // announced whatever else was done with them. They read "?" because they carry no OFUser.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "post_discovered:?"), 3);

    // A body that is not XML is dropped and acknowledged; the connection stays.
    ASSERT_TRUE(pusher_->push(queue, "this is not <xml"));
    // The good message serves as a marker: messages come in order, so Eve's arrival shows that the
    // broken one before her was passed over.
    ASSERT_TRUE(pusher_->push(queue, userXml("3003", "Eve", false)));
    // Two users, three posts and Eve make six; the broken body adds no entry.
    ASSERT_TRUE(runLoopUntil([&] { return seen.size() == 6; }));
    EXPECT_EQ(seen.back(), "user_discovered:Eve");
    EXPECT_TRUE(service_->httpPipeAvailable());
}

TEST_F(PresenceServiceTest, HundredMessagesArriveInOrderEachAcknowledged) {
    std::vector<std::string> seen;
    observe("user_discovered", seen);
    ASSERT_TRUE(connectAndSubscribe());
    const std::string queue = service_->presenceQueue();
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        // The users are offline, so a hundred messages raise no banners and only the order of the
        // notifications is measured.
        ASSERT_TRUE(pusher_->push(queue, userXml(std::to_string(4000 + i), "U" + std::to_string(i), false)));
        expected.push_back("user_discovered:U" + std::to_string(i));
    }
    ASSERT_TRUE(runLoopUntil([&] { return seen.size() == 100; }, 20)) << seen.size();
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(service_->httpPipeAvailable()) << "still connected";
    RabbitTestBroker::QueueCounts counts;
    // Acknowledgements reach the broker after the notifications are seen here, so its counts are
    // polled. Nothing unacknowledged together with nothing ready, checked after the loop, means
    // that the whole hundred were delivered and confirmed. The counts live outside the lambda so
    // that a failure can print the last ones.
    ASSERT_TRUE(runLoopUntil([&] {
        counts = PresenceBroker::shared().queueCounts(queue);
        return counts.known && counts.unacknowledged == 0;
    }, 20)) << "ready " << counts.ready << " unacknowledged " << counts.unacknowledged;
    EXPECT_EQ(counts.ready, 0);
}

TEST_F(PresenceServiceTest, PipedRequestsGetTheirRepliesInOrderAndTypedOnesGoDirect) {
    HTTPTestServer web;
    // Only this path has a handler, so the request for /missing.xml further down is answered with
    // 404. That shows an error status passing through the pipe like any other reply.
    web.handle("/typed", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        c.respond(200, "direct", {{"Content-Type", "text/plain"}});
    });
    ASSERT_TRUE(connectAndSubscribe());
    // The far end must be listening before a request is wrapped, or there would be nobody to
    // answer it.
    ASSERT_TRUE(pusher_->startPipe(service_->presenceQueue()));
    service_->setPipeHttpOverPresence(true);
    ASSERT_TRUE(OFPresenceService::isHttpPipeEnabled());

    PipeRecorder piped;
    // The query string is there to show that the address crosses the pipe whole, in X-HTTP-URL.
    NSMutableURLRequest* get = NSMutableURLRequest::requestWithURL(web.url("/missing.xml?page=2"));
    get->setHTTPMethod("GET");
    auto* connection = NSMakeAutoreleased<NSURLConnection>(
        [&](NSURLConnection* c) { return c->initWithRequest(get, &piped, false); });
    // The connection was created with false and has not started by itself; this call chooses
    // between the pipe and plain HTTP.
    service_->wrapUrlConnection(connection, get, &piped);
    ASSERT_TRUE(runLoopUntil([&] { return piped.finished(); }, 15));
    auto events = piped.events();
    ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0], "response 404");
    EXPECT_EQ(events[1].rfind("data ", 0), 0u);
    EXPECT_EQ(events[2], "finish");
    ASSERT_EQ(pusher_->pipedRequests().size(), 1u);
    EXPECT_EQ(pusher_->pipedRequests()[0].header("X-HTTP-URL"), web.url("/missing.xml?page=2"));
    EXPECT_EQ(pusher_->pipedRequests()[0].header("X-HTTP-METHOD"), "GET");
    // The entry that tied the reply to its request is removed once the reply has been delivered.
    EXPECT_EQ(service_->waitingHttpRequestCount(), 0u);

    // A request with a Content-Type of its own talks HTTP directly.
    PipeRecorder direct;
    NSMutableURLRequest* typed = NSMutableURLRequest::requestWithURL(web.url("/typed"));
    typed->setValue("application/json", "Content-Type");
    auto* typedConnection = NSMakeAutoreleased<NSURLConnection>(
        [&](NSURLConnection* c) { return c->initWithRequest(typed, &direct, false); });
    service_->wrapUrlConnection(typedConnection, typed, &direct);
    ASSERT_TRUE(runLoopUntil([&] { return direct.finished(); }, 15));
    EXPECT_EQ(direct.events().front(), "response 200");
    EXPECT_EQ(pusher_->pipedRequests().size(), 1u) << "nothing more went over the pipe";

    // A reply for a request nobody waits for is dropped.
    ASSERT_TRUE(pusher_->push(service_->presenceQueue(), "stray", {{"X-HTTP-REQUEST", "nobody"}, {"X-HTTP-STATUS", "200"}}));
    // A dropped reply leaves no event to wait for, so the test gives it half a second and then
    // checks that the connection survived.
    runLoopFor(0.5);
    EXPECT_TRUE(service_->httpPipeAvailable());
}

TEST_F(PresenceServiceTest, WrongTokenGetsTheBrokersErrorAndPresenceStaysOff) {
    const int previousLevel = OFLogging::loggingLevel();
    // The check that the token is absent covers only what gets logged, so the level is set for
    // this test and put back at its end.
    OFLogging::setLoggingLevel(1000);
    NSLogCapture log;
    provider_->setAccessToken("not-the-token", "secret");
    // With a queue already set, no request goes to the server and the bad token meets the broker
    // first. That is also why one attempt is counted below, where a connection that must ask for
    // its queue counts two.
    service_->setPresenceQueue(PresenceBroker::freshQueue());
    service_->connect();
    ASSERT_TRUE(service_->isActive());
    ASSERT_TRUE(runLoopUntil([&] { return !service_->isActive() && !service_->hasPresenceThread(); }, 15));
    // Another second with the run loop turning, to catch a service that would switch itself on
    // again after the refusal.
    runLoopFor(1.0);
    EXPECT_FALSE(service_->isActive());
    EXPECT_FALSE(service_->hasPresenceThread());
    EXPECT_EQ(service_->retriesAttempted(), 1);
    EXPECT_TRUE(log.contains("OFPresenceService: the broker refused")) << "the refusal is logged";
    EXPECT_FALSE(log.contains("not-the-token")) << "the access token never is";
    OFLogging::setLoggingLevel(previousLevel);
}

TEST_F(PresenceServiceTest, BrokerRestartIsReconnectedFifteenSecondsLater) {
    // The delay before a retry is measured on this clock, which moves only by advance(), so the
    // test need not wait 15 real seconds.
    NSManualMonotonicClock clock;
    ASSERT_TRUE(connectAndSubscribe());
    const int attempts = service_->retriesAttempted();
    RabbitTestBroker& broker = PresenceBroker::shared();
    broker.stop();
    // The drop must be fully noticed, with the thread gone, before the broker returns; otherwise
    // the checks below could see the old connection.
    ASSERT_TRUE(runLoopUntil([&] { return !service_->httpPipeAvailable() && !service_->hasPresenceThread(); }, 15));
    ASSERT_TRUE(broker.start()) << broker.problem();
    // The old pusher's connection ended with the stopped broker.
    pusher_ = std::make_unique<PresenceServerSide>(broker.stompPort());
    // 14.9 leaves the retry just short of due, and the later 0.2 makes 15.1 and passes it. The run
    // loop is turned in between so that a retry coming too early would show.
    clock.advance(14.9);
    runLoopFor(0.5);
    EXPECT_EQ(service_->retriesAttempted(), attempts) << "not before 15 s";
    EXPECT_FALSE(service_->hasPresenceThread());
    clock.advance(0.2);
    ASSERT_TRUE(runLoopUntil([&] { return service_->httpPipeAvailable(); }, 15));
    // One attempt and not two: the queue name is kept, so only the connection is made again.
    EXPECT_EQ(service_->retriesAttempted(), attempts + 1);
    runLoopFor(0.5);
    std::vector<std::string> seen;
    observe("user_discovered", seen);
    ASSERT_TRUE(pusher_->push(service_->presenceQueue(), userXml("5001", "Back", false)));
    EXPECT_TRUE(runLoopUntil([&] { return seen.size() == 1; }));
}

// With a CA file that cannot be read there is nothing to check the broker
// against: the connection ends at once with the reason logged (never going
// on in the clear), and is tried again 15 s later, as after any drop.
TEST_F(PresenceServiceTest, AnUnreadableCAFileEndsTheConnectionWhichIsTriedAgainLater) {
    NSManualMonotonicClock clock;
    ScratchDir dir;
    const std::string ca = dir.file("ca.pem");  // not there yet
    // Rewrites the file in the same scratch bundle and drops the loaded settings, so the service
    // sees the new path at its next connection.
    writeSettings(ca);
    NSLogCapture log;
    service_->setPresenceQueue(PresenceBroker::freshQueue());
    const int attempts = service_->retriesAttempted();
    service_->connect();
    ASSERT_TRUE(runLoopUntil([&] { return !service_->isActive() && !service_->hasPresenceThread(); }, 15));
    EXPECT_TRUE(log.contains("StompService: the connection to 127.0.0.1 failed: TLS could not be set up with the CA file " + ca))
        << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(service_->httpPipeAvailable());
    // The path in the settings stays the same and the file now exists, so the retry succeeds only
    // if the service reads the CA file afresh.
    std::filesystem::copy_file(PresenceBroker::shared().caFile(), ca);
    clock.advance(14.9);
    runLoopFor(0.5);
    EXPECT_EQ(service_->retriesAttempted(), attempts + 1) << "not before 15 s";
    clock.advance(0.2);
    ASSERT_TRUE(runLoopUntil([&] { return service_->httpPipeAvailable(); }, 15));
    // One attempt for the failed connection and one for the retry; the preset queue costs none.
    EXPECT_EQ(service_->retriesAttempted(), attempts + 2);
}

TEST_F(PresenceServiceTest, ThirtyThirdConnectDoesNothingUntilTheServiceStartsAgain) {
    NSManualMonotonicClock clock;  // the retries after failures never come due
    SocialTestServer& server = PresenceBroker::server();
    server.clearLog();
    SocialTestServer::Fault fault;
    fault.status = 500;
    server.setFault("/presence/queue.xml", fault);
    // The first 32 calls each count as an attempt and send a request that fails with 500; the last
    // 8 are past the limit and send nothing.
    for (int i = 0; i < 40; ++i) service_->connect();
    ASSERT_TRUE(server.waitForRequests("/presence/queue.xml", 32, 20));
    // Reaching 32 does not prove that the requests stopped there, so a 33rd gets half a second to
    // appear.
    runLoopFor(0.5);
    EXPECT_EQ(server.requestsTo("/presence/queue.xml").size(), 32u);
    server.clearFaults();
    // With the fault gone a request would succeed, so silence here comes from the limit and not
    // from the server's errors.
    service_->connect();
    runLoopFor(0.5);
    EXPECT_EQ(server.requestsTo("/presence/queue.xml").size(), 32u);
    EXPECT_FALSE(service_->isActive());

    OFPresenceService::shutdownService();
    OFPresenceService::initializeService();
    // The fixture still holds the service that used up its attempts, so the new one must be
    // fetched before connecting.
    service_ = OFPresenceService::sharedInstance();
    ASSERT_TRUE(connectAndSubscribe());
    // The log was not cleared in between: 32 failed requests and one good one.
    EXPECT_EQ(server.requestsTo("/presence/queue.xml").size(), 33u);
}

TEST_F(PresenceServiceTest, BackgroundDisconnectsForegroundConnectsLogoutEnds) {
    ASSERT_TRUE(connectAndSubscribe());
    VuzoVedev::sharedInstance()->applicationDidEnterBackground(nullptr);
    // The service is inactive as soon as the call returns, while its thread needs a moment longer
    // and is waited for.
    EXPECT_FALSE(service_->isActive());
    ASSERT_TRUE(runLoopUntil([&] { return !service_->hasPresenceThread(); }));
    VuzoVedev::sharedInstance()->applicationWillEnterForeground(nullptr);
    ASSERT_TRUE(runLoopUntil([&] { return service_->httpPipeAvailable(); }, 15));

    // Logging out takes the token away: presence ends with it and stays off.
    provider_->destroyLocalCredentials();
    EXPECT_FALSE(service_->isActive());
    ASSERT_TRUE(runLoopUntil([&] { return !service_->hasPresenceThread(); }));
    service_->connect();
    EXPECT_FALSE(service_->isActive()) << "no signed-in player";
}

TEST(OFPresenceServiceBodies, RequestBodiesBecomeFrameText) {
    // Passes the length explicitly, so bytes after a zero byte still reach the function.
    auto text = [](const std::string& bytes) {
        return OFPresenceService::stringFromStreamData(NSData::dataWithBytes(bytes.data(), bytes.size()));
    };
    EXPECT_EQ(OFPresenceService::stringFromStreamData(nullptr), "");
    EXPECT_EQ(text("a=1&b=%C3%A9"), "a=1&b=%C3%A9");
    EXPECT_EQ(text("caf\xc3\xa9"), "caf\xc3\xa9");
    // The explicit length keeps the zero byte that a plain literal would cut off. The byte 0xff
    // cannot occur in UTF-8, so the body is replaced by its size, here 3.
    EXPECT_EQ(text(std::string("\x01\xff\x00", 3)), "<<3 bytes>>");
    EXPECT_EQ(text(std::string("a=1\0b", 5)), "<<5 bytes>>") << "a zero byte would end the frame";
    const std::string part1 = "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nhello\r\n";
    const std::string part2 = "\r\nContent-Disposition: form-data; name=\"blob\"\r\n\r\n\xff\xfe\x00\x01\r\n";
    const std::string body = "--XB" + part1 + "--XB" + part2 + "--XB--\r\n";
    // Multipart bodies are treated part by part: the text part comes through with its headers, and
    // a "<<" marker stands in for the binary one. Replacing the whole body by one marker would
    // fail the first check below.
    const std::string out = text(body);
    EXPECT_NE(out.find("name=\"a\"\r\n\r\nhello"), std::string::npos) << out;
    EXPECT_NE(out.find("<<"), std::string::npos) << out;
    EXPECT_EQ(out.find("\xff"), std::string::npos) << "no binary byte reaches the frame";
}

}  // namespace
