// The HTTP engine's model and its running against a loopback server:
// defaults and copies, delivery, cancel, timeouts and retries, and the
// persistent-connection bookkeeping checked against the sockets really used.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include <thread>

#include "Foundation/NSBundle.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "HTTPTestSupport.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "TestPaths.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace http_request_run_test {

using namespace httptest;

// No request here is started, so example.com is never contacted: the test reads the values a new
// request has, then changes one request and looks at its copy. The values are part of what callers
// rely on, so a changed default shows up here first.
TEST(OFHTTPRequestModel, DefaultsAndCopies) {
    // The default timeout belongs to the class, not to a request. It is read before anything is
    // changed so that later tests in the same process find it as it was.
    double saved = OFHTTPRequest::defaultTimeOutSeconds();
    OFHTTPRequest* r = OFHTTPRequest::requestWithURL(url("http://example.com/a"));
    EXPECT_EQ(r->requestMethod(), "GET");
    EXPECT_EQ(r->timeOutSeconds(), 10.0);
    EXPECT_EQ(r->persistentConnectionTimeoutSeconds(), 60.0);
    EXPECT_EQ(r->defaultResponseEncoding(), 5u);
    EXPECT_EQ(r->requestCookies()->count(), 0u);
    EXPECT_TRUE(r->shouldRedirect() && r->validatesSecureCertificate() && r->allowCompressedResponse() &&
                r->useSessionPersistence() && r->useCookiePersistence() && r->shouldPresentProxyAuthenticationDialog() &&
                r->shouldPresentCredentialsBeforeChallenge() && r->shouldAttemptPersistentConnection());
    // Joined with "or", so a single flag that is on fails the line, just as a single flag that is
    // off fails the "and" above it; neither failure says which flag it was.
    EXPECT_FALSE(r->shouldPresentAuthenticationDialog() || r->useHTTPVersionOne() || r->shouldUseRFC2616RedirectBehaviour());
    EXPECT_EQ(NSStringFromSelector(r->didStartSelector()), "requestStarted:");
    EXPECT_EQ(NSStringFromSelector(r->didReceiveResponseHeadersSelector()), "requestReceivedResponseHeaders:");
    EXPECT_EQ(NSStringFromSelector(r->didFinishSelector()), "requestFinished:");
    EXPECT_EQ(NSStringFromSelector(r->didFailSelector()), "requestFailed:");
    EXPECT_EQ(NSStringFromSelector(r->didReceiveDataSelector()), "request:didReceiveData:");

    OFHTTPRequest::setDefaultTimeOutSeconds(3.5);
    EXPECT_EQ(r->timeOutSeconds(), 10.0);  // only requests made afterwards
    EXPECT_EQ(OFHTTPRequest::requestWithURL(url("http://example.com/"))->timeOutSeconds(), 3.5);
    // Put back as soon as the last check that needs 3.5 is done. The checks in between are
    // EXPECTs, which do not leave the function, so this line is reached even when one fails.
    OFHTTPRequest::setDefaultTimeOutSeconds(saved);

    r->addRequestHeader("X-A", "1");
    r->addRequestHeader("X-A", "2");
    // Adding a request header under a name already present replaces its value: "1" then "2" leaves
    // "2", not "1, 2". Repeated fields of a reply behave differently and are joined.
    EXPECT_EQ(r->requestHeaders()->stringForKey("X-A"), "2");
    r->requestCookies()->addObject(NSMake<NSHTTPCookie>([](NSHTTPCookie* c) { return c->initWithName("n", "v", "example.com", "/"); })->autorelease());
    r->setUserInfo(NSDictionary::dictionaryWithObject(NSString::stringWithString("u"), "k"));
    r->setUsername("ann");
    r->setNumberOfTimesToRetryOnTimeout(2);
    Ref<OFHTTPRequest> copy = Ref<OFHTTPRequest>::adopt(static_cast<OFHTTPRequest*>(r->copy()));
    // The headers and the cookies must be containers of the copy's own with equal contents. Were
    // they shared, a header added to the copy would turn up in the original, which the X-B check
    // below tries. The user info is compared by value alone.
    EXPECT_NE(copy->requestHeaders(), r->requestHeaders());
    EXPECT_NE(copy->requestCookies(), r->requestCookies());
    EXPECT_EQ(copy->requestCookies()->count(), 1u);
    EXPECT_EQ(copy->requestHeaders()->stringForKey("X-A"), "2");
    EXPECT_TRUE(copy->userInfo()->isEqual(r->userInfo()));
    EXPECT_EQ(copy->username(), "ann");
    EXPECT_EQ(copy->numberOfTimesToRetryOnTimeout(), 2);
    copy->addRequestHeader("X-B", "3");
    EXPECT_EQ(r->requestHeaders()->objectForKey("X-B"), nullptr);

    // Three lengths cover each kind of base64 ending: 3 bytes fill a group of four characters, 2
    // bytes need one "=", and 1 byte needs two.
    EXPECT_EQ(OFHTTPRequest::base64forData(NSData::dataWithBytes("abc", 3)), "YWJj");
    EXPECT_EQ(OFHTTPRequest::base64forData(NSData::dataWithBytes("ab", 2)), "YWI=");
    EXPECT_EQ(OFHTTPRequest::base64forData(NSData::dataWithBytes("a", 1)), "YQ==");
    // A path with a familiar extension but no file behind it gives an empty type, not a guess from
    // ".txt".
    EXPECT_EQ(OFHTTPRequest::mimeTypeForFileAtPath("/no/such/file.txt"), "");
}

TEST(OFHTTPRequestRun, BadURLsFailWithCode5) {
    // Four ways to be unusable: no URL at all, two schemes other than http, and http without a
    // host. None of them needs a server, as the request fails before it would connect.
    for (const char* u : {"", "file:///etc/passwd", "ftp://127.0.0.1/x", "http://"}) {
        auto* rec = NSCreate<Recorder>();
        // The empty string stands for a null URL, so the first round checks that a request can be
        // made without one and fails when it is run.
        OFHTTPRequest* r = OFHTTPRequest::requestWithURL(u[0] ? url(u) : nullptr);
        r->setDelegate(rec);
        r->startSynchronous();
        ASSERT_TRUE(r->error()) << u;
        EXPECT_EQ(r->error()->code(), 5) << u;
        EXPECT_EQ(r->error()->localizedDescription(), "Unable to create request (bad url?)");
        // The failure is the whole story the delegate hears: no "started" comes before it, unlike
        // a request that is cancelled or fails after it got under way.
        EXPECT_EQ(rec->snapshot(), std::vector<std::string>{"failed:5"});
    }
}

TEST(OFHTTPRequestRun, DeliversInOrderAnd401ReachesFinish) {
    HTTPTestServer server;
    server.handle("/hello", [](auto& req, auto& c) { c.respond(200, "hi " + req.method, {{"Content-Type", "text/plain; charset=utf-8"}}); });
    // The request for this path carries no user name or password, so the challenge cannot be
    // answered and the 401 itself becomes the result.
    server.handle("/private", [](auto&, auto& c) { c.respond(401, "no", {{"WWW-Authenticate", "Basic realm=\"r\""}}); });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* r = request(server.url("/hello"), rec);
    r->startSynchronous();
    // The list is read straight after the call, with no turn of the run loop in between: a
    // synchronous start has made all its delegate calls by the time it returns.
    EXPECT_EQ(rec->snapshot(), (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(r->responseStatusCode(), 200);
    EXPECT_EQ(r->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(r->responseString()->string(), "hi GET");
    // The charset of the Content-Type decides this: utf-8 gives 4, while the default checked for a
    // new request is 5.
    EXPECT_EQ(r->responseEncoding(), 4u);
    EXPECT_TRUE(r->complete());
    EXPECT_FALSE(r->inProgress());

    auto* rec2 = NSCreate<Recorder>();
    OFHTTPRequest* denied = request(server.url("/private"), rec2);
    denied->startSynchronous();
    EXPECT_EQ(rec2->count("finished"), 1);
    EXPECT_EQ(denied->responseStatusCode(), 401);
    // An HTTP status such as 401 is an answer, not an error. Callers that care about success must
    // look at the status code as well as at error().
    EXPECT_EQ(denied->error(), nullptr);
}

// The reply's fields are kept as read and the dictionary made when asked
// for: repeated names joined in order (a differently spelled name apart), the
// final reply's fields only after a redirect, and no cookies when none are set.
TEST(OFHTTPRequestRun, ReplyFieldsAsReadAndAfterARedirect) {
    HTTPTestServer server;
    server.handle("/repeat", [](auto&, auto& c) {
        // X-Tag comes twice with another field between, and once more as x-tag. The dictionary
        // must therefore hold "a, b" under the first spelling and "c" under the second.
        c.respond(200, "ok", {{"X-Tag", "a"}, {"Content-Type", "text/plain; charset=utf-8"}, {"X-Tag", "b"}, {"x-tag", "c"}});
    });
    server.handle("/moved", [&](auto&, auto& c) {
        // Each of these fields is here to be missed later: after the redirect to /repeat, neither
        // Location, X-Only-Here nor the cookie may show in the request's reply.
        c.respond(302, "", {{"Location", server.url("/repeat")}, {"X-Only-Here", "1"}, {"Set-Cookie", "m=1; Path=/"}});
    });
    // Before any reply the dictionary is null, yet a single field reads as an empty string and the
    // cookies as an empty array, so just the dictionary needs a null check.
    OFHTTPRequest* unstarted = request(server.url("/repeat"));
    EXPECT_EQ(unstarted->responseHeaders(), nullptr);
    EXPECT_EQ(unstarted->responseHeader("X-Tag"), "");
    EXPECT_EQ(unstarted->responseCookies()->count(), 0u);

    // Four runs: both ways of starting, each with a direct reply and with a redirected one. The
    // expectations are the same for all of them.
    for (bool onLoop : {false, true}) {
        for (const char* path : {"/repeat", "/moved"}) {
            SCOPED_TRACE(std::string(path) + (onLoop ? " on the loop" : " synchronous"));
            OFHTTPRequest* r = request(server.url(path));
            // Keeps the cookie that /moved sets out of the shared storage, so that no run leaves
            // anything for the next one or for other tests.
            r->setUseCookiePersistence(false);
            if (onLoop) {
                r->start();
                ASSERT_TRUE(spinUntil([&] { return r->complete(); }));
            } else {
                r->startSynchronous();
            }
            ASSERT_EQ(r->responseStatusCode(), 200);
            // Looking up one field ignores case but does not merge spellings: "x-TAG" finds the
            // X-Tag values "a, b" and leaves out the "c" sent as x-tag.
            EXPECT_EQ(r->responseHeader("x-TAG"), "a, b");
            EXPECT_EQ(r->responseHeader("X-Only-Here"), "");
            EXPECT_EQ(r->responseEncoding(), 4u);
            NSDictionary* fields = r->responseHeaders();
            ASSERT_NE(fields, nullptr);
            EXPECT_EQ(fields->stringForKey("X-Tag"), "a, b");
            EXPECT_EQ(fields->stringForKey("x-tag"), "c");
            EXPECT_EQ(fields->objectForKey("X-Only-Here"), nullptr);
            EXPECT_EQ(fields->objectForKey("Location"), nullptr);
            // Compares pointers, not contents: the second call must hand back the dictionary that
            // the first one built.
            EXPECT_EQ(r->responseHeaders(), fields);  // made once
            ASSERT_NE(r->responseCookies(), nullptr);
            EXPECT_EQ(r->responseCookies()->count(), 0u);
        }
    }
}

TEST(OFHTTPRequestRun, DataDelegateGetsThePiecesAndRawDataStaysEmpty) {
    HTTPTestServer server;
    // Large enough to arrive in several pieces, which the count below requires; a small body could
    // come in one and prove nothing about joining.
    std::string big(300000, 'x');
    server.handle("/big", [&](auto&, auto& c) { c.respond(200, big); });
    auto* rec = NSCreate<DataRecorder>();
    OFHTTPRequest* r = request(server.url("/big"), rec);
    r->startSynchronous();
    ASSERT_EQ(rec->count("finished"), 1);
    std::string joined;
    for (auto& p : rec->pieces) joined += p;
    EXPECT_GT(rec->pieces.size(), 1u);
    EXPECT_EQ(joined, big);
    // With a delegate that takes the data, the request keeps no second copy. Code that sets such a
    // delegate cannot read the body from the request afterwards.
    EXPECT_EQ(r->rawResponseData()->length(), 0u);
}

TEST(OFHTTPRequestRun, AsynchronousOnMainReturnsFirstAndBackgroundStartReportsOnMain) {
    HTTPTestServer server;
    server.handle("/slow", [](auto&, auto& c) {
        c.pause(0.3);
        c.respond(200, "late");
    });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* r = request(server.url("/slow"), rec);
    r->startAsynchronous();
    // The handler waits 0.3 s before it answers, so a request that is already complete here would
    // mean the start had blocked until the reply.
    EXPECT_FALSE(r->complete());
    ASSERT_TRUE(spinUntil([&] { return rec->ended(); }));
    EXPECT_EQ(body(r), "late");

    auto* rec2 = NSCreate<Recorder>();
    OFHTTPRequest* bg = request(server.url("/slow"), rec2);
    bg->start();
    // The test thread has to turn its run loop for the delegate calls to arrive, so it spins
    // instead of merely sleeping.
    ASSERT_TRUE(spinUntil([&] { return rec2->ended(); }));
    EXPECT_EQ(rec2->snapshot(), (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(body(bg), "late");
}

TEST(OFHTTPRequestRun, CancelReportsCode4Once) {
    HTTPTestServer server;
    server.handle("/stall", [](auto&, auto& c) {
        // Never sends a byte; the loop ends when pause() returns false. Nothing but the cancel is
        // meant to end the request, as its timeout is far longer than the test.
        while (c.pause(0.05)) {
        }
    });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* r = request(server.url("/stall"), rec);
    r->start();
    // Cancelling before the start has been reported would test another path. Waiting for "started"
    // and a little longer makes the cancel meet a request that is waiting for its reply.
    ASSERT_TRUE(spinUntil([&] { return rec->count("started") == 1; }));
    NSThread::sleepForTimeInterval(0.1);
    r->cancel();
    // The second cancel comes at once, most likely before the first has been reported, and must
    // not lead to a second failure.
    r->cancel();
    ASSERT_TRUE(spinUntil([&] { return rec->ended() && !r->inProgress(); }));
    // Turns the loop once more after the end, so that a wrongly repeated report would be delivered
    // before the counting and not slip past it.
    NSRunLoop::mainRunLoop()->runOnce(0.1);
    EXPECT_EQ(rec->count("failed:4"), 1);
    EXPECT_EQ(rec->count("finished"), 0);
    EXPECT_EQ(r->error()->localizedDescription(), "The request was cancelled");
    r->cancel();  // after completion: nothing
    NSRunLoop::mainRunLoop()->runOnce(0.05);
    // Two entries in all, "started" and "failed:4": the late cancel added nothing.
    EXPECT_EQ(rec->snapshot().size(), 2u);
}

TEST(OFHTTPRequestRun, TimeoutsAndRetries) {
    HTTPTestServer server;
    server.handle("/silent", [](auto&, auto& c) {
        while (c.pause(0.05)) {
        }
    });
    server.handle("/late", [](auto&, auto& c) {
        c.pause(0.8);
        c.respond(200, "worth the wait");
    });
    auto* rec = NSCreate<Recorder>();
    OFHTTPRequest* r = request(server.url("/silent"), rec);
    r->setTimeOutSeconds(0.3);
    // The count is of further attempts, not of attempts in all: 2 retries make 3 requests, which
    // is the number of hits expected below.
    r->setNumberOfTimesToRetryOnTimeout(2);
    double start = NSClock::monotonic();
    r->startSynchronous();
    EXPECT_EQ(r->error()->code(), 2);
    EXPECT_EQ(r->error()->localizedDescription(), "The request timed out");
    EXPECT_EQ(r->retryCount(), 2);
    // The server counts on threads of its own, so its number is waited for, up to 2 seconds,
    // instead of being read once.
    EXPECT_TRUE(spinUntil([&] { return server.hits("/silent") == 3; }, 2));
    // Three attempts of 0.3 s take about 0.9 s. The limit of 4 s leaves room for a slow machine
    // and still catches a fall back to the 10 s default, which a single attempt would exceed.
    EXPECT_LT(NSClock::monotonic() - start, 4.0);

    OFHTTPRequest* patient = request(server.url("/late"));
    // Zero means no time limit, not a limit that has already passed: the reply that comes after
    // 0.8 s is still taken.
    patient->setTimeOutSeconds(0);
    patient->startSynchronous();
    EXPECT_EQ(patient->error(), nullptr);
    EXPECT_EQ(body(patient), "worth the wait");
}

TEST(OFHTTPRequestRun, RepliesThatStopHalfwayTimeOut) {
    HTTPTestServer server;
    server.handle("/headers-only", [](auto&, auto& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        while (c.pause(0.05)) {
        }
    });
    server.handle("/half-body", [](auto&, auto& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(400, 'h'));
        while (c.pause(0.05)) {
        }
    });
    server.handle("/half-chunk", [](auto&, auto& c) {
        // Chunk sizes are hexadecimal: "10" announces 16 bytes, of which 10 are sent, so the
        // client is left waiting in the middle of a chunk.
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789");
        while (c.pause(0.05)) {
        }
    });
    for (const char* path : {"/headers-only", "/half-body", "/half-chunk"}) {
        auto* rec = NSCreate<Recorder>();
        OFHTTPRequest* r = request(server.url(path), rec);
        // The three replies stall after the headers, within a counted body and within a chunk.
        // Bytes already received must not switch the timeout off.
        r->setTimeOutSeconds(0.3);
        double start = NSClock::monotonic();
        r->startSynchronous();
        ASSERT_TRUE(r->error()) << path;
        EXPECT_EQ(r->error()->code(), 2) << path;
        EXPECT_EQ(rec->count("failed:2"), 1) << path;
        // No retries are asked for, so one wait of 0.3 s is expected; the bound is loose but well
        // below the 10 s default.
        EXPECT_LT(NSClock::monotonic() - start, 2.0) << path;
    }
}

TEST(OFHTTPRequestRun, KeptAliveConnectionsAreSharedPerHostAndPort) {
    HTTPTestServer a, b;
    for (HTTPTestServer* s : {&a, &b}) s->handle("/k", [](auto&, auto& c) { c.respond(200, "k"); });
    OFHTTPRequest* first = request(a.url("/k"));
    first->startSynchronous();
    OFHTTPRequest* second = request(a.url("/k"));
    second->startSynchronous();
    // Both servers have the same host and differ in port alone, so this shows that the port counts
    // when a kept connection is chosen.
    OFHTTPRequest* other = request(b.url("/k"));
    other->startSynchronous();
    ASSERT_EQ(body(second), "k");
    EXPECT_EQ(first->connectionID(), second->connectionID());
    EXPECT_NE(first->connectionID(), other->connectionID());
    // The server saw the very same socket.
    EXPECT_EQ(first->responseHeader("X-Connection"), second->responseHeader("X-Connection"));
    // Asks the server as well as the client: matching connection IDs would mean little if a second
    // socket had been opened behind them.
    EXPECT_EQ(a.connectionsAccepted(), 1);
    // Sharing a connection does not make two requests one: each has its own request ID.
    EXPECT_NE(first->requestID()->intValue(), second->requestID()->intValue());
}

TEST(OFHTTPRequestRun, KeepAliveHeadersDecideReuse) {
    struct Case {
        const char* version;
        std::vector<std::pair<std::string, std::string>> headers;
        bool reusable;
        double timeout;
    };
    // A Keep-Alive with max=3 is turned down while max=100 is accepted, so a small remaining count
    // rules out reuse. HTTP/1.1 keeps the connection unless told otherwise; HTTP/1.0 closes it
    // unless the reply says Keep-Alive. A timeout in an accepted header replaces the default of
    // 60.
    const Case cases[] = {
        {"HTTP/1.1", {{"Keep-Alive", "timeout=5, max=3"}}, false, 60},
        {"HTTP/1.1", {{"Keep-Alive", "timeout=5, max=100"}}, true, 5},
        {"HTTP/1.1", {{"Connection", "close"}}, false, 60},
        {"HTTP/1.1", {}, true, 60},
        {"HTTP/1.0", {}, false, 60},
        {"HTTP/1.0", {{"Connection", "Keep-Alive"}, {"Keep-Alive", "timeout=7, max=50"}}, true, 7},
    };
    for (const Case& k : cases) {
        // A new server for each case gives a new port, so no connection kept from an earlier case
        // can be picked up.
        HTTPTestServer server;
        server.handle("/ka", [&](auto&, auto& c) {
            // The reply is written by hand because the version and the connection headers are what
            // is being tested. It therefore has to add the X-Connection number itself, which the
            // comparison at the end needs.
            std::string head = std::string(k.version) + " 200 OK\r\nContent-Length: 2\r\nX-Connection: " +
                               std::to_string(c.number()) + "\r\n";
            for (auto& [n, v] : k.headers) head += n + ": " + v + "\r\n";
            c.send(head + "\r\nok");
            bool keep = k.reusable;
            if (!keep) c.close();
        });
        OFHTTPRequest* r1 = request(server.url("/ka"));
        r1->startSynchronous();
        EXPECT_EQ(r1->connectionCanBeReused(), k.reusable) << k.version << " " << k.headers.size();
        // The timeout of a connection that will not be kept is not checked, so the 60 in those
        // rows of the table has no effect.
        if (k.reusable) {
            EXPECT_EQ(r1->persistentConnectionTimeoutSeconds(), k.timeout);
        }
        OFHTTPRequest* r2 = request(server.url("/ka"));
        r2->startSynchronous();
        ASSERT_EQ(body(r2), "ok");
        // Compares two answers to one question: the numbers are equal when the second request came
        // over the first one's socket, and that must agree with what the first request claimed.
        EXPECT_EQ(r1->responseHeader("X-Connection") == r2->responseHeader("X-Connection"), k.reusable)
            << k.version << " " << k.headers.size();
    }
}

// One kept-alive connection carries requests of every shape in turn, on the
// loop and synchronously: what one request set on the connection's handle
// (a body, a method, a header, HTTP/1.0) never reaches the next.
TEST(OFHTTPRequestRun, RequestsSharingAConnectionCarryNothingOfTheOneBefore) {
    struct Step {
        const char* method;
        const char* header;  // X-One's value, or null for none
        const char* body;    // sent as the body, or null for none
        bool httpOne;
        const char* reply;   // what the server saw, as it echoes it
    };
    // The order matters. A step with a header is followed by one without it, a body by a request
    // that has none, and HEAD by a GET whose body must be read again. With the PUT's leftovers,
    // for example, the HEAD or the GET after it would show x=3 or b=de.
    const Step steps[] = {
        {"GET", "1", nullptr, false, "GET HTTP/1.1 x=1 b="},
        {"GET", nullptr, nullptr, false, "GET HTTP/1.1 x= b="},
        {"GET", "2", nullptr, false, "GET HTTP/1.1 x=2 b="},
        {"POST", nullptr, "abc", false, "POST HTTP/1.1 x= b=abc"},
        {"GET", nullptr, nullptr, false, "GET HTTP/1.1 x= b="},
        {"PUT", "3", "de", false, "PUT HTTP/1.1 x=3 b=de"},
        {"HEAD", nullptr, nullptr, false, ""},
        {"GET", nullptr, nullptr, false, "GET HTTP/1.1 x= b="},
        {"DELETE", nullptr, nullptr, false, "DELETE HTTP/1.1 x= b="},
        {"GET", "4", nullptr, false, "GET HTTP/1.1 x=4 b="},
        // Last: the server may end an HTTP/1.0 exchange's connection.
        {"GET", "4", nullptr, true, "GET HTTP/1.0 x=4 b="},
    };
    for (bool onLoop : {true, false}) {
        HTTPTestServer server;
        server.handle("/echo", [](const HTTPTestServer::Request& q, HTTPTestServer::Connection& c) {
            std::string seen = q.method + " " + q.version + " x=" + q.header("X-One") + " b=" + q.body;
            // A reply to HEAD carries no body, so that step expects an empty string and is checked
            // by its status and connection alone.
            c.respond(200, q.method == "HEAD" ? "" : seen);
        });
        std::string firstConnection;
        for (const Step& k : steps) {
            auto* rec = NSCreate<Recorder>();
            OFHTTPRequest* r = request(server.url("/echo"), rec);
            r->setRequestMethod(k.method);
            r->setShouldAttemptPersistentConnection(true);
            r->setUseHTTPVersionOne(k.httpOne);
            if (k.header) r->addRequestHeader("X-One", k.header);
            if (k.body) r->appendPostData(NSData::dataWithBytes(k.body, std::strlen(k.body)));
            if (onLoop) {
                r->startAsynchronous();
                ASSERT_TRUE(spinUntil([&] { return rec->ended(); })) << k.method;
            } else {
                r->startSynchronous();
            }
            ASSERT_EQ(r->error(), nullptr) << k.method << " on the loop: " << onLoop;
            EXPECT_EQ(r->responseStatusCode(), 200);
            EXPECT_EQ(body(r), k.reply) << k.method << " on the loop: " << onLoop;
            if (firstConnection.empty()) firstConnection = r->responseHeader("X-Connection");
            // A fresh connection would hide leftovers of the previous request, so every step must
            // prove that it ran on the first one.
            EXPECT_EQ(r->responseHeader("X-Connection"), firstConnection) << k.method << " on the loop: " << onLoop;
        }
        EXPECT_EQ(server.connectionsAccepted(), 1) << "on the loop: " << onLoop;
    }
}

TEST(OFHTTPRequestRun, BrokenAndHostileServersFailWithCode1) {
    HTTPTestServer server;
    server.handle("/truncated", [](auto&, auto& c) {
        // Announces 1000 bytes, sends 9 and resets. The bytes that did arrive must not pass for a
        // complete reply.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this");
        c.reset();
    });
    server.handle("/badchunk", [](auto&, auto& c) {
        // "zz" is not a hexadecimal size. The rest of the reply is well formed, so the failure can
        // come from that line alone.
        c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n");
        c.close();
    });
    server.handle("/hugeheader", [](auto&, auto& c) {
        std::string head = "HTTP/1.1 200 OK\r\nX-Big: ";
        c.send(head);
        std::string chunk(65536, 'a');
        // Up to 64 pieces of 64 KiB, 4 MiB of one header line that never ends. The loop also stops
        // when a send fails, as it does once the client has hung up.
        for (int i = 0; i < 64 && c.send(chunk); ++i) {
        }
        c.close();
    });
    server.handle("/garbage", [](auto&, auto& c) {
        c.send("SPDY/9 what\r\n\r\n");
        c.close();
    });
    server.handle("/reset", [](auto&, auto& c) { c.reset(); });
    server.handle("/short", [](auto&, auto& c) {
        // Six bytes follow a Content-Length of 3. This path is left out of the loop below because
        // the request succeeds.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef");
        c.close();
    });
    for (const char* path : {"/truncated", "/badchunk", "/hugeheader", "/garbage", "/reset"}) {
        auto* rec = NSCreate<Recorder>();
        OFHTTPRequest* r = request(server.url(path), rec);
        r->startSynchronous();
        ASSERT_TRUE(r->error()) << path;
        // Code 1 is a broken exchange; a server that merely stays silent gives code 2, as the
        // timeout tests check.
        EXPECT_EQ(r->error()->code(), 1) << path;
        EXPECT_EQ(r->error()->localizedDescription(), "A connection failure occurred") << path;
        EXPECT_EQ(rec->count("failed:1"), 1) << path;
    }
    // A body longer than announced is cut at the announced length.
    OFHTTPRequest* s = request(server.url("/short"));
    s->startSynchronous();
    EXPECT_EQ(body(s), "abc");
}

TEST(OFHTTPRequestModel, UserAgentFromTheBundle) {
    ScratchDir bundle;
    // The main bundle path is shared by the whole process, so the old one is kept and set again at
    // the end.
    std::string saved = NSBundle::mainBundle()->bundlePath();
    NSBundle::setMainBundlePath(bundle.path());
    struct Case {
        std::vector<std::pair<std::string, std::string>> info;
        std::string prefix;
    };
    // The rows give the rules for the prefix: a display name wins over the bundle name; two equal
    // versions are written once, and differing ones as "1.2 rv:7"; a lone CFBundleVersion serves
    // as the version; and without a name there is no agent at all.
    const Case cases[] = {
        {{{"CFBundleName", "Bird"}, {"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "1.2"}}, "Bird 1.2 ("},
        {{{"CFBundleDisplayName", "Flappy"}, {"CFBundleName", "Bird"}, {"CFBundleShortVersionString", "1.2"}, {"CFBundleVersion", "7"}},
         "Flappy 1.2 rv:7 ("},
        {{{"CFBundleName", "Bird"}, {"CFBundleVersion", "7"}}, "Bird 7 ("},
        {{{"CFBundleVersion", "7"}}, ""},
    };
    for (const Case& k : cases) {
        auto* info = NSMutableDictionary::dictionary();
        for (auto& [key, value] : k.info) info->setObject(NSString::stringWithString(value), key);
        ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(info, bundle.file("Info.plist"), true));
        std::string agent = OFHTTPRequest::defaultUserAgentString();
        if (k.prefix.empty()) {
            EXPECT_EQ(agent, "");
        }
        else EXPECT_EQ(agent.rfind(k.prefix, 0), 0u) << agent;
    }
    // The cached answer follows the file at once however it changes: written
    // in place, removed, made again, or the bundle moved to another folder.
    auto* info = NSMutableDictionary::dictionary();
    info->setObject(NSString::stringWithString("Robin"), "CFBundleName");
    info->setObject(NSString::stringWithString("3"), "CFBundleVersion");
    ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(info, bundle.file("Info.plist"), false));
    EXPECT_EQ(OFHTTPRequest::defaultUserAgentString().rfind("Robin 3 (", 0), 0u);
    // Asked again with nothing changed, so that the answer is also checked when it may come from
    // the cache.
    EXPECT_EQ(OFHTTPRequest::defaultUserAgentString().rfind("Robin 3 (", 0), 0u);
    std::remove(bundle.file("Info.plist").c_str());
    // A missing file must clear the answer; the agent read a moment before may not live on.
    EXPECT_EQ(OFHTTPRequest::defaultUserAgentString(), "");
    info->setObject(NSString::stringWithString("4"), "CFBundleVersion");
    // One digit differs from the file that was removed, so its length is the same as before. The
    // change has to be noticed by something other than size.
    ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(info, bundle.file("Info.plist"), false));
    EXPECT_EQ(OFHTTPRequest::defaultUserAgentString().rfind("Robin 4 (", 0), 0u);
    {
        ScratchDir other;
        info->setObject(NSString::stringWithString("Wren"), "CFBundleName");
        ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(info, other.file("Info.plist"), true));
        // The path goes back to the first bundle before this block ends, so the main bundle never
        // points at a folder whose ScratchDir has gone out of scope.
        NSBundle::setMainBundlePath(other.path());
        EXPECT_EQ(OFHTTPRequest::defaultUserAgentString().rfind("Wren 4 (", 0), 0u);
        NSBundle::setMainBundlePath(bundle.path());
    }
    // The name is Robin again because Wren was written to the other folder alone: the answer must
    // follow the path back as well as away.
    EXPECT_EQ(OFHTTPRequest::defaultUserAgentString().rfind("Robin 4 (", 0), 0u);
    NSBundle::setMainBundlePath(saved);
}

// Requests on the request loop, started in bursts while another keeps the
// loop turning, each send the agent of the bundle as it was when they were
// started: the loop's cached look at the bundle never lags behind a change
// made before a start.
TEST(OFHTTPRequestModel, LoopRequestsSendTheAgentOfTheBundleWhenStarted) {
    ScratchDir bundle;
    std::string saved = NSBundle::mainBundle()->bundlePath();
    NSBundle::setMainBundlePath(bundle.path());
    HTTPTestServer server;
    server.handle("/agent", [](auto& req, auto& c) { c.respond(200, req.header("User-Agent")); });
    std::atomic<bool> release{false};
    server.handle("/busy", [&](auto&, auto& c) {
        // Trickles bytes so that the loop keeps taking rounds for it.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        // Stops at 999 of the 1000 announced bytes, so the reply never becomes complete by itself.
        // With 2 ms between bytes it lasts about two seconds at least, unless release ends it
        // sooner.
        for (int sent = 0; sent < 999 && !release && c.pause(0.002); ++sent) c.send("x");
        c.close();
    });
    OFHTTPRequest* busy = request(server.url("/busy"));
    busy->start();
    for (int version = 1; version <= 6; ++version) {
        auto* info = NSMutableDictionary::dictionary();
        info->setObject(NSString::stringWithString("Lark"), "CFBundleName");
        info->setObject(NSString::stringWithString(std::to_string(version)), "CFBundleVersion");
        // Alternates between the two ways of writing the file, starting with false for version 1.
        // Versions 1 to 6 have one digit each, so the content changes while its length does not.
        ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(info, bundle.file("Info.plist"), version % 2 == 0));
        std::vector<OFHTTPRequest*> burst;
        // Three starts in a row, with no wait between them, let one round of the loop meet several
        // new requests that must all see the version just written.
        for (int i = 0; i < 3; ++i) {
            burst.push_back(request(server.url("/agent")));
            burst.back()->start();
        }
        // The whole burst has to end before the next version is written, so each reply can be
        // matched with exactly one version.
        ASSERT_TRUE(spinUntil([&] {
            for (auto* r : burst)
                if (!r->complete()) return false;
            return true;
        }));
        for (auto* r : burst) EXPECT_EQ(body(r).rfind("Lark " + std::to_string(version) + " (", 0), 0u) << body(r);
    }
    release = true;
    // The busy request ends short of its announced length, so whether it failed is not asked, just
    // that it is over before the server and the flag go away.
    EXPECT_TRUE(spinUntil([&] { return busy->complete(); }));
    NSBundle::setMainBundlePath(saved);
}

}  // namespace http_request_run_test
