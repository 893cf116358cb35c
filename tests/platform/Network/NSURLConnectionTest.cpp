/*
 * Drives NSURLConnection against local HTTP servers and checks what a delegate hears: which
 * callbacks, in which order, on which thread and with which error code. A Recorder turns the
 * callbacks into a list of short event names, and either the finish or the fail callback sets its
 * done flag. A load is started with the Recorder as delegate, then the current run loop is spun
 * until that flag is set or time runs out; after that the recorded events, status, body and error
 * code are compared. Synchronous loads need no Recorder and hand back their data, response and
 * error directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRunLoop.h"
#include "HTTPTestServer.h"
#include "LoopbackHTTPServer.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLAuthenticationChallenge.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"

namespace {
// Records the callbacks of one load, as a delegate object would.
class Recorder : public NSObject, public NSURLConnectionDelegate {
public:
    // Neighbouring data callbacks share one entry, so an expected list does not depend on how many
    // pieces the body came in.
    std::vector<std::string> events;
    std::string body;
    long status = 0;
    long errorCode = 0;
    bool done = false;
    bool cancelChallenge = false;
    bool onLoopThread = true;
    // Taken when the recorder is built, so it must be built on the thread that will spin the run
    // loop.
    std::thread::id loopThread = std::this_thread::get_id();

    // The flag sticks: one callback on another thread turns it false, and later callbacks on the
    // right thread cannot turn it back.
    void check() { onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread; }
    void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* r) override {
        check();
        status = r->statusCode();
        events.push_back("response");
    }
    void connectionDidReceiveData(NSURLConnection*, NSData* d) override {
        check();
        body += std::string(d->view());
        // Looks at the last entry, so it relies on a response having been recorded before the
        // first piece of data.
        if (events.back() != "data") events.push_back("data");
    }
    void connectionDidFinishLoading(NSURLConnection*) override {
        check();
        events.push_back("finish");
        done = true;
    }
    void connectionDidFailWithError(NSURLConnection*, NSError* e) override {
        check();
        errorCode = e->code();
        events.push_back("fail");
        done = true;
    }
    // Without cancelChallenge the challenge is left unanswered, and the load is expected to go on
    // and deliver the 401 itself.
    void connectionDidReceiveAuthenticationChallenge(NSURLConnection*, NSURLAuthenticationChallenge* c) override {
        events.push_back("challenge " + c->authenticationMethod() + " " + c->realm());
        if (cancelChallenge) c->cancelAuthenticationChallenge();
    }
};

// Spins the current run loop until the load is over or 20 s have passed.
void spinUntilDone(Recorder* r) {
    // A monotonic clock keeps the limit right if the wall clock is changed meanwhile. When the
    // limit is reached, done is still false and the caller's expectations fail instead of the
    // program hanging.
    double until = NSClock::monotonic() + 20;
    while (!r->done && NSClock::monotonic() < until) NSRunLoop::currentRunLoop()->runOnce(0.05);
}

// Starts a GET-style load and returns its recorder once the load is over or the spin has given up,
// so callers judge the outcome by the events. A timeout below the 20 s of the spin lets the
// connection report its own timeout first. An empty accept leaves the header unset by the caller.
Ref<Recorder> load(const std::string& url, double timeout = 10, const std::string& accept = "") {
    auto r = Ref<Recorder>::adopt(new Recorder());
    NSMutableURLRequest* request = NSMutableURLRequest::requestWithURL(url);
    request->setTimeoutInterval(timeout);
    if (!accept.empty()) request->setValue(accept, "Accept");
    NSURLConnection::connectionWithRequest(request, r);
    spinUntilDone(r);
    return r;
}
}  // namespace

// The 302 leaves no trace in the events: the delegate hears one response, that of the page the
// redirect leads to.
TEST(NSURLConnection, LoadsOnTheStartingLoopWithRedirectsAndHeaders) {
    LoopbackHTTPServer server;
    // Large enough to arrive in several pieces, which the recorder must join in order to match
    // this string.
    std::string big(300000, 'x');
    server.route("/feed", 200, "application/rss+xml", big);
    LoopbackHTTPServer::Response moved;
    moved.status = 302;
    // A relative address, so the connection has to resolve it against the URL it asked for.
    moved.headers = {{"Location", "/feed"}};
    server.route("/old", moved);
    auto r = load(server.url("/old?x=1"), 10, "application/rss+xml");
    EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, big);
    EXPECT_TRUE(r->onLoopThread);
    // Reads the request that reached /feed, not /old, so it proves that the caller's header
    // survived the redirect.
    EXPECT_NE(server.lastRequestHead("/feed").find("Accept: application/rss+xml"), std::string::npos);
}

// Each kind of failure must come through the delegate as a closing fail event, so that a caller
// waiting for the end is released.
TEST(NSURLConnection, FailuresEndInOneErrorCallback) {
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response reset;
    reset.behaviour = LoopbackHTTPServer::Behaviour::Reset;
    server.route("/reset", reset);
    LoopbackHTTPServer::Response silent;
    silent.behaviour = LoopbackHTTPServer::Behaviour::Silent;
    server.route("/silent", silent);
    LoopbackHTTPServer::Response cut;
    cut.body = std::string(100000, 'y');
    cut.behaviour = LoopbackHTTPServer::Behaviour::Truncate;
    server.route("/cut", cut);

    EXPECT_EQ(load(server.url("/reset"))->events.back(), "fail");
    // One second is far below the spin's limit, so the fail event must come from the request's own
    // timeout. Nothing was answered, which is why the whole list is just that event.
    auto timedOut = load(server.url("/silent"), 1);
    EXPECT_EQ(timedOut->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(timedOut->errorCode, NSURLErrorTimedOut);
    // A response and part of the body may have been delivered before the connection broke off, so
    // the last event alone is checked.
    EXPECT_EQ(load(server.url("/cut"))->events.back(), "fail");
    // A scheme that cannot be loaded is also reported through the delegate, with a code of its
    // own.
    EXPECT_EQ(load("ftp://127.0.0.1/x")->errorCode, NSURLErrorUnsupportedURL);
    // A server that answers 500 is a response, not a failure.
    server.route("/boom", 500, "text/plain", "boom");
    auto boom = load(server.url("/boom"));
    EXPECT_EQ(boom->status, 500);
    EXPECT_EQ(boom->events.back(), "finish");
}

// The challenge comes before any response event. Cancelling it ends the load with an error and the
// 401 is not shown as a response; ignoring it lets the 401 and its body through like an ordinary
// reply.
TEST(NSURLConnection, AChallengeCancelledFailsAndOneLeftAloneDeliversThe401) {
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response auth;
    auth.status = 401;
    auth.body = "who are you";
    auth.headers = {{"WWW-Authenticate", "Basic realm=\"news\""}};
    server.route("/private", auth);

    auto r = Ref<Recorder>::adopt(new Recorder());
    // Must be set before the connection starts, which is why this load is not made through load().
    r->cancelChallenge = true;
    NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(server.url("/private")), r);
    spinUntilDone(r);
    EXPECT_EQ(r->events, (std::vector<std::string>{"challenge Basic news", "fail"}));
    EXPECT_EQ(r->errorCode, NSURLErrorUserCancelledAuthentication);

    auto plain = load(server.url("/private"));
    EXPECT_EQ(plain->events, (std::vector<std::string>{"challenge Basic news", "response", "data", "finish"}));
    EXPECT_EQ(plain->status, 401);
    EXPECT_EQ(plain->body, "who are you");
}

// The silent route keeps the load pending, so the cancel hits a connection that is waiting for its
// answer.
TEST(NSURLConnection, CancelSilencesTheDelegate) {
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response silent;
    silent.behaviour = LoopbackHTTPServer::Behaviour::Silent;
    server.route("/silent", silent);
    auto r = Ref<Recorder>::adopt(new Recorder());
    // Holding a reference keeps the connection valid for the cancel after the run loop has run.
    auto c = Ref<NSURLConnection>(NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(server.url("/silent")), r));
    NSRunLoop::currentRunLoop()->runOnce(0.2);
    // The delegate must be released by the cancel itself: its count is read before the loop runs
    // again, and the one reference left is r's.
    c->cancel();
    EXPECT_EQ(r->retainCount(), 1u);  // the connection let go of its delegate
    // Gives a callback that was already on its way the chance to show up; none may.
    NSRunLoop::currentRunLoop()->runOnce(0.3);
    EXPECT_TRUE(r->events.empty());
}

TEST(NSURLConnection, SynchronousLoads) {
    LoopbackHTTPServer server;
    server.route("/a", 200, "image/png", "PNGDATA");
    NSHTTPURLResponse* response = nullptr;
    NSError* error = nullptr;
    NSData* data = NSURLConnection::sendSynchronousRequest(NSURLRequest::requestWithURL(server.url("/a")), &response, &error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data->view()), "PNGDATA");
    EXPECT_EQ(response->MIMEType(), "image/png");
    // The length of "PNGDATA", seven bytes.
    EXPECT_EQ(response->expectedContentLength(), 7);
    // Nothing is expected to listen on port 1, so the connection is refused: the data is null and
    // the reason is in error.
    EXPECT_EQ(NSURLConnection::sendSynchronousRequest(NSURLRequest::requestWithURL("http://127.0.0.1:1/"), &response, &error),
              nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), NSURLErrorCannotConnectToHost);
}

// A reply held in memory (a synchronous load's data, a challenge's body)
// stops at the cap with an error of its own instead of taking whatever the
// server sends.
TEST(NSURLConnection, RepliesHeldInMemoryStopAtTheCap) {
    HTTPTestServer server;
    // Builds a handler that sends chunks until a send fails, so it ends when the client hangs up.
    // A chunked reply states no total length, so the client cannot refuse it from the headers and
    // has to count what arrives.
    auto endless = [](int status) {
        return [status](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            std::string head = "HTTP/1.1 " + std::to_string(status) + " " + HTTPTestServer::reason(status) +
                               "\r\nTransfer-Encoding: chunked\r\n";
            if (status == 401) head += "WWW-Authenticate: Basic realm=\"r\"\r\n";
            if (!c.send(head + "\r\n")) return;
            // One chunk: its size in hexadecimal, the bytes, and a line end. 10000 in hexadecimal
            // is 65536, the same as 1 << 16, so 512 such chunks make up 32 MiB.
            const std::string framed = "10000\r\n" + std::string(1 << 16, 'e') + "\r\n";
            while (c.send(framed)) {
            }
            c.close();
        };
    };
    server.handle("/endless", endless(200));
    server.handle("/challenge", endless(401));
    server.handle("/fits", [](auto&, auto& c) { c.respond(200, std::string(3 << 20, 'f')); });

    NSHTTPURLResponse* response = nullptr;
    NSError* error = nullptr;
    NSData* data =
        NSURLConnection::sendSynchronousRequest(NSMutableURLRequest::requestWithURL(server.url("/endless")), &response, &error);
    EXPECT_EQ(data, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(error->localizedDescription(), "The reply is larger than the 32 MiB a connection holds in memory");
    // The head with status 200 had arrived, yet a load that fails this way leaves no response
    // behind.
    EXPECT_EQ(response, nullptr);

    // The body of a 401 is collected before the delegate is asked, so the cap is hit first and no
    // challenge event appears.
    auto challenged = load(server.url("/challenge"), 30);
    EXPECT_EQ(challenged->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(challenged->errorCode, NSURLErrorDataLengthExceedsMaximum);

    // 3 MiB is below the cap and must arrive whole, which shows that the limit goes by size and
    // not by the lack of patience with large replies.
    data = NSURLConnection::sendSynchronousRequest(NSMutableURLRequest::requestWithURL(server.url("/fits")), &response, &error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length(), 3u << 20);
}

// A signed form (a token in the body, a signature in a header) that the
// server redirects: it goes on unchanged within its origin only; another
// host or port gets a plain GET without the caller's headers or body.
TEST(NSURLConnection, RedirectsElsewhereGetNeitherTheCallersHeadersNorTheBody) {
    // Two servers at different addresses stand for two origins; both answer /landed, so either can
    // be the end of a redirect.
    HTTPTestServer home, elsewhere;
    for (HTTPTestServer* s : {&home, &elsewhere}) s->handle("/landed", [](auto&, auto& c) { c.respond(200, "landed"); });
    // "/go?STATUS&WHERE"
    home.handle("/go", [&](auto& req, auto& c) {
        // For "307&home" the ampersand is at index 3: the text before it is the status 307, the
        // text after it picks the home server.
        auto amp = req.query.find('&');
        HTTPTestServer& to = req.query.substr(amp + 1) == "home" ? home : elsewhere;
        c.respond(std::stoi(req.query.substr(0, amp)), "moved", {{"Location", to.url("/landed")}});
    });
    struct Case {
        const char* query;
        bool home;            // lands at home
        const char* method;   // as it arrives
        // Covers the body; a 303 at home drops it but still carries the caller's headers along.
        bool keepsEverything;
    };
    // At home 307 and 308 repeat the POST, while 303 turns it into a GET. Elsewhere the same 307
    // and 308 also become a GET, because the change of origin outweighs the status code.
    const Case cases[] = {{"307&home", true, "POST", true},        {"308&home", true, "POST", true},
                          {"303&home", true, "GET", false},        {"307&elsewhere", false, "GET", false},
                          {"308&elsewhere", false, "GET", false},  {"302&elsewhere", false, "GET", false}};
    const std::string form = "oauth_token=t0ken&email=ann%40example.org&password=pw";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.query);
        // The servers live through all the cases and their hit counts add up, so each case
        // compares against the counts from before its own load.
        const int before[2] = {home.hits("/landed"), elsewhere.hits("/landed")};
        NSMutableURLRequest* request = NSMutableURLRequest::requestWithURL(home.url("/go?") + k.query);
        request->setHTTPMethod("POST");
        request->setHTTPBody(NSData::dataWithBytes(form.data(), form.size()));
        request->setValue("OAuth oauth_signature=\"c2ln\"", "Authorization");
        request->setValue("application/x-www-form-urlencoded", "Content-Type");
        auto r = Ref<Recorder>::adopt(new Recorder());
        NSURLConnection::connectionWithRequest(request, r);
        spinUntilDone(r);
        EXPECT_EQ(r->events, (std::vector<std::string>{"response", "data", "finish"}));
        EXPECT_EQ(r->body, "landed");
        EXPECT_EQ(home.hits("/landed") - before[0], k.home ? 1 : 0);
        EXPECT_EQ(elsewhere.hits("/landed") - before[1], k.home ? 0 : 1);
        HTTPTestServer::Request got = (k.home ? home : elsewhere).lastRequest("/landed");
        EXPECT_EQ(got.method, k.method);
        EXPECT_EQ(got.body, k.keepsEverything ? form : "");
        if (k.home) EXPECT_EQ(got.header("Authorization"), "OAuth oauth_signature=\"c2ln\"");
        else EXPECT_EQ(got.header("Authorization"), "");
        // Within home the type stays even where the 303 has dropped the body; on the other server
        // it must read as empty.
        EXPECT_EQ(got.header("Content-Type"), k.keepsEverything || k.home ? "application/x-www-form-urlencoded" : "");
    }
}

// A program that ends while a connection it cancelled is still starting up
// ends cleanly: the connection's thread is past the one-time set-up of the
// transfer library by then, which the program's exit would otherwise tear
// down under it (a crash, or a hang as the crash is reported during the exit's
// own checks). Each run is a fresh program, where nothing has set it up yet.
TEST(NSURLConnectionDeathTest, AProgramEndingRightAfterAConnectionStartsEndsCleanly) {
    // In this style the child process starts the test binary anew instead of carrying on from a
    // fork, which gives the fresh program the check needs.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The outcome depends on how far the connection's thread has come at exit, so one good run
    // would prove little.
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EXIT(
            {
                auto r = Ref<Recorder>::adopt(new Recorder());
                NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL("http://127.0.0.1:1/"), r)->cancel();
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}
