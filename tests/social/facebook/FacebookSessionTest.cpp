// The Facebook Connect session: saved keys, resume and logout with their
// delegates, the login host's cookies, and the pacing of requests in bursts
// of three per two seconds on the manual clocks, against the loopback peer.
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "FacebookTestSupport.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSHTTPCookieStorage.h"

namespace {

// Drives OFFBSession and OFFBRequest with no real service: the fixture's home points the endpoints
// at a loopback peer, and a listener turns each delegate call into a string, so one vector
// comparison checks order and arguments together. A session's state reaches beyond the object,
// into four OFFB keys of the standard user defaults, the shared cookie jar and the global session
// pointer. The tests therefore seed or empty those stores first, then act through begin, resume,
// logout or cancelLogin and read the stores back. The pacing test replaces both clocks and moves
// time by hand, so its bursts don't depend on the speed of the machine.
class FBSessionListener : public NSObject, public OFFBSessionDelegate {
    NS_CLASS(FBSessionListener, NSObject)
public:
    void sessionDidLogin(OFFBSession*, uint64_t uid) override { events.push_back("login " + std::to_string(uid)); }
    bool respondsToSessionDidNotLogin() const override { return all; }
    void sessionDidNotLogin(OFFBSession*) override { events.push_back("not logged in"); }
    bool respondsToSessionWillLogout() const override { return all; }
    // The key is read from the session during the callback, not remembered from before, so the
    // recorded text shows whether the session still held it when the delegate was told.
    void sessionWillLogout(OFFBSession* s, uint64_t uid) override {
        events.push_back("will logout " + std::to_string(uid) + " key " + s->sessionKey());
    }
    bool respondsToSessionDidLogout() const override { return all; }
    // Reads key and uid after the session has been cleared. An empty key leaves two spaces in the
    // text, as in "did logout key  uid 0", and the expected string must keep both.
    void sessionDidLogout(OFFBSession* s) override {
        events.push_back("did logout key " + s->sessionKey() + " uid " + std::to_string(s->uid()));
    }
    // Answers the three respondsTo queries. With false the session must skip the optional calls,
    // and any event that still arrives shows that it didn't ask. sessionDidLogin has no such
    // query, so a silent listener can still hear a login.
    bool all = true;
    std::vector<std::string> events;
};
NS_IMPLEMENT_CLASS(FBSessionListener, NSObject)

Ref<FBSessionListener> listener(bool all = true) {
    Ref<FBSessionListener> l = Ref<FBSessionListener>::adopt(new FBSessionListener());
    l->all = all;
    return l;
}

// Writes the four defaults directly, as an earlier launch would have left them, without going
// through begin. A null uid or expiry is passed on as it is and stands for a value that was never
// saved.
void saveKeys(NSObject* uid, NSDate* expires) {
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    d->setObject(uid, "OFFBUserId");
    d->setObject(NSString::stringWithString("saved-key"), "OFFBSessionKey");
    d->setObject(NSString::stringWithString("saved-secret"), "OFFBSessionSecret");
    d->setObject(expires, "OFFBSessionExpires");
}

// One remaining key is enough for true, so a false answer proves that all four are gone.
bool anySavedKey() {
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    for (const char* key : {"OFFBUserId", "OFFBSessionKey", "OFFBSessionSecret", "OFFBSessionExpires"})
        if (d->objectForKey(key)) return true;
    return false;
}

class FacebookSession : public ::testing::Test {
protected:
    // Built before each test body, so the REST and login addresses already point at the peer when
    // the body creates its session.
    fbtest::Home home;
};

TEST_F(FacebookSession, ResumeRestoresOnlyAnUnexpiredSessionOfAUser) {
    struct Case {
        const char* name;
        NSObject* uid;
        double expiresIn;  // 0: no saved expiry
        bool resumes;
    };
    // 5000000000 is above 4294967295, the largest 32-bit unsigned value, so the first case also
    // shows that a user id survives saving and resuming in 64 bits.
    const Case cases[] = {
        {"no expiry", NSNumber::numberWithUnsignedLongLong(5000000000ull), 0, true},
        {"expires later", NSNumber::numberWithUnsignedLongLong(42), 3600, true},
        {"expired", NSNumber::numberWithUnsignedLongLong(42), -1, false},
        {"zero user id", NSNumber::numberWithUnsignedLongLong(0), 0, false},
        {"no user id", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An expiresIn of 0 becomes a null date, meaning no expiry. With -1 the date lies one
        // second in the past, so that session has run out before resume looks at it.
        saveKeys(c.uid, c.expiresIn ? NSDate::dateWithTimeIntervalSinceNow(c.expiresIn) : nullptr);
        Ref<FBSessionListener> l = listener();
        Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", l.get());
        // The return value and isConnected must agree. A refused resume leaves the uid at 0 and
        // tells the delegate nothing.
        EXPECT_EQ(s->resume(), c.resumes);
        EXPECT_EQ(s->isConnected(), c.resumes);
        if (c.resumes) {
            uint64_t uid = NSCast<NSNumber>(c.uid)->unsignedLongLongValue();
            EXPECT_EQ(s->uid(), uid);
            EXPECT_EQ(s->sessionKey(), "saved-key");
            EXPECT_EQ(s->sessionSecret(), "saved-secret");
            EXPECT_EQ(s->expirationDate() != nullptr, c.expiresIn != 0);
            EXPECT_EQ(l->events, std::vector<std::string>{"login " + std::to_string(uid)});
        } else {
            EXPECT_EQ(s->uid(), 0u);
            EXPECT_TRUE(l->events.empty());
            // The saved keys stay until a logout.
            EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("OFFBSessionKey"), "saved-key");
        }
        // Removes the id of this case so that the later one without a user id can't find the
        // number saved before it.
        NSUserDefaults::standardUserDefaults()->removeObjectForKey("OFFBUserId");
    }
}

TEST_F(FacebookSession, BeginSavesWhatTheNextLaunchResumes) {
    {
        Ref<OFFBSession> first = OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
        // Begins with an empty secret. The checks below expect no OFFBSessionSecret entry at all,
        // rather than an empty string under that key.
        first->begin(77, "key-77", "", NSDate::dateWithTimeIntervalSinceNow(600));
        EXPECT_TRUE(first->isConnected());
    }
    NSUserDefaults::resetStandardUserDefaults();  // read back from the file
    NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(d->stringForKey("OFFBSessionKey"), "key-77");
    EXPECT_EQ(d->objectForKey("OFFBSessionSecret"), nullptr);
    Ref<FBSessionListener> l = listener();
    // This factory takes a proxy address where the other takes the application secret, which is
    // why apiSecret is empty below. The session secret is empty for another reason: none was
    // saved.
    Ref<OFFBSession> next = OFFBSession::sessionForApplicationWithProxy("app-key", "http://proxy/", l.get());
    ASSERT_TRUE(next->resume());
    EXPECT_EQ(next->uid(), 77u);
    EXPECT_EQ(next->sessionSecret(), "");
    EXPECT_EQ(next->apiSecret(), "");
    EXPECT_EQ(next->getSessionProxy(), "http://proxy/");
}

TEST_F(FacebookSession, LogoutTellsDelegatesAroundClearingKeysAndCookies) {
    NSHTTPCookieStorage* jar = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    jar->deleteAllCookies();
    auto cookie = [](const std::string& name, const std::string& domain) {
        return NSMakeAutoreleased<NSHTTPCookie>(
            [&](NSHTTPCookie* c) { return c->initWithName(name, "v", domain, "/"); });
    };
    // Counts the cookies the jar would send to the peer's root address, which the fixture has also
    // set as the login host.
    auto facebookCookies = [&] { return jar->cookiesForURL(NSURL::URLWithString(home.peer.rootURL()))->count(); };

    // The second round never begins a session and only plants saved keys. Logout must still clear
    // keys and cookies then, but has no user to report, so the delegates hear nothing.
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "never connected");
        jar->setCookie(cookie("c_user", "127.0.0.1"));
        jar->setCookie(cookie("other", "example.org"));
        Ref<FBSessionListener> told = listener(true), silent = listener(false);
        Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", told.get());
        // delegates() gives access to the session's own list, so a second listener joins by being
        // appended.
        s->delegates().push_back(silent.get());
        if (connected)
            s->begin(9, "key-9", "secret-9", nullptr);
        else
            saveKeys(NSNumber::numberWithInt(9), nullptr);  // left by an earlier launch
        s->logout();
        // Only the two logout events are expected although begin ran before: begin itself doesn't
        // report a login, while resume does.
        if (connected)
            EXPECT_EQ(told->events, (std::vector<std::string>{"will logout 9 key key-9", "did logout key  uid 0"}));
        else
            EXPECT_TRUE(told->events.empty());
        EXPECT_TRUE(silent->events.empty());
        EXPECT_FALSE(s->isConnected());
        EXPECT_FALSE(anySavedKey());
        EXPECT_EQ(facebookCookies(), 0u);
        // The second round sets the same name, domain and path again, which replaces the cookie
        // instead of adding one, so the count is 1 in both rounds.
        EXPECT_EQ(jar->cookiesForURL(NSURL::URLWithString("http://example.org/"))->count(), 1u);
    }
}

// A logout deletes every cookie of the login host's site, not only those the
// root address is sent: one on "/login.php", a secure one, one of another
// host of the site. Cookies of other sites stay, look-alike names included.
TEST_F(FacebookSession, LogoutDeletesEveryCookieOfTheLoginHostsSite) {
    // Overrides the login host set by the fixture. The loopback address has no sibling hosts, so a
    // real domain name is needed to test what belongs to the same site.
    OFSettings::instance()->setDefaultTag("facebook-login-url", "http://www.facebook.com/");
    NSHTTPCookieStorage* jar = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    jar->deleteAllCookies();
    struct Case {
        const char* setCookie;
        const char* host;
        bool kept;
    };
    const Case cases[] = {
        {"c_user=1; Path=/", "www.facebook.com", false},
        {"datr=2; Path=/login.php", "www.facebook.com", false},
        {"xs=3; Path=/; Secure", "www.facebook.com", false},
        {"fr=4; Domain=.facebook.com; Path=/ajax", "www.facebook.com", false},
        {"m_pixel=5; Path=/", "m.facebook.com", false},
        {"other=6; Path=/", "example.org", true},
        {"near=7; Path=/", "notfacebook.com", true},
        {"trick=8; Path=/", "www.facebook.com.example.org", true},
    };
    for (const Case& c : cases) {
        NSHTTPCookie* cookie = NSHTTPCookie::cookieFromSetCookieValue(c.setCookie, c.host, "/");
        ASSERT_NE(cookie, nullptr) << c.setCookie;
        jar->setCookie(cookie);
    }
    // Makes sure that every case was stored as a cookie of its own. Otherwise one that was refused
    // or overwritten would look as if logout had deleted it.
    ASSERT_EQ(jar->count(), std::size(cases));
    Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
    s->begin(9, "key-9", "secret-9", nullptr);
    s->logout();
    std::set<std::string> left;
    for (NSObject* o : *jar->cookies()) left.insert(NSCast<NSHTTPCookie>(o)->name());
    std::set<std::string> expected;
    // The name is the text before the first equals sign: "c_user=1; Path=/" has it at index 6,
    // which gives "c_user".
    for (const Case& c : cases)
        if (c.kept) expected.insert(std::string(c.setCookie).substr(0, std::string(c.setCookie).find('=')));
    EXPECT_EQ(left, expected);
    // The jar is shared by the whole program, so the cookies that were kept are removed before
    // another test runs.
    jar->deleteAllCookies();
}

TEST_F(FacebookSession, CancelLoginTellsOnlyWhileNotConnected) {
    Ref<FBSessionListener> told = listener(true), silent = listener(false);
    Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", told.get());
    s->delegates().push_back(silent.get());
    // Not connected yet, so this call gives the one expected event. The second call comes after
    // begin and must add nothing.
    s->cancelLogin();
    s->begin(3, "key", "", nullptr);
    s->cancelLogin();
    EXPECT_EQ(told->events, std::vector<std::string>{"not logged in"});
    EXPECT_TRUE(silent->events.empty());
}

TEST_F(FacebookSession, DelegatesAreNotRetainedAndTheFirstSessionIsGlobal) {
    Ref<FBSessionListener> l = listener();
    unsigned before = l->retainCount();
    Ref<OFFBSession> first, second;
    {
        // Drains the autoreleased references made while the sessions are created. Without it they
        // could still count towards the listener's retain count, or keep the second session alive
        // after its Ref is cleared below.
        NSAutoreleasePool pool;
        first = OFFBSession::sessionForApplication("k", "s", l.get());
        second = OFFBSession::sessionForApplication("k2", "s2", nullptr);
    }
    EXPECT_EQ(l->retainCount(), before);
    auto& delegates = first->delegates();
    // Taking the listener off the list must not release it either. A list that owned its entries
    // would lower the count here.
    delegates.erase(std::find(delegates.begin(), delegates.end(), static_cast<OFFBSessionDelegate*>(l.get())));
    EXPECT_EQ(l->retainCount(), before);
    EXPECT_EQ(OFFBSession::session(), first.get());
    OFFBSession::setSession(second.get());
    EXPECT_EQ(OFFBSession::session(), second.get());
    // Drops the last reference to the global session. The global pointer doesn't keep it alive and
    // has to read null afterwards, not point at a destroyed object.
    second = nullptr;
    EXPECT_EQ(OFFBSession::session(), nullptr);
}

TEST_F(FacebookSession, RequestsStartInBurstsOfThreePerTwoSecondsInTheOrderTheyCame) {
    NSManualClock wall;
    NSManualMonotonicClock monotonic;
    // Moves both clocks by the same amount, so wall time and monotonic time never disagree about
    // how long ago a burst began.
    auto advance = [&](double dt) {
        wall.advance(dt);
        monotonic.advance(dt);
    };
    home.peer.reply("facebook.users.getInfo", "<users_getInfo_response list=\"true\"/>");
    Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
    fbtest::RequestRecorder rec;
    std::vector<Ref<OFFBRequest>> requests;
    auto send = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Ref<OFFBRequest> r = OFFBRequest::requestWithSession(s.get(), &rec);
            // Numbers the requests from 1 in the order of sending. The recorder appends this
            // number to its events, which makes the starting order visible.
            r->setUserInfo(NSNumber::numberWithInt(static_cast<int>(requests.size()) + 1));
            requests.push_back(r);
            r->call("facebook.users.getInfo", nullptr);
        }
    };
    // Keeps only the start events and cuts off the 8 characters of "loading ", so "loading 4"
    // becomes "4".
    auto started = [&] {
        std::vector<std::string> out;
        for (auto& e : rec.events)
            if (e.rfind("loading ", 0) == 0) out.push_back(e.substr(8));
        return out;
    };
    using V = std::vector<std::string>;

    send(5);  // the first opens a burst after the quiet start
    EXPECT_EQ(started(), (V{"1", "2", "3"}));
    EXPECT_EQ(s->queuedRequestCount(), 2u);
    advance(1.5);
    // Only 1.5 of the 2 seconds have passed, so the sixth request joins the two that are waiting.
    send(1);
    EXPECT_EQ(s->queuedRequestCount(), 3u);
    // Now at 1.99 seconds. The run loop gets five turns so that a flush that fires too early would
    // have a chance to show itself.
    advance(0.49);
    for (int i = 0; i < 5; ++i) NSRunLoop::mainRunLoop()->runOnce(0.01);
    EXPECT_EQ(started().size(), 3u);
    advance(0.01);  // two seconds after the burst began
    ASSERT_TRUE(fbtest::spinUntil([&] { return started().size() == 6; }));
    EXPECT_EQ(started(), (V{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(s->queuedRequestCount(), 0u);
    // With the queue empty no timer may stay armed.
    EXPECT_FALSE(s->hasPendingFlush());

    // The queued three opened a new burst at 2.0 seconds, so at 3.0 the seventh request has to
    // wait although that burst's slots went to requests sent earlier. It starts at 4.0.
    advance(1.0);  // still within the queue's burst
    send(1);
    EXPECT_EQ(started().size(), 6u);
    advance(1.0);
    ASSERT_TRUE(fbtest::spinUntil([&] { return started().size() == 7; }));

    advance(5.0);  // quiet: the next three start at once
    send(4);
    EXPECT_EQ(started().size(), 10u);
    EXPECT_EQ(s->queuedRequestCount(), 1u);

    // Eleven requests were sent, 5 + 1 + 1 + 4. The last stays queued because the manual clocks no
    // longer move, so ten loads and ten calls are the complete result.
    ASSERT_TRUE(fbtest::spinUntil([&] { return rec.count("loaded") == 10; }));
    EXPECT_EQ(home.peer.callCount(), 10);
    for (auto& call : home.peer.calls()) EXPECT_TRUE(call.signatureValid);
}

}  // namespace
