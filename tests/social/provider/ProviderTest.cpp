// The provider against the loopback social-network server: queue order and
// turns, cancelling, signing of every method, the status rules and their
// texts, dropped requests, the token steps and a bounded shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSHTTPURLResponse.h"
#include "../core/FreshClientHome.h"
#include "OFActionRequest.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFOAuthAPI.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFOAuthURLRequest.h"
#include "OFOfflineStore.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"
#include "OFService.h"
#include "OFSettings.h"
#include "OFURLRequestParameter.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "TestPaths.h"
#include "VuzoVedev.h"

namespace {

// Runs the main run loop in slices of 10 ms on the test's own thread, because the callbacks the
// tests wait for are delivered there: a plain sleep would let none of them in. The condition is
// asked before the clock, so one that already holds returns true without a turn of the loop. A
// timeout returns false instead of failing by itself, which is why callers wrap the call in
// ASSERT_TRUE.
template <class F>
bool providerSpinUntil(F done, double seconds = 10.0) {
    double end = NSClock::monotonic() + seconds;
    while (!done()) {
        if (NSClock::monotonic() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

// Has no condition to end it early, so it serves to prove that something does not happen: a late
// or second callback gets this long to arrive before the test counts.
void providerSpinFor(double seconds) {
    double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
}

// Records what the provider asks of the client; can hold the request thread
// inside a dispatch until released.
class RecordingHost : public OFProviderHost {
public:
    // Atomic because a test flips these on its own thread while the request thread may be asking.
    std::atomic<bool> approved{true}, disabled{false}, connected{true}, hubOpen{false};
    bool hasUserApprovedRivor() override { return approved; }
    bool isDisabled() override { return disabled; }
    bool isConnectedToInternet() override { return connected; }
    bool isDashboardHubOpen() override { return hubOpen; }
    // The tests' window into a dispatch. The request thread counts itself in, wakes whoever sits
    // in waitForDispatches, and then stands at the gate, so once that wait returns the thread is
    // known to be inside this call.
    bool isShowingFullScreen() override {
        std::function<void()> after;
        {
            std::unique_lock<std::mutex> guard(lock);
            ++dispatches;
            // Notes how many requests were still queued at this dispatch; the one being dispatched
            // has already left the queue. Without a provider it notes 0, so the vector keeps one
            // entry for each dispatch.
            pendingAtDispatch.push_back(provider ? provider->pendingLoaders().size() : 0);
            gateCond.notify_all();
            // Waiting gives up the lock, so shown(), add() and openGate() still work from other
            // threads while the request thread is held here. With the gate open the predicate
            // holds at once and nothing blocks.
            gateCond.wait(guard, [&] { return !gateClosed; });
            // Copied under the lock but called after it is released: the mutex is not recursive,
            // so a hook that touched this host's lock would otherwise hang, and a test can replace
            // the hook meanwhile.
            after = afterGate;
        }
        if (after) after();
        return false;
    }
    void displayErrorMessage(const std::string& m) override { add(m); }
    void displayErrorMessageAndOfflineButton(const std::string& m) override { add("offline button: " + m); }
    // The provider's own account of a failure, codes and all; the words a
    // player reads are the host's (the base's, below).
    void displayRequestFailure(const std::string& diagnostic, bool serverOutOfReach) override {
        // The prefix needs both an unreachable server and an open hub, so a test can tell from the
        // text alone which kind of message was chosen.
        add((serverOutOfReach && hubOpen ? "offline button: " : "") + diagnostic);
    }
    void displayServerMaintenanceNotice(NSData*) override { add("maintenance"); }
    void displayUpgradeRequiredErrorMessage(NSData*) override { add("upgrade"); }
    void userLoggedOut() override { add("logged out"); }

    // Holds the next dispatch to arrive; one that has already passed the gate goes on. Nobody
    // waits for the gate to close, so there is no one to notify.
    void closeGate() {
        std::lock_guard<std::mutex> guard(lock);
        gateClosed = true;
    }
    void openGate() {
        {
            std::lock_guard<std::mutex> guard(lock);
            gateClosed = false;
        }
        // The request thread at the gate and a test in waitForDispatches share this condition
        // variable, so all are woken and each looks at its own predicate again.
        gateCond.notify_all();
    }
    // Counts from the start of the test, not from this call. After one finished request, waiting
    // for the second to reach the gate takes n = 2; n = 1 would return at once.
    bool waitForDispatches(int n, double seconds = 5) {
        std::unique_lock<std::mutex> guard(lock);
        return gateCond.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return dispatches >= n; }) ||
               dispatches >= n;
    }
    // Returns a copy taken under the lock, so the caller can compare it while other threads go on
    // adding.
    std::vector<std::string> shown() {
        std::lock_guard<std::mutex> guard(lock);
        return messages;
    }
    void add(const std::string& m) {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(m);
    }

    std::mutex lock;
    std::condition_variable gateCond;
    bool gateClosed = false;
    int dispatches = 0;
    std::vector<std::size_t> pendingAtDispatch;
    std::vector<std::string> messages;
    // Not owned. The fixture sets it right after making the provider and before installing this
    // host.
    OFProvider* provider = nullptr;
    // Run on the request thread as each dispatch passes the gate.
    std::function<void()> afterGate;
};

// The caller's side: counts what reached it, on which thread.
class Caller : public NSObject {
    NS_CLASS(Caller, NSObject)
public:
    void succeeded(OFPaginatedSeries* series) {
        // Each callback checks that it runs on the main loop, so every test that uses this class
        // also tests the thread of delivery.
        EXPECT_TRUE(NSRunLoop::currentRunLoop() == NSRunLoop::mainRunLoop());
        ++successes;
        // The Ref keeps the series alive after the callback returns, so that the test can look
        // into it later.
        last = series;
    }
    void failed(OFOAuthAPIRequestLoader* loader) {
        EXPECT_TRUE(NSRunLoop::currentRunLoop() == NSRunLoop::mainRunLoop());
        ++failures;
        failedLoader = loader;
    }
    OFInvocation* onSuccess() { return OFInvocation::invocationForTarget(this, sel("succeeded:")); }
    OFInvocation* onFailure() { return OFInvocation::invocationForTarget(this, sel("failed:")); }
    // Tests mostly wait on this sum and not on the outcome they hope for: a request that ends the
    // wrong way then fails at the next check instead of running into the timeout.
    int ended() const { return successes + failures; }

    int successes = 0, failures = 0;
    Ref<OFPaginatedSeries> last;
    Ref<OFOAuthAPIRequestLoader> failedLoader;
};
// The invocations find their methods by these strings, so they must match the sel() names used in
// onSuccess and onFailure.
NS_IMPLEMENT_CLASS(Caller, NSObject, cls.method("succeeded:", &Caller::succeeded);
                   cls.method("failed:", &Caller::failed);)

// Counts the calls that reach it, on whatever thread.
class CountingCallee : public NSObject {
    NS_CLASS(CountingCallee, NSObject)
public:
    void hit(NSObject*) { ++hits; }
    // Atomic because the hit may come on a parked thread while the test reads the count on its
    // own.
    std::atomic<int> hits{0};
};
NS_IMPLEMENT_CLASS(CountingCallee, NSObject, cls.method("hit:", &CountingCallee::hit);)

// A thread with a run loop that takes no call until it is let go.
class ParkedThread {
public:
    // Returns once the new thread has published its loop. From then on loop_ does not change,
    // which lets loop() read it without the lock.
    ParkedThread() : thread_([this] { run(); }) {
        std::unique_lock<std::mutex> guard(lock_);
        cond_.wait(guard, [&] { return loop_ != nullptr; });
    }
    // Lets go before joining. A test that leaves early through a failed ASSERT has not called
    // letGo, and the join would then wait forever. Letting go twice does no harm, as it sets the
    // same flag.
    ~ParkedThread() {
        letGo();
        thread_.join();
    }
    NSRunLoop* loop() const { return loop_; }
    // Runs what was posted to it, then ends.
    void letGo() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            go_ = true;
        }
        cond_.notify_all();
    }
    // Returns when the posted calls have run, which is earlier than the join in the destructor, so
    // a test can check their effect while this object is still alive.
    void waitUntilDone() {
        std::unique_lock<std::mutex> guard(lock_);
        cond_.wait(guard, [&] { return done_; });
    }

private:
    void run() {
        NSAutoreleasePool pool;
        // A thread's own loop is made for it and is its to release.
        Ref<NSRunLoop> own = Ref<NSRunLoop>::adopt(NSRunLoop::currentRunLoop());
        {
            std::lock_guard<std::mutex> guard(lock_);
            loop_ = own.get();
        }
        cond_.notify_all();
        {
            std::unique_lock<std::mutex> guard(lock_);
            // Blocks on the condition variable and not in the run loop, so that posted calls pile
            // up and pendingTaskCount() shows them. When go_ is set, the loop below takes them one
            // turn after another until none is left, and only then is done_ set.
            cond_.wait(guard, [&] { return go_; });
        }
        while (loop_->pendingTaskCount() > 0) loop_->runOnce(0);
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        cond_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable cond_;
    NSRunLoop* loop_ = nullptr;
    bool go_ = false, done_ = false;
    // Declared last because members are built in this order: the thread starts running in its
    // constructor and uses the mutex, the condition variable and the flags at once.
    std::thread thread_;
};

// A service that knows OFUser as its one resource, which lets a reply to /users.xml be read into
// OFUser objects.
class UserTestService : public OFService {
    NS_CLASS(UserTestService, OFService)
    OF_SERVICE(UserTestService)
    void populateKnownResourceMap(OFResourceMap& map) override { addKnownResource<OFUser>(map); }
};
NS_IMPLEMENT_CLASS(UserTestService, OFService)
OF_IMPLEMENT_SERVICE(UserTestService)

NSMutableArray* providerParams(std::initializer_list<std::pair<const char*, const char*>> list) {
    // Keeps the order of the list; the signing test compares the parameters the server received by
    // position.
    NSMutableArray* a = NSMutableArray::array();
    for (auto& [n, v] : list) a->addObject(OFURLRequestParameter::parameterWithName(n, v));
    return a;
}

// Gives an empty string when the loader, its request or the request's URL is null, so a comparison
// fails cleanly instead of crashing the test.
std::string pathOf(OFOAuthAPIRequestLoader* loader) {
    return loader && loader->oauthRequest() && loader->oauthRequest()->url() ? loader->oauthRequest()->url()->path()
                                                                             : "";
}

// A client pointed at the server through its bundle's settings, with a
// signed-in player and the recording host.
class ProviderTest : public ::testing::Test {
protected:
    // The order matters: the settings file is written and made part of the main bundle, old
    // settings are dropped, and only then is the provider created, since it takes its server URL
    // from those settings. The host is in place before any test issues a request.
    void SetUp() override {
        previousBundle_ = NSBundle::mainBundle()->bundlePath();
        std::ofstream(bundle_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release><server-url>" << server_.url()
            << "</server-url></environment-release></config>";
        NSBundle::setMainBundlePath(bundle_.path());
        // The settings live in one shared instance. Without this, values read from an earlier
        // test's bundle would stay in force and point the client at a server that has gone.
        OFSettings::deleteInstance();
        provider_ = OFProvider::providerWithProductKey(server_.options().consumerKey, server_.options().consumerSecret);
        ASSERT_TRUE(provider_);
        host_.provider = provider_;
        provider_->setHost(&host_);
        SocialTestServer::Token token = server_.issueAccessToken("1");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_);
        UserTestService::initializeService();
        caller_ = NSCreate<Caller>();
        server_.addUser({"1", "Ann", 10});
        server_.addUser({"2", "Bob", 20});
        // The notification object is shared by the whole process, so texts shown in earlier tests
        // would otherwise turn up in this one's comparisons.
        OFNotification::sharedInstance()->clearShownTexts();
    }
    void TearDown() override {
        // A test may end, or fail, with the request thread still held in the host. The gate is
        // opened first so that shutdown does not have to wait on a thread that cannot move.
        host_.openGate();
        provider_->shutdown();
        OFService::setProviderForActions(nullptr);
        UserTestService::shutdownService();
        // The host is a member of the fixture and goes away with it, so the provider must let go
        // of it first, but not before shutdown, which may still have a dispatch to finish.
        provider_->setHost(nullptr);
        provider_ = nullptr;
        OFSettings::deleteInstance();
        NSBundle::setMainBundlePath(previousBundle_);
    }
    UserTestService* service() { return UserTestService::sharedInstance(); }
    // Issues a GET with page=1 and both callbacks bound to the given caller, or to the fixture's
    // own. Returns what the service returns, which is null for a request that is dropped at once.
    OFRequestHandle* get(const std::string& path, int type = 0, Caller* caller = nullptr) {
        Caller* c = caller ? caller : caller_.get();
        return service()->getAction(path, providerParams({{"page", "1"}}), c->onSuccess(), c->onFailure(), type,
                                    nullptr);
    }

    // Declared first and so destroyed last: objects autoreleased during a test outlive the
    // fixture's other members.
    NSAutoreleasePool pool_;
    SocialTestServer server_;
    ScratchDir bundle_;
    std::string previousBundle_;
    RecordingHost host_;
    Ref<OFProvider> provider_;
    Ref<Caller> caller_;
};

TEST_F(ProviderTest, TheServerUrlIsTheBundleSetting) {
    EXPECT_EQ(OFSettings::instance()->getSetting("server-url"), server_.url());
    EXPECT_EQ(provider_->serverUrl(), server_.url());
    EXPECT_EQ(OFProvider::sharedProvider(), provider_.get());
}

TEST_F(ProviderTest, ActionsRunInTheOrderIssuedOnePerTurn) {
    // Closed before the first request is issued, so the request thread is sure to stop inside the
    // first dispatch however fast it is.
    host_.closeGate();
    get("/first.xml");
    get("/users.xml");
    // The first is being dispatched while the second waits for the next turn.
    ASSERT_TRUE(host_.waitForDispatches(1));
    auto pending = provider_->pendingLoaders();
    // Two were issued and one is in dispatch, which leaves one in the queue.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pathOf(pending[0]), "/users.xml");
    host_.openGate();
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 2; }));
    EXPECT_EQ(caller_->successes, 1);  // "/first.xml" is unknown to the server: 404
    EXPECT_EQ(server_.requestLog().size(), 2u);
    ASSERT_EQ(host_.pendingAtDispatch.size(), 2u);
    // Both requests had left the queue by the second dispatch, so it saw 0. The first entry is not
    // checked: it is 0 or 1, depending on whether the thread got there before the second request
    // was issued.
    EXPECT_EQ(host_.pendingAtDispatch[1], 0u);
    ASSERT_TRUE(caller_->last);
    // The two users added in SetUp, in that order, so index 1 is Bob.
    ASSERT_EQ(caller_->last->count(), 2u);
    EXPECT_EQ(static_cast<OFUser*>(caller_->last->objectAtIndex(1))->name(), "Bob");
    EXPECT_EQ(caller_->last->httpResponseStatusCode(), 200);
    EXPECT_EQ(provider_->activeLoaderCount(), 0u);
}

TEST_F(ProviderTest, CancellingTheSecondOfThreePendingLeavesFirstAndThird) {
    host_.closeGate();
    get("/users.xml");  // held in its dispatch
    ASSERT_TRUE(host_.waitForDispatches(1));
    // One caller for each request, so that a callback reaching the cancelled one cannot be
    // mistaken for another's.
    Ref<Caller> first = NSCreate<Caller>(), second = NSCreate<Caller>(), third = NSCreate<Caller>();
    OFRequestHandle* h1 = get("/a.xml", 0, first);
    // Held by a Ref because it is cancelled again at the end, long after the queue has let it go.
    Ref<OFRequestHandle> h2 = get("/b.xml", 0, second);
    OFRequestHandle* h3 = get("/c.xml", 0, third);
    ASSERT_TRUE(h1 && h2 && h3);
    h2->cancel();
    auto pending = provider_->pendingLoaders();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pathOf(pending[0]), "/a.xml");
    EXPECT_EQ(pathOf(pending[1]), "/c.xml");
    host_.openGate();
    ASSERT_TRUE(providerSpinUntil([&] { return first->ended() && third->ended() && caller_->ended(); }));
    // The wait above ends as soon as the other three have reported. This gives a stray callback to
    // the second caller time to show itself before the count is taken as zero.
    providerSpinFor(0.2);
    EXPECT_EQ(second->ended(), 0);
    EXPECT_TRUE(server_.requestsTo("/b.xml").empty());
    EXPECT_EQ(server_.requestsTo("/a.xml").size(), 1u);
    EXPECT_EQ(server_.requestsTo("/c.xml").size(), 1u);
    h2->cancel();  // a second cancel changes nothing
}

TEST_F(ProviderTest, EveryMethodIsSignedAndCarriesTheClientParameters) {
    // One route for each method at the same path. The reply is a valid but empty list, which still
    // counts as a success.
    for (const char* method : {"GET", "PUT", "DELETE", "POST"})
        server_.route(method, "/echo.xml", [](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply{200, "<resources/>"};
        });
    // Chosen to strain the escaping: a space and an ampersand in a value, brackets in a name, and
    // a value that is empty.
    auto* ps = providerParams({{"name", "Ann & Bob"}, {"score[value]", "12"}, {"score1", "x y"}, {"empty", ""}});
    service()->getAction("echo.xml", ps, caller_->onSuccess(), caller_->onFailure(), 0, nullptr);
    service()->putAction("echo.xml", ps, caller_->onSuccess(), caller_->onFailure(), 0, nullptr);
    service()->deleteAction("echo.xml", ps, caller_->onSuccess(), caller_->onFailure(), 0, nullptr);
    service()->postAction("echo.xml", ps, caller_->onSuccess(), caller_->onFailure(), 0, nullptr);
    NSMutableArray* withBlob = providerParams({{"title", "a blob"}});
    const std::string bytes(1500, '\x01');
    withBlob->addObject(NSMakeAutoreleased<OFURLRequestParameter>([&](OFURLRequestParameter* p) {
        return p->initWithName("blob", NSData::dataWithBytes(bytes.data(), bytes.size()), "application/octet-stream");
    }));
    service()->postAction("echo.xml", withBlob, caller_->onSuccess(), caller_->onFailure(), 0, nullptr);
    // Five requests: GET, PUT, DELETE, a plain POST and a POST with a file.
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 5; }));
    EXPECT_EQ(caller_->successes, 5);

    auto log = server_.requestsTo("/echo.xml");
    ASSERT_EQ(log.size(), 5u);
    // They may arrive in any order (each has its own connection): put them in the order sent.
    auto rank = [](const SocialTestServer::LoggedRequest& r) {
        // Two requests are POSTs, so the method alone does not tell them apart; the blob parameter
        // does. The ranks 0 to 4 match the positions in methods[] below.
        if (r.method == "POST") return r.hasParam("blob") ? 4 : 3;
        return r.method == "GET" ? 0 : r.method == "PUT" ? 1 : 2;
    };
    std::sort(log.begin(), log.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    const char* methods[] = {"GET", "PUT", "DELETE", "POST", "POST"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto& r = log[i];
        SCOPED_TRACE(methods[i]);
        EXPECT_EQ(r.method, methods[i]);
        EXPECT_TRUE(r.verified) << r.refusal;
        EXPECT_EQ(r.param("info_client_vuzovedev_version"), "9202011");
        EXPECT_TRUE(r.hasParam("info_client_application_version"));
        EXPECT_TRUE(r.hasParam("info_client_device_locale"));
        EXPECT_FALSE(r.param("session_id").empty());
        EXPECT_EQ(r.param("parental_controls_enabled"), "false");
        EXPECT_FALSE(r.param("oauth_token").empty());
        // Leaves out the multipart request at index 4, which carries other parameters. Of the
        // rest, GET, PUT and DELETE (0 to 2) have an empty body and so carry their parameters in
        // the URL, while the POST (3) has them in its body.
        if (i < 4) {
            // Where the parameters travel, in the order the caller gave them.
            EXPECT_EQ(r.body.empty(), i < 3);
            ASSERT_GE(r.parameters.size(), 4u);
            EXPECT_EQ(r.parameters[0], (std::pair<std::string, std::string>{"name", "Ann & Bob"}));
            EXPECT_EQ(r.parameters[1].first, "score[value]");
            EXPECT_EQ(r.parameters[2], (std::pair<std::string, std::string>{"score1", "x y"}));
            // "score[value]" sorts after "score1" as it stands, before it escaped:
            // the client signs the escaped pairs in order, as servers verify.
            EXPECT_EQ(r.rule, "rfc5849");
        }
    }
    const auto& multipart = log[4];
    // Finding the text at position 0, with the search confined to that position, is a test for a
    // prefix; what follows the comma is left open.
    EXPECT_EQ(multipart.header("Content-Type").rfind("multipart/form-data,", 0), 0u)
        << multipart.header("Content-Type");
    EXPECT_EQ(multipart.param("blob"), "<1500 bytes>");
    // A file parameter travels with a companion named after it that holds its signature.
    EXPECT_FALSE(multipart.param("blob_signature").empty());
    EXPECT_EQ(multipart.rule, "rfc5849");
}

// A caller that tells its own failures takes the ordinary refusals and the
// transport errors upon itself; what concerns the whole client stays here.
TEST_F(ProviderTest, StatusRulesShowTheirTexts) {
    struct Case {
        const char* what;
        SocialTestServer::Fault fault;
        int type;
        bool callerTells;
        // The exact messages expected, in order. An empty list demands silence, not merely the
        // absence of one text.
        std::vector<std::string> shown;
    };
    auto status = [](int code) {
        SocialTestServer::Fault f;
        f.status = code;
        return f;
    };
    SocialTestServer::Fault closed;
    // Has no status of its own, so the check at the end of the loop takes the other branch and
    // asks for a transport error instead of a response code.
    closed.dropConnection = true;
    const Case cases[] = {
        {"430 shows nothing", status(430), 0, false, {}},
        {"500 asks to try again", status(500), 0, false, {"Please try your request again in a few moments."}},
        {"403 shows nothing", status(403), 0, false, {}},
        {"450 is maintenance", status(450), 0, false, {"maintenance"}},
        {"426 asks for an upgrade", status(426), 0, false, {"upgrade"}},
        {"type 3 shows nothing for 500", status(500), 3, false, {}},
        {"type 3 shows nothing for 401", status(401), 3, false, {}},
        {"the caller tells a 500", status(500), 2, true, {}},
        {"the caller tells a 422", status(422), 0, true, {}},
        {"the caller tells a lost connection", closed, 2, true, {}},
        {"450 is maintenance though the caller tells", status(450), 2, true, {"maintenance"}},
        {"426 asks for an upgrade though the caller tells", status(426), 0, true, {"upgrade"}},
        {"401 is not authorised though the caller tells", status(401), 2, true,
         {"An unknown error has occurred. Please try again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the fault the previous case left on this path.
        server_.setFault("/users.xml", c.fault);
        host_.messages.clear();
        // A new caller for each case lets the wait and the failure count start again from zero.
        Ref<Caller> caller = NSCreate<Caller>();
        service()->getAction("/users.xml", providerParams({{"page", "1"}}), caller->onSuccess(), caller->onFailure(),
                             c.type, nullptr, c.callerTells);
        ASSERT_TRUE(providerSpinUntil([&] { return caller->ended() == 1; }));
        // Holds for every case, the silent ones included: whether a text is shown and whether the
        // caller is told are separate matters.
        EXPECT_EQ(caller->failures, 1);
        ASSERT_TRUE(caller->failedLoader);
        if (c.fault.status)
            EXPECT_EQ(caller->failedLoader->oauthResponse()->urlResponse()->statusCode(), c.fault.status);
        else
            EXPECT_TRUE(caller->failedLoader->error());
        EXPECT_EQ(host_.shown(), c.shown);
    }
}

TEST_F(ProviderTest, WrongConsumerSecretGetsTheServers401AndTheUnknownErrorText) {
    // Changes the server's side alone. The provider was created in SetUp with the old secret and
    // goes on signing with it, so the signatures no longer agree.
    server_.setConsumerSecret("another-secret");
    get("/users.xml");
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 1; }));
    EXPECT_EQ(caller_->failures, 1);
    auto log = server_.requestsTo("/users.xml");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].verified);
    EXPECT_EQ(log[0].status, 401);
    EXPECT_EQ(log[0].refusal, "signature does not verify");
    EXPECT_EQ(host_.shown(), std::vector<std::string>{"An unknown error has occurred. Please try again."});
}

TEST_F(ProviderTest, TransportErrorAfterA404ShowsTheErrorText) {
    SocialTestServer::Fault drop;
    drop.status = 404;
    // The status line arrives and then the connection breaks, so the loader ends with both a
    // response code and an error. That is why the text carries 404 in its brackets next to the
    // error's own code.
    drop.dropAfterHeaders = true;
    server_.setFault("/users.xml", drop);
    // With the hub open, the error code alone decides whether the offline button is offered.
    host_.hubOpen = true;
    get("/users.xml");
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 1; }));
    EXPECT_EQ(caller_->failures, 1);
    ASSERT_TRUE(caller_->failedLoader && caller_->failedLoader->error());
    auto shown = host_.shown();
    ASSERT_EQ(shown.size(), 1u);
    // "description (code[status])"; a code other than -1009/-1004 gets no offline button.
    EXPECT_TRUE(std::regex_match(shown[0], std::regex(".+ \\(-?[0-9]+\\[404\\]\\)"))) << shown[0];
}

// The client's own host tells a player in plain words that the server could
// not be reached; the error's text and codes are for the log alone.
TEST(ProviderHost, ARequestFailureReachesThePlayerInPlainWords) {
    // Overrides the two methods that put a text on screen and leaves displayRequestFailure to the
    // base class, whose choice of words is what is being tested.
    struct Shown : OFProviderHost {
        void displayErrorMessage(const std::string& m) override { shown.push_back(m); }
        void displayErrorMessageAndOfflineButton(const std::string& m) override { shown.push_back("offline: " + m); }
        std::vector<std::string> shown;
    };
    // Both values must give the same sentence, without the offline button, though the diagnostic
    // passed in contains an error code.
    for (bool outOfReach : {false, true}) {
        SCOPED_TRACE(outOfReach);
        Shown host;
        host.displayRequestFailure("Couldn't connect to server (-1004[0])", outOfReach);
        EXPECT_EQ(host.shown, std::vector<std::string>{"Can't reach the server. Check your connection and try again."});
    }
}

TEST_F(ProviderTest, UnreadableRepliesFailAndServerNoticesShow) {
    SocialTestServer::Fault malformed;
    // The exchange itself succeeds and the body cannot be parsed. The caller is told of a failure,
    // but the player sees nothing.
    malformed.malformedXml = true;
    server_.setFault("/users.xml", malformed);
    get("/users.xml");
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 1; }));
    EXPECT_EQ(caller_->failures, 1);
    EXPECT_TRUE(host_.shown().empty());

    SocialTestServer::Fault notice;
    // The notice comes along with an ordinary reply, so the request still succeeds with its two
    // users. The markup in the text reaches the notification unchanged.
    notice.serverNotification = "<i>Weekend</i> bonus";
    server_.setFault("/users.xml", notice);
    get("/users.xml");
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 2; }));
    EXPECT_EQ(caller_->successes, 1);
    EXPECT_EQ(caller_->last->count(), 2u);
    EXPECT_EQ(OFNotification::sharedInstance()->shownTexts(), std::vector<std::string>{"<i>Weekend</i> bonus"});
}

TEST_F(ProviderTest, DroppedRequestsStillFailOnceWithoutAResponse) {
    // Not approved: nothing is sent, the answer is nil, the failure runs once, later.
    host_.approved = false;
    EXPECT_EQ(get("/users.xml"), nullptr);
    // The failure must not run inside the call that issued the request, since a caller may not be
    // ready for it until that call returns.
    EXPECT_EQ(caller_->failures, 0);
    // A fixed time and not a wait for the first failure, so that a second one would be counted
    // too.
    providerSpinFor(0.3);
    EXPECT_EQ(caller_->failures, 1);
    ASSERT_TRUE(caller_->failedLoader);
    // The loader handed to the failure has a response object, but with no HTTP response inside.
    // Failure handlers must be ready for that null.
    EXPECT_EQ(caller_->failedLoader->oauthResponse()->urlResponse(), nullptr);

    // Disabled: the same.
    host_.approved = true;
    host_.disabled = true;
    EXPECT_EQ(get("/users.xml"), nullptr);
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->failures == 2; }));
    host_.disabled = false;

    // No signed-in player: there is no login flow yet, so the request fails.
    provider_->destroyLocalCredentials();
    EXPECT_FALSE(provider_->isAuthenticated());
    EXPECT_EQ(host_.shown(), std::vector<std::string>{"logged out"});
    // Unlike the two cases above, this request is accepted and gets a handle; it fails later.
    EXPECT_NE(get("/users.xml"), nullptr);
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->failures == 3; }));

    // A type nobody knows.
    SocialTestServer::Token token = server_.issueAccessToken("1");
    // Signs the player in again, so that the unknown type is the one reason left for the next
    // request to fail.
    provider_->setAccessToken(token.token, token.secret);
    Ref<Caller> odd = NSCreate<Caller>();
    get("/users.xml", 7, odd);
    ASSERT_TRUE(providerSpinUntil([&] { return odd->failures == 1; }));
    providerSpinFor(0.3);
    EXPECT_EQ(caller_->failures, 3);
    EXPECT_EQ(odd->failures, 1);
    // Four requests were issued in this test and none went out to the server.
    EXPECT_TRUE(server_.requestsTo("/users.xml").empty());
    EXPECT_EQ(provider_->activeLoaderCount(), 0u);
}

TEST_F(ProviderTest, TokenStepsGetTokensTheServerIssued) {
    provider_->destroyLocalCredentials();
    provider_->retrieveRequestToken();
    // The access token is asked for in exchange for the request token, so the second step must
    // wait until the first has stored its result.
    ASSERT_TRUE(providerSpinUntil([&] { return !provider_->getRequestToken().empty(); }));
    provider_->retrieveAccessToken();
    ASSERT_TRUE(providerSpinUntil([&] { return provider_->isAuthenticated(); }));
    EXPECT_EQ(provider_->getAccessToken().rfind("at-", 0), 0u);
    // The token can be in place before its loader has been put away, so this is waited for
    // separately.
    ASSERT_TRUE(providerSpinUntil([&] { return provider_->activeLoaderCount() == 0; }));
    auto shown = OFNotification::sharedInstance()->shownTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Starting Authentication"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Finalizing Authentication"), shown.end());
    get("/users.xml");
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 1; }));
    EXPECT_EQ(caller_->successes, 1);
}

TEST_F(ProviderTest, DestroyingTenQueuedRequestsAndCleaningUpAreBounded) {
    host_.closeGate();
    get("/users.xml");
    ASSERT_TRUE(host_.waitForDispatches(1));
    for (int i = 0; i < 10; ++i) get("/users.xml");
    // Ten and not eleven: the request held at the gate has already left the queue.
    EXPECT_EQ(provider_->pendingLoaders().size(), 10u);
    double start = NSClock::monotonic();
    provider_->destroyAllPendingRequests();
    EXPECT_LT(NSClock::monotonic() - start, 1.0);
    EXPECT_TRUE(provider_->pendingLoaders().empty());
    // Opened before the cleanup, so that the thread can come to its end within the limit and the
    // call returns true. The test below keeps the gate closed and gets false.
    host_.openGate();
    start = NSClock::monotonic();
    EXPECT_TRUE(provider_->cleanupRequestThread(1.0));
    EXPECT_LT(NSClock::monotonic() - start, 1.0);
    providerSpinFor(0.2);
    // Not one of the eleven reports back, including the one that was already in dispatch when the
    // rest were destroyed.
    EXPECT_EQ(caller_->ended(), 0);
    // After the thread is gone a new request is dropped like a cancelled one.
    get("/users.xml");
    providerSpinFor(0.1);
    EXPECT_EQ(caller_->ended(), 0);
}

TEST_F(ProviderTest, CleanupIsBoundedWhenTheThreadIsStuck) {
    host_.closeGate();
    get("/users.xml");
    ASSERT_TRUE(host_.waitForDispatches(1));
    double start = NSClock::monotonic();
    // The thread is held in the host and cannot end, so the call gives up after 0.3 s and says so.
    // The looser limit of 1 s on the next line leaves room for a busy machine.
    EXPECT_FALSE(provider_->cleanupRequestThread(0.3));
    EXPECT_LT(NSClock::monotonic() - start, 1.0);
    host_.openGate();  // the thread finishes on its own
    providerSpinFor(0.2);
}

// A reply parsed and handed to its caller's thread, which had not taken it
// yet when the client shut down, reaches nobody there: a client started next
// in the process would get it (a score settled that it never sent). While the
// client runs, the same reply arrives.
TEST_F(ProviderTest, AReplyNotYetTakenByItsThreadWhenTheClientShutsDownReachesNobody) {
    // The running case must come first: both rounds use the fixture's one provider, and the second
    // shuts it down.
    for (bool shutDown : {false, true}) {
        SCOPED_TRACE(shutDown ? "shut down" : "running");
        ParkedThread parked;
        Ref<CountingCallee> callee = NSCreate<CountingCallee>();
        service()->getAction("/users.xml", providerParams({{"page", "1"}}),
                             OFInvocation::invocationForTarget(callee, sel("hit:"), parked.loop()), nullptr, 0, nullptr);
        // The pending task shows that the reply has been parsed and posted to the parked loop,
        // while nothing has taken it yet. Shutting down at this very point is what the test is
        // about.
        ASSERT_TRUE(providerSpinUntil([&] { return parked.loop()->pendingTaskCount() > 0; }));
        if (shutDown) provider_->shutdown();
        parked.letGo();
        parked.waitUntilDone();
        EXPECT_EQ(callee->hits.load(), shutDown ? 0 : 1);
    }
}

// A request thread that did not end within its shutdown's time limit
// finishes on its own; the offline store open by then belongs to whatever
// client runs next, so that thread gets no connection to it.
TEST_F(ProviderTest, ARequestThreadLeftRunningAfterShutdownReachesNoStore) {
    sqlite3* general = nullptr;
    sqlite3* bootstrap = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &general), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(":memory:", &bootstrap), SQLITE_OK);
    // Two separate in-memory databases stand in for the store. The test opened them and closes
    // them itself at the end.
    OFOfflineStore::useConnections(general, bootstrap);
    std::mutex seenLock;
    std::vector<sqlite3*> seen;
    // The request thread reads the hook under this lock, so it is set under it too. The lock is
    // released before the first request, because that request's dispatch needs it.
    std::unique_lock<std::mutex> hostGuard(host_.lock);
    host_.afterGate = [&] {
        // Runs on the request thread, and it has to: the answer depends on which thread asks.
        sqlite3* db = OFOfflineStore::connectionForThread();
        std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back(db);
    };
    hostGuard.unlock();
    // Reads the size under the lock, since the request thread may be adding to the vector at that
    // moment.
    auto seenCount = [&] {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen.size();
    };
    get("/users.xml");
    ASSERT_TRUE(providerSpinUntil([&] { return seenCount() == 1; }));
    host_.closeGate();
    get("/users.xml");
    // The first request was dispatch 1, so a count of 2 means that the second is now standing at
    // the gate, with the hook still ahead of it.
    ASSERT_TRUE(host_.waitForDispatches(2));
    EXPECT_FALSE(provider_->cleanupRequestThread(0.2));
    host_.openGate();
    // Sleeps instead of running the main loop, as the second entry is written directly by the
    // leftover thread and needs no turn here. The limit of 10 s keeps a lost thread from hanging
    // the test.
    const double end = NSClock::monotonic() + 10;
    while (seenCount() < 2 && NSClock::monotonic() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::lock_guard<std::mutex> guard(seenLock);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0], nullptr) << "a running client's request thread has its store";
        EXPECT_EQ(seen[1], nullptr) << "the thread left running after shutdown";
    }
    // The hook refers to locals of this test, so it is taken out of the host before they go.
    hostGuard.lock();
    host_.afterGate = nullptr;
    hostGuard.unlock();
    // Detaches the store before its connections are closed, so that nothing can be handed a closed
    // one.
    OFOfflineStore::useConnections(nullptr, nullptr);
    sqlite3_close(general);
    sqlite3_close(bootstrap);
}

// --- the request frame ------------------------------------------------------------------

class ModuleA : public NSObject {
    // Empty on purpose: the registry needs a class to file the handles under, and nothing else of
    // it is used.
    NS_CLASS(ModuleA, NSObject)
};
NS_IMPLEMENT_CLASS(ModuleA, NSObject)

TEST_F(ProviderTest, ClearingAModuleCancelsBothRunningRequestsAndNeitherReportsBack) {
    // Both answers wait until the module's requests are cancelled.
    SocialTestServer::Fault held;
    held.hold = true;
    server_.setFault("/users.xml", held);
    OFRequestHandlesForModule::addHandle(get("/users.xml"), ModuleA::staticClass());
    OFRequestHandlesForModule::addHandle(get("/users.xml"), ModuleA::staticClass());
    EXPECT_EQ(OFRequestHandlesForModule::handleCount(ModuleA::staticClass()), 2u);
    ASSERT_TRUE(providerSpinUntil([&] { return provider_->activeLoaderCount() == 2; }));
    // An active loader may not have reached the server yet. Waiting for two held replies makes
    // sure that both requests are truly under way when they are cancelled.
    ASSERT_TRUE(providerSpinUntil([&] { return server_.heldCount("/users.xml") == 2; }));
    OFRequestHandlesForModule::cancelAllRequestsForModule(ModuleA::staticClass());
    // The registry goes away along with the last module that had requests in it.
    EXPECT_FALSE(OFRequestHandlesForModule::registryExists());
    server_.releaseHeld("/users.xml");
    ASSERT_TRUE(server_.waitForRequests("/users.xml", 2));
    // The replies are on their way once released, so this gives them ample time to arrive before
    // the count of zero is believed.
    providerSpinFor(1.5);
    EXPECT_EQ(caller_->ended(), 0);
    EXPECT_EQ(provider_->activeLoaderCount(), 0u);

    // The registry comes back with the next registration; a nil handle changes nothing.
    OFRequestHandlesForModule::addHandle(nullptr, ModuleA::staticClass());
    EXPECT_FALSE(OFRequestHandlesForModule::registryExists());
    server_.clearFaults();
    // Kept by a Ref, so that the handle can still be questioned after its request has completed.
    Ref<OFRequestHandle> handle = get("/users.xml");
    OFRequestHandlesForModule::addHandle(handle, ModuleA::staticClass());
    EXPECT_TRUE(OFRequestHandlesForModule::registryExists());
    ASSERT_TRUE(providerSpinUntil([&] { return caller_->ended() == 1; }));
    // Completed: the handle forgot its request, and cancelling it changes nothing.
    EXPECT_EQ(handle->request(), nullptr);
    // A completed request leaves its module's list without being cancelled.
    EXPECT_EQ(OFRequestHandlesForModule::handleCount(ModuleA::staticClass()), 0u);
    handle->cancel();
    EXPECT_EQ(caller_->successes, 1);
    OFRequestHandlesForModule::cancelAllRequestsForModule(ModuleA::staticClass());
    EXPECT_FALSE(OFRequestHandlesForModule::registryExists());
}

// --- the failure path alone ----------------------------------------------------------------

TEST(ActionRequest, TypeThreeNeverRecordsTheStatus) {
    // This test does without the fixture, so it brings the pool that its autoreleased objects
    // need.
    NSAutoreleasePool pool;
    // Requests that need no player, so that a 401 shows nothing here.
    for (int type : {0, 3}) {
        auto* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>([](OFOAuthAPIRequestLoader* l) {
            return l->initWithURL(NSURL::URLWithString("http://127.0.0.1:1/x.xml"));
        });
        auto* response = NSMakeAutoreleased<NSHTTPURLResponse>(
            [](NSHTTPURLResponse* r) { return r->initWithURL("http://127.0.0.1:1/x.xml", 401, {}); });
        // Hands the loader its response directly, with no connection behind it, so the status is
        // certain and no server takes part.
        loader->connectionDidReceiveResponse(nullptr, response);
        OFActionRequest* request = OFActionRequest::actionRequestWithLoader(loader, type, nullptr, false);
        request->_onFailure(loader, nullptr);
        // The same 401 goes through both rounds; type 0 records it and type 3 does not.
        EXPECT_EQ(request->failedNotAuthorized(), type == 0) << type;
        request->discard();
    }
}

// A refusal already handed to the main thread when its client shuts down
// shows nothing there later (it would stand over the next client's screens)
// and reaches nobody, as a cancelled request does; while the client runs it
// shows its text.
TEST_F(ProviderTest, AFailureHandedOnAfterShutdownShowsNothing) {
    // The running case comes first, since a provider that has been shut down stays so for the
    // second round.
    for (bool shutDown : {false, true}) {
        SCOPED_TRACE(shutDown ? "after shutdown" : "while running");
        auto* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>([](OFOAuthAPIRequestLoader* l) {
            return l->initWithURL(NSURL::URLWithString("http://127.0.0.1:1/x.xml"));
        });
        // 500 is a status that has a text of its own for type 0, so silence after the shutdown
        // means something.
        auto* response = NSMakeAutoreleased<NSHTTPURLResponse>(
            [](NSHTTPURLResponse* r) { return r->initWithURL("http://127.0.0.1:1/x.xml", 500, {}); });
        loader->connectionDidReceiveResponse(nullptr, response);
        OFActionRequest* request = OFActionRequest::actionRequestWithLoader(loader, 0, nullptr, true);
        request->setProvider(provider_);
        // Comes after the request was given its provider and before the failure is handed on, the
        // order in which the two can meet in a real client.
        if (shutDown) provider_->shutdown();
        Ref<Caller> caller = NSCreate<Caller>();
        request->_onFailure(loader, caller->onFailure());
        // The caller's failure is delivered through the main loop, so it needs a few turns before
        // it can be counted.
        providerSpinFor(0.1);
        EXPECT_EQ(host_.shown(), shutDown ? std::vector<std::string>{}
                                          : std::vector<std::string>{"Please try your request again in a few moments."});
        EXPECT_EQ(caller->failures, shutDown ? 0 : 1);
        request->discard();
        host_.messages.clear();
    }
}

// The login flow reads whether a request failed as not authorised to tell
// the player the session is gone rather than that they are offline: a request
// whose caller tells its own failures records the 401 all the same.
TEST_F(ProviderTest, ARequestWhoseCallerTellsFailuresRecordsNotAuthorisedForTheLoginFlow) {
    FreshClientHome home;  // the login flow's defaults start empty and are left behind nowhere
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        host_.messages.clear();
        OFNotification::sharedInstance()->clearShownTexts();
        auto* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>([](OFOAuthAPIRequestLoader* l) {
            return l->initWithURL(NSURL::URLWithString("http://127.0.0.1:1/x.xml"));
        });
        auto* response = NSMakeAutoreleased<NSHTTPURLResponse>(
            [](NSHTTPURLResponse* r) { return r->initWithURL("http://127.0.0.1:1/x.xml", 401, {}); });
        loader->connectionDidReceiveResponse(nullptr, response);
        OFActionRequest* request = OFActionRequest::actionRequestWithLoader(loader, type, nullptr, true);
        // Marks the request as one whose caller reports its own failures. The 401 text is still
        // expected below, because a lost session concerns the whole client.
        request->setCallerTellsFailure();
        request->setProvider(provider_);
        request->_onFailure(loader, nullptr);
        EXPECT_TRUE(request->failedNotAuthorized());
        EXPECT_EQ(host_.shown(), std::vector<std::string>{"An unknown error has occurred. Please try again."});

        // Without a dashboard and without automatic prompting, only a request
        // refused as not authorised makes the flow say the login is lost.
        ASSERT_FALSE(VuzoVedev::shouldAutomaticallyPromptLogin());
        // Handed the failed request itself, because the flow reads its recorded refusal to choose
        // the message.
        VuzoVedev::launchLoginFlowAndShowDashboard(false, request);
        EXPECT_EQ(OFNotification::sharedInstance()->shownTexts(),
                  std::vector<std::string>{"Unable to login to VuzoVedev. Restart to try again."});
    }
}

TEST(SocialBundle, TheTestBundlePointsTheClientAtTheLoopbackServer) {
    NSAutoreleasePool pool;
    std::string previous = NSBundle::mainBundle()->bundlePath();
    NSBundle::setMainBundlePath(fixturePath("social-bundle"));
    // Dropped here so that the next access reads the fixture bundle, and again at the end so that
    // these values do not pass into other tests.
    OFSettings::deleteInstance();
    EXPECT_EQ(OFSettings::instance()->getSetting("server-url"), "http://127.0.0.1:8765/");
    EXPECT_EQ(OFSettings::instance()->getSetting("presence-host"), "127.0.0.1");
    OFSettings::deleteInstance();
    NSBundle::setMainBundlePath(previous);
}

TEST_F(ProviderTest, NoConnectionWithTheHubOpenOffersTheOfflineButton) {
    struct Case {
        long code;
        bool hubOpen;
        bool offlineButton;
    };
    // The offline button needs both a fitting code and an open hub. The third case has the code
    // but a closed hub, and the fourth has an open hub but another code; each breaks one of the
    // two conditions.
    const Case cases[] = {{-1009, true, true}, {-1004, true, true}, {-1009, false, false}, {-1001, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host_.messages.clear();
        host_.hubOpen = c.hubOpen;
        Ref<Caller> caller = NSCreate<Caller>();
        OFOAuthAPIRequestLoader* loader = provider_->oauthApi()->createLoaderForMethod(
            "users.xml", NSURL::URLWithString(server_.url()), nullptr, "GET", caller->onSuccess(), caller->onFailure());
        OFActionRequest* request = OFActionRequest::actionRequestWithLoader(loader, 0, nullptr, true);
        request->setProvider(provider_);
        // Passes the error straight to the loader in place of a real connection failure, so each
        // code can be produced exactly. The request was bound to the loader before this, so the
        // failure runs through it.
        loader->connectionDidFailWithError(nullptr, NSError::errorWithDomain("NSURLErrorDomain", c.code, nullptr));
        ASSERT_TRUE(providerSpinUntil([&] { return caller->failures == 1; }));
        auto shown = host_.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("offline button: ", 0) == 0, c.offlineButton) << shown[0];
        // The zero in brackets stands where a status would be: no response had arrived. The first
        // case, for example, must contain "(-1009[0])".
        EXPECT_NE(shown[0].find("(" + std::to_string(c.code) + "[0])"), std::string::npos) << shown[0];
        request->discard();
    }
}

}  // namespace
