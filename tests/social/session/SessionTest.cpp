// The session against the loopback server: the device session before the
// first request, the queue behind it, user sessions, logout and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NetworkPolicy.h"
#include "NSString+VuzoVedev.h"
#include "OFBootstrapService.h"
#include "OFReachability.h"
#include "OFUser.h"
#include "OFXPRequest.h"
#include "SessionTestSupport.h"
#include "VuzoVedev.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace session_test {

using namespace sessiontest;

namespace {
SocialTestServer::Route ok() {
    return [](auto&, auto&) { return SocialTestServer::Reply{200, "{}", "application/json"}; };
}

OFXPRequest* deviceOnly(const std::string& path, Responder* r) {
    OFXPRequest* x = OFXPRequest::getRequestWithPath(path);
    x->setRequiresUserSession(false);
    x->onRespondJSON(r);
    return x;
}

OFUser* user(const std::string& id) {
    return NSMakeAutoreleased<OFUser>([&](OFUser* u) { return u->initWithId(id); });
}

bool hasSessionCookie() {
    NSArray* cookies = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies();
    for (unsigned i = 0; cookies && i < cookies->count(); ++i)
        if (auto* c = NSCast<NSHTTPCookie>(cookies->objectAtIndex(i)); c && c->name() == "_of_session") return true;
    return false;
}
}  // namespace

TEST(OFSession, TheDeviceSessionComesFirstAndQueuedRequestsFollowInOrder) {
    ClientAndServer c;
    c.server.route("GET", "/xp/a", ok());
    c.server.route("GET", "/xp/b", ok());
    c.start();  // asks for the device session at once
    ASSERT_FALSE(c.session()->sessionChangeAllowed());
    auto* r = NSCreate<Responder>();
    deviceOnly("xp/a", r)->execute();
    deviceOnly("xp/b", r)->execute();
    EXPECT_EQ(c.session()->queuedRequestCount(), 2u);
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 2; }));
    auto log = c.server.requestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].path, "/xp/devices");
    // Both are sent, a before b, the moment the device session stands; they then
    // travel side by side, so the server may see either first.
    std::vector<std::string> after{log[1].path, log[2].path};
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<std::string>{"/xp/a", "/xp/b"}));
    for (auto& l : log) EXPECT_TRUE(l.verified) << l.path << " " << l.refusal;
    EXPECT_EQ(log[0].param("platform"), "iOS");
    EXPECT_EQ(log[0].param("device[processor]"), "dunno");
    EXPECT_EQ(log[0].param("device[screen_resolution]"), "320x480");
    EXPECT_EQ(log[0].param("protocol_version"), "1.0");
    EXPECT_TRUE(c.session()->isDeviceSessionEstablished());

    // A request needing a user session fails at once, before any login.
    auto* early = NSCreate<Responder>();
    OFXPRequest::getRequestWithPath("xp/a")->onRespondJSON(early)->execute();
    ASSERT_EQ(early->answers(), 1u);
    ASSERT_NE(early->exception(), nullptr);
    EXPECT_EQ(early->exception()->className(), "SessionFailure");
    EXPECT_EQ(early->codes[0], 0);
    EXPECT_EQ(c.server.requestsTo("/xp/a").size(), 1u);
}

TEST(OFSession, AFailedDeviceSessionFailsTheQueueAndTheNextRequestTriesAgain) {
    ClientAndServer c;
    c.server.route("GET", "/xp/a", ok());
    SocialTestServer::Fault refuse;
    refuse.status = 503;
    refuse.times = 1;
    c.server.setFault("/xp/devices", refuse);
    Observer observer;
    c.start();
    c.session()->addObserver(&observer);
    auto* r = NSCreate<Responder>();
    deviceOnly("xp/a", r)->execute();
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    ASSERT_NE(r->exception(), nullptr);
    EXPECT_EQ(r->exception()->className(), "SessionFailure");
    EXPECT_FALSE(c.session()->isDeviceSessionEstablished());
    EXPECT_EQ(observer.events, (std::vector<std::string>{"failure:nil"}));
    deviceOnly("xp/a", r)->execute();
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 2; }));
    EXPECT_EQ(r->exception(1), nullptr);
    EXPECT_EQ(c.server.requestsTo("/xp/devices").size(), 2u);
    c.session()->removeObserver(&observer);
}

TEST(OFSession, LoginBeforeTheDeviceSessionIsReplayedOnceAndLogoutAnswered500ForgetsEverything) {
    ClientAndServer c;
    c.server.addUser({"1", "Ann", 0});
    Observer observer;
    c.start();
    VuzoVedev::setLocalUser(user("1"));
    c.session()->addObserver(&observer);
    ASSERT_FALSE(c.session()->isDeviceSessionEstablished());
    EXPECT_TRUE(c.session()->loginUserId("1", ""));
    EXPECT_TRUE(c.session()->loginUserId("1", ""));  // kept only once
    ASSERT_TRUE(spinUntil([&] { return c.session()->isUserSessionEstablished(); }));
    ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed(); }));
    EXPECT_EQ(c.server.requestsTo("/xp/sessions").size(), 1u);
    EXPECT_EQ(c.server.requestsTo("/xp/sessions")[0].param("user_id"), "1");
    EXPECT_TRUE(hasSessionCookie());
    // The bootstrap that follows cannot run (the player has not approved the
    // network), so its failure is heard as well.
    EXPECT_NE(std::find(observer.events.begin(), observer.events.end(), "xplogin:1"), observer.events.end());

    // Now a request needing the user session goes through, cookie and all.
    c.server.route("GET", "/xp/mine", ok());
    c.server.requireUserSession("GET /xp/mine");
    auto* r = NSCreate<Responder>();
    OFXPRequest::getRequestWithPath("xp/mine")->onRespondJSON(r)->execute();
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    EXPECT_EQ(r->codes[0], 200);

    SocialTestServer::Fault broken;
    broken.status = 500;
    c.server.setFault("/xp/sessions", broken);
    observer.events.clear();
    c.session()->logoutUser();
    ASSERT_TRUE(spinUntil([&] { return !observer.events.empty(); }));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"logout:1"}));
    EXPECT_FALSE(hasSessionCookie());
    EXPECT_FALSE(c.session()->isDeviceSessionEstablished());
    EXPECT_FALSE(c.session()->isUserSessionEstablished());
    EXPECT_EQ(c.session()->currentUser(), nullptr);
    c.session()->removeObserver(&observer);
}

// A logout asked for while a login is on its way is not dropped: it runs once
// the login has ended with a player logged in, and is forgotten when the login
// failed (nobody to log out).
TEST(OFSession, ALogoutAskedDuringALoginRunsWhenItEndsAndOnlyIfSomeoneLoggedIn) {
    ClientAndServer c;
    c.server.addUser({"1", "Ann", 0});
    Observer observer;
    c.start();
    VuzoVedev::setLocalUser(user("1"));
    c.session()->addObserver(&observer);
    ASSERT_TRUE(spinUntil([&] { return c.session()->isDeviceSessionEstablished() && c.session()->sessionChangeAllowed(); }));

    auto deletes = [&] {
        std::size_t n = 0;
        for (auto& r : c.server.requestsTo("/xp/sessions")) n += r.method == "DELETE";
        return n;
    };
    SocialTestServer::Fault refused;
    refused.status = 401;
    refused.times = 1;
    c.server.setFault("/xp/sessions", refused);
    ASSERT_TRUE(c.session()->loginUserId("1", ""));
    c.session()->logoutUser();  // the login is under way
    ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed() && !VuzoVedev::isBootstrapInProgress(); }));
    spinUntil([] { return false; }, 0.2);
    EXPECT_EQ(deletes(), 0u);
    EXPECT_FALSE(c.session()->isUserSessionEstablished());

    SocialTestServer::Fault held;
    held.hold = true;
    held.times = 1;
    c.server.setFault("/xp/sessions", held);
    observer.events.clear();
    ASSERT_TRUE(c.session()->loginUserId("1", ""));
    c.session()->logoutUser();
    ASSERT_TRUE(spinUntil([&] { return c.server.heldCount("/xp/sessions") == 1; }));
    c.server.releaseHeld("/xp/sessions");
    ASSERT_TRUE(spinUntil([&] { return deletes() == 1 && c.session()->sessionChangeAllowed(); }));
    ASSERT_TRUE(spinUntil([&] { return !observer.events.empty() && observer.events.back() == "logout:1"; }));
    EXPECT_FALSE(c.session()->isUserSessionEstablished());
    EXPECT_EQ(c.session()->currentUser(), nullptr);
    // The login was heard before the logout.
    EXPECT_NE(std::find(observer.events.begin(), observer.events.end(), "xplogin:1"), observer.events.end());
    c.session()->removeObserver(&observer);
}

TEST(OFSession, CertificateFailuresDuringTheBootstrapReportSSLFailure) {
    ClientAndServer c;
    c.start();
    Observer observer;
    c.session()->addPriorityObserver(&observer);
    const struct {
        long code;
        const char* event;
    } cases[] = {{-1202, "failure:SSLFailure"}, {-1200, "failure:SSLFailure"}, {-1001, "failure:nil"}};
    for (const auto& k : cases) {
        observer.events.clear();
        c.session()->bootstrapFailure(NSError::errorWithDomain("NSURLErrorDomain", k.code, nullptr));
        EXPECT_EQ(observer.events, (std::vector<std::string>{k.event})) << k.code;
    }
    EXPECT_EQ(OFServerException::sslFailureException()->message(),
              "Unable to authenticate SSL certificate. Please check your date and time settings!");
    c.session()->removeObserver(&observer);
}

TEST(OFSession, TheDeviceIdentifiersAreTheSameAtEveryLaunch) {
    ClientAndServer c;
    VuzoVedev::setClientApplicationId("777");
    c.start();
    ASSERT_TRUE(spinUntil([&] { return c.server.xpDevices().size() == 1; }));
    VuzoVedev::shutdown();
    NSUserDefaults::resetStandardUserDefaults();
    VuzoVedev::resetGameSpecificDeviceIdentifier();
    VuzoVedev::setClientApplicationId("777");
    c.start();
    ASSERT_TRUE(spinUntil([&] { return c.server.xpDevices().size() == 2; }));
    auto devices = c.server.xpDevices();
    EXPECT_EQ(devices[0].identifier.size(), 40u);
    EXPECT_EQ(devices[0].identifier, devices[1].identifier);
    EXPECT_FALSE(devices[0].gsdi.empty());
    EXPECT_EQ(devices[0].gsdi, devices[1].gsdi);
}

// A device has one game-specific identifier per game from its first request:
// none is sent before the game's id is known (one made over no id would be
// the same for every game on the device), then the one made over the id the
// server gave, at every launch; a bundle that names the id sends that one's
// from the first launch.
TEST(OFSession, TheGameSpecificIdentifierIsSentOnlyOverTheGamesId) {
    struct Case {
        const char* settings;
        const char* idOfFirstLaunch;  // "" : none sent
        const char* idLater;
    };
    for (const Case& k : {Case{"", "", "777"},
                          Case{"<client-application-id>555</client-application-id>", "555", "555"}}) {
        SCOPED_TRACE(k.settings);
        ClientAndServer c(k.settings);
        SocialTestServer::BootstrapPlan plan;
        plan.fields = {{"client_application_id", "777"}};
        c.server.setBootstrapPlan(plan);
        VuzoVedev::setUserApprovedRivor();
        for (int launch = 0; launch < 3; ++launch) {
            if (launch > 0) {
                // A new process: the kept identifier goes, the stored options stay.
                VuzoVedev::shutdown();
                VuzoVedev::resetGameSpecificDeviceIdentifier();
            }
            c.start();
            ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped(); })) << "launch " << launch;
        }
        const auto devices = c.server.xpDevices();
        ASSERT_EQ(devices.size(), 3u);
        auto over = [&](const std::string& id) { return OFStringSha1("OFGSDI." + id + "." + devices[0].identifier); };
        const std::string first = *k.idOfFirstLaunch ? over(k.idOfFirstLaunch) : "";
        EXPECT_EQ(devices[0].gsdi, first);
        if (first.empty()) {
            for (const auto& [name, value] : devices[0].fields) EXPECT_NE(name, "gsdi") << value;
        }
        EXPECT_EQ(devices[1].gsdi, over(k.idLater));
        EXPECT_EQ(devices[2].gsdi, over(k.idLater));
        VuzoVedev::shutdown();
        VuzoVedev::resetGameSpecificDeviceIdentifier();
    }
}

// A bundle that names no server, only a presence host: the client says once
// that it stays offline, the approved player's start-up login fails at once
// and a signed request is answered before any turn of a loop, as a
// connection that failed: nothing is sent anywhere.
TEST(OFSession, WithoutAServerTheClientStaysOfflineAndSendsNothing) {
    NSAutoreleasePool pool;
    ServerBundle bundle("", "<presence-host>127.0.0.1</presence-host>");
    FreshClientHome home;
    VuzoVedev::setUserApprovedRivor();
    NSLogCapture log;
    FreshClientHome::start();
    EXPECT_FALSE(VuzoVedev::isBootstrapInProgress()) << "failed at once";
    EXPECT_FALSE(VuzoVedev::isOnline());
    EXPECT_FALSE(OFReachability::isConnectedToInternet());
    EXPECT_FALSE(VuzoVedev::session()->isDeviceSessionEstablished());
    auto* r = NSCreate<Responder>();
    deviceOnly("xp/a", r)->execute();
    ASSERT_EQ(r->answers(), 1u);
    EXPECT_EQ(r->codes[0], 0);
    const auto& lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "no social server configured: the client stays offline"), 1)
        << ::testing::PrintToString(lines);
    VuzoVedev::shutdown();
}

TEST(OFSession, AFailedBootstrapReleasesTheRequestsQueuedBehindIt) {
    ClientAndServer c;
    c.server.route("GET", "/xp/a", ok());
    c.start();
    ASSERT_TRUE(spinUntil([&] { return c.session()->isDeviceSessionEstablished(); }));
    // Not the local player: the login goes through the bootstrap, which the
    // server refuses after a while.
    VuzoVedev::setUserApprovedRivor();
    SocialTestServer::Fault refuse;
    refuse.status = 500;
    refuse.hold = true;
    c.server.setFault("/bootstrap.xml", refuse);
    ASSERT_TRUE(c.session()->loginUserId("99", ""));
    auto* r = NSCreate<Responder>();
    ASSERT_FALSE(c.session()->sessionChangeAllowed());
    deviceOnly("xp/a", r)->execute();
    EXPECT_EQ(c.session()->queuedRequestCount(), 1u);
    ASSERT_TRUE(spinUntil([&] { return c.server.heldCount("/bootstrap.xml") == 1; }));
    EXPECT_EQ(c.session()->queuedRequestCount(), 1u) << "queued while the bootstrap runs";
    EXPECT_EQ(r->answers(), 0u);
    c.server.releaseHeld("/bootstrap.xml");
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    EXPECT_TRUE(c.session()->sessionChangeAllowed());
    EXPECT_EQ(c.session()->queuedRequestCount(), 0u);
    EXPECT_EQ(r->codes[0], 200);
    EXPECT_EQ(c.server.requestsTo("/xp/a").size(), 1u);
    EXPECT_EQ(c.server.requestsTo("/bootstrap.xml").size(), 1u);
    EXPECT_FALSE(OFBootstrapService::bootstrapInProgress());
}

// A server the machine may not reach (the tests keep to loopback) answers
// nothing: the device session is refused before any connection, at once. The
// refusal must leave no change under way, or every later login would wait
// behind it for good.
TEST(OFSession, ADeviceSessionRefusedAtOnceLeavesTheSessionFreeForTheNextTry) {
    ASSERT_TRUE(NetworkPolicy::loopbackOnly());
    NSAutoreleasePool pool;
    ServerBundle bundle("http://social.example.invalid/");
    FreshClientHome home;
    Observer observer;
    FreshClientHome::start();
    VuzoVedev::session()->addObserver(&observer);
    auto* r = NSCreate<Responder>();
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        deviceOnly("xp/a", r)->execute();
        ASSERT_TRUE(spinUntil([&] { return r->answers() == attempt; })) << "attempt " << attempt;
        ASSERT_NE(r->exception(attempt - 1), nullptr) << "answered as failed";
        EXPECT_TRUE(VuzoVedev::session()->sessionChangeAllowed()) << "attempt " << attempt;
        EXPECT_FALSE(VuzoVedev::session()->isDeviceSessionEstablished());
    }
    EXPECT_EQ(observer.events, (std::vector<std::string>{"failure:ServerException", "failure:ServerException"}));
    VuzoVedev::session()->removeObserver(&observer);
}

// A request cancelled while it waits behind the device session is never
// sent when the queue moves on, and nothing keeps it any longer.
TEST(OFSession, ARequestCancelledInTheQueueIsNeitherSentNorKept) {
    ClientAndServer c;
    c.server.route("GET", "/xp/a", ok());
    c.server.route("GET", "/xp/b", ok());
    c.start();
    ASSERT_FALSE(c.session()->sessionChangeAllowed());
    auto* r = NSCreate<Responder>();
    Ref<OFXPRequest> cancelled;
    {
        NSAutoreleasePool pool;
        cancelled = deviceOnly("xp/a", r);
        cancelled->execute();
        deviceOnly("xp/b", r)->execute();
        ASSERT_EQ(c.session()->queuedRequestCount(), 2u);
        cancelled->cancel();
    }
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return c.session()->queuedRequestCount() == 0; }));
    EXPECT_EQ(c.server.requestsTo("/xp/a").size(), 0u);
    EXPECT_EQ(c.server.requestsTo("/xp/b").size(), 1u);
    EXPECT_EQ(cancelled->retainCount(), 1u) << "only this test holds it";
}

}  // namespace session_test
