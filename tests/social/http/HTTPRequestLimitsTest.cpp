// What a request must not give away or take in: credentials and cookies
// across redirects to other addresses, cookies for public suffixes, replies
// and downloads beyond their bounds, and a server that hangs up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <map>
#include <thread>

#include <filesystem>
#include <fstream>

#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "HTTPTestSupport.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "OFFormDataRequest.h"
#include "TestPaths.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace http_request_limits_test {

using namespace httptest;

namespace {
std::string basic(const std::string& pair) {
    return "Basic " + OFHTTPRequest::base64forData(NSData::dataWithBytes(pair.data(), pair.size()));
}

// A request through the test server acting as a forwarding proxy, so that it
// can name any host.
OFHTTPRequest* proxied(const std::string& u, const HTTPTestServer& proxy) {
    OFHTTPRequest* r = request(u);
    r->setProxyHost("127.0.0.1");
    r->setProxyPort(proxy.port());
    return r;
}

// A TLS client that reads its answer and then resets the connection: the
// server's next read fails, and its close_notify goes to a dead socket.
void resetAfterTheAnswer(int port) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    SSL* ssl = SSL_new(ctx);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SSL_set_fd(ssl, fd) == 1 &&
        SSL_connect(ssl) == 1) {
        const std::string ask = "GET /s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        SSL_write(ssl, ask.data(), static_cast<int>(ask.size()));
        char answer[4096];
        SSL_read(ssl, answer, sizeof answer);
    }
    linger abrupt{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    ::close(fd);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
}

std::string cookieNames() {
    std::string names;
    for (NSObject* o : *NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies())
        names += (names.empty() ? "" : " ") + NSCast<NSHTTPCookie>(o)->name();
    return names;
}
}  // namespace

TEST(OFHTTPRequestRedirect, CredentialsStayWithTheAddressTheyWereGivenFor) {
    OFHTTPRequest::clearSession();
    HTTPTestServer secure(true), other;
    auto echo = [](auto& req, auto& c) { c.respond(200, req.header("Authorization")); };
    other.handle("/landed", echo);
    secure.handle("/landed", echo);
    other.handle("/challenge", [](auto& req, auto& c) {
        if (!req.header("Authorization").empty()) return (void)c.respond(200, "got " + req.header("Authorization"));
        c.respond(401, "who?", {{"WWW-Authenticate", "Basic realm=\"elsewhere\""}});
    });
    // "/go?STATUS&WHERE": a redirect to the same origin, to plain http on
    // another port, or to a challenge there.
    secure.handle("/go", [&](auto& req, auto& c) {
        std::string where = req.query.substr(4);
        std::string to = where == "same" ? secure.url("/landed") : other.url(where == "challenge" ? "/challenge" : "/landed");
        c.respond(std::stoi(req.query.substr(0, 3)), "", {{"Location", to}});
    });
    struct Case {
        const char* query;
        bool ownHeader;  // the caller's own Authorization header instead of a user name
        std::string expected;
    };
    const Case cases[] = {
        {"307&same", false, basic("ann:pw")}, {"302&same", false, basic("ann:pw")},
        {"307&other", false, ""},             {"302&other", false, ""},
        {"301&other", false, ""},             {"307&other", true, ""},
        {"307&same", true, "Bearer t0ken"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.query) + (k.ownHeader ? " own header" : ""));
        OFHTTPRequest* r = request(secure.url("/go?") + k.query);
        r->setValidatesSecureCertificate(false);
        if (k.ownHeader) {
            r->addRequestHeader("Authorization", "Bearer t0ken");
        } else {
            r->setUsername("ann");
            r->setPassword("pw");
        }
        r->startSynchronous();
        ASSERT_EQ(r->error(), nullptr);
        EXPECT_EQ(r->redirectCount(), 1);
        EXPECT_EQ(body(r), k.expected);
    }
    // A challenge after leaving the first address is not answered with its password.
    OFHTTPRequest* challenged = request(secure.url("/go?302&challenge"));
    challenged->setValidatesSecureCertificate(false);
    challenged->setUsername("ann");
    challenged->setPassword("pw");
    challenged->setShouldPresentAuthenticationDialog(false);
    challenged->startSynchronous();
    EXPECT_EQ(challenged->responseStatusCode(), 401);
    EXPECT_EQ(other.hits("/challenge"), 1);
    EXPECT_EQ(other.lastRequest("/challenge").header("Authorization"), "");
    // Nor does the session remember them for the other address.
    OFHTTPRequest* later = request(other.url("/landed"));
    later->startSynchronous();
    EXPECT_EQ(body(later), "");
    OFHTTPRequest::clearSession();
}

// A signed login form (the social server's headers, a session cookie, the
// e-mail and password in the body) sent where a redirect says: only its own
// origin gets what was meant for it, and never in the clear after https.
TEST(OFHTTPRequestRedirect, ASignedFormGoesNowhereElse) {
    HTTPTestServer plain, secure(true), other, otherSecure(true);
    std::map<std::string, HTTPTestServer*> servers = {
        {"plain", &plain}, {"secure", &secure}, {"other", &other}, {"otherSecure", &otherSecure}};
    for (auto& [name, server] : servers) {
        server->handle("/landed", [](auto&, auto& c) { c.respond(200, "landed"); });
        // "/go?STATUS&WHERE"
        server->handle("/go", [&servers](auto& req, auto& c) {
            auto amp = req.query.find('&');
            std::string where = req.query.substr(amp + 1);
            c.respond(std::stoi(req.query.substr(0, amp)), "", {{"Location", servers.at(where)->url("/landed")}});
        });
    }
    struct Case {
        const char* from;
        const char* query;
        const char* landsAt;  // nullptr: refused
        bool keepsEverything;
    };
    const Case cases[] = {
        {"plain", "307&plain", "plain", true},          {"secure", "307&secure", "secure", true},
        {"plain", "307&other", "other", false},         {"secure", "307&otherSecure", "otherSecure", false},
        {"plain", "303&plain", "plain", false},         {"plain", "302&other", "other", false},
        {"secure", "307&other", nullptr, false},        {"secure", "302&other", nullptr, false},
    };
    const std::string form = "email=ann%40example.org&password=pw";
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.from) + " " + k.query);
        std::map<std::string, int> before;
        for (auto& [name, server] : servers) before[name] = server->hits("/landed");
        OFFormDataRequest* r = OFFormDataRequest::requestWithURL(url(servers.at(k.from)->url("/go?") + k.query));
        r->setValidatesSecureCertificate(false);
        r->setUseCookiePersistence(false);
        r->setPostValue(NSString::stringWithString("ann@example.org"), "email");
        r->setPostValue(NSString::stringWithString("pw"), "password");
        r->addRequestHeader("X-OF-Key", "product-key");
        r->addRequestHeader("X-OF-Signature", "c2lnbmVk");
        r->addRequestHeader("Cookie", "sid=s3cret");
        r->startSynchronous();
        for (auto& [name, server] : servers)
            EXPECT_EQ(server->hits("/landed") - before[name], k.landsAt && name == k.landsAt ? 1 : 0) << name;
        if (!k.landsAt) {
            ASSERT_NE(r->error(), nullptr);
            auto* underlying = NSCast<NSError>(r->error()->userInfo()->objectForKey("NSUnderlyingErrorKey"));
            ASSERT_NE(underlying, nullptr);
            EXPECT_EQ(underlying->localizedDescription(), "Refused to follow a redirect of a signed request from https to http");
            continue;
        }
        ASSERT_EQ(r->error(), nullptr);
        HTTPTestServer* landed = servers.at(k.landsAt);
        HTTPTestServer::Request got = landed->lastRequest("/landed");
        if (k.keepsEverything) {
            EXPECT_EQ(got.method, "POST");
            EXPECT_EQ(got.body, form);
            EXPECT_EQ(got.header("X-OF-Signature"), "c2lnbmVk");
        } else {
            EXPECT_EQ(got.method, "GET");
            EXPECT_EQ(got.body, "");
            EXPECT_EQ(got.header("Content-Type"), "");
            bool sameHost = std::string(k.landsAt) == k.from;
            EXPECT_EQ(got.header("X-OF-Key"), "") << "a 303 drops every header of the caller";
            EXPECT_EQ(got.header("X-OF-Signature"), "");
            if (!sameHost) {
                EXPECT_EQ(got.header("Cookie"), "");
            }
        }
    }
}

TEST(OFHTTPRequestCookies, PublicSuffixesAndOtherHostsGetNone) {
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
    OFHTTPRequest::setSessionCookies(nullptr);
    HTTPTestServer proxy;
    proxy.handle("/set", [](auto&, auto& c) {
        c.respond(200, "", {{"Set-Cookie", "suffix=1; Domain=co.uk; Path=/"},
                            {"Set-Cookie", "dotted=1; Domain=.CO.UK; Path=/"},
                            {"Set-Cookie", "pages=1; Domain=github.io; Path=/"},
                            {"Set-Cookie", "tld=1; Domain=uk; Path=/"},
                            {"Set-Cookie", "site=1; Domain=example.co.uk; Path=/"},
                            {"Set-Cookie", "own=1; Path=/"}});
    });
    proxy.handle("/show", [](auto& req, auto& c) { c.respond(200, req.header("Cookie")); });
    // 307 keeps the request's headers: the cookies that go are the new host's.
    proxy.handle("/away", [](auto&, auto& c) { c.respond(307, "", {{"Location", "http://other.example.net/show"}}); });

    OFHTTPRequest* set = proxied("http://shop.example.co.uk/set", proxy);
    set->startSynchronous();
    ASSERT_EQ(set->error(), nullptr);
    EXPECT_EQ(set->responseCookies()->count(), 2u);
    EXPECT_EQ(cookieNames(), "site own");
    OFHTTPRequest* pages = proxied("http://me.github.io/set", proxy);
    pages->startSynchronous();
    EXPECT_EQ(pages->responseCookies()->count(), 1u);  // only its own, host-only

    struct Case {
        const char* url;
        const char* expected;
    };
    for (Case k : {Case{"http://shop.example.co.uk/show", "site=1; own=1"}, Case{"http://www.example.co.uk/show", "site=1"},
                   Case{"http://bank.co.uk/show", ""}, Case{"http://you.github.io/show", ""},
                   Case{"http://me.github.io/show", "own=1"}, Case{"http://shop.example.co.uk/away", ""}}) {
        OFHTTPRequest* show = proxied(k.url, proxy);
        show->startSynchronous();
        EXPECT_EQ(body(show), k.expected) << k.url;
    }
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
    OFHTTPRequest::setSessionCookies(nullptr);
}

TEST(OFHTTPRequestLimits, EndlessReplyInMemoryFailsAtTheCap) {
    HTTPTestServer server;
    server.handle("/endless", [](auto&, auto& c) {
        if (!c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        std::string chunk(1 << 16, 'e');
        std::string framed = "10000\r\n" + chunk + "\r\n";
        while (c.send(framed)) {
        }
        c.close();
    });
    OFHTTPRequest* r = request(server.url("/endless"));
    r->setTimeOutSeconds(60);
    r->startSynchronous();
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), OFConnectionFailureErrorType);
    auto* underlying = NSCast<NSError>(r->error()->userInfo()->objectForKey("NSUnderlyingErrorKey"));
    ASSERT_NE(underlying, nullptr);
    EXPECT_EQ(underlying->localizedDescription(), "The response is too large to hold in memory");
    EXPECT_LE(r->totalBytesRead(), OFMaxResponseDataLength + (1u << 16));
    EXPECT_GT(r->totalBytesRead(), OFMaxResponseDataLength - (1u << 16));
    EXPECT_LE(OFMaxResponseDataLength, 64u << 20);
}

TEST(OFHTTPRequestLimits, DownloadsAndInflatedDownloadsStopAtTheSetting) {
    ASSERT_EQ(OFHTTPRequest::maxDownloadFileLength(), OFDefaultMaxDownloadFileLength);
    HTTPTestServer server;
    const std::string big(300000, 'b');
    const std::string bomb = gzipped(std::string(2 << 20, '\0'));
    server.handle("/big", [&](auto&, auto& c) { c.respond(200, big); });
    server.handle("/bomb", [&](auto&, auto& c) { c.respond(200, bomb, {{"Content-Encoding", "gzip"}}); });
    ScratchDir dir;
    OFHTTPRequest::setMaxDownloadFileLength(200000);
    for (const char* path : {"/big", "/bomb"}) {
        SCOPED_TRACE(path);
        std::ofstream(dir.file("dest")) << "previous";
        OFHTTPRequest* r = request(server.url(path));
        r->setDownloadDestinationPath(dir.file("dest"));
        r->setTemporaryFileDownloadPath(dir.file("partial"));
        r->startSynchronous();
        ASSERT_NE(r->error(), nullptr);
        EXPECT_EQ(r->error()->code(), OFFileManagementError);
        EXPECT_FALSE(std::filesystem::exists(dir.file("partial")));
        if (std::filesystem::exists(dir.file("dest"))) {
            EXPECT_LE(std::filesystem::file_size(dir.file("dest")), 200000u);
        }
    }
    // Within the bound both arrive whole.
    OFHTTPRequest::setMaxDownloadFileLength(4 << 20);
    for (const char* path : {"/big", "/bomb"}) {
        OFHTTPRequest* r = request(server.url(path));
        r->setDownloadDestinationPath(dir.file("dest"));
        r->startSynchronous();
        EXPECT_EQ(r->error(), nullptr) << path;
        EXPECT_EQ(std::filesystem::file_size(dir.file("dest")), std::string(path) == "/big" ? big.size() : 2u << 20) << path;
    }
    OFHTTPRequest::setMaxDownloadFileLength(OFDefaultMaxDownloadFileLength);
}

// A peer that hangs up must never end the program: not the test server,
// whose TLS writes go through write(2), and not the client, whatever the
// signal's disposition was at start. Run in a child of its own, with SIGPIPE
// at its default action.
TEST(OFHTTPRequestDeathTest, PeersThatHangUpRaiseNoSIGPIPE) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            signal(SIGPIPE, SIG_DFL);
            {
                // The test server: a kept-alive client that resets.
                HTTPTestServer server(true);
                server.handle("/s", [](auto&, auto& c) { c.respond(200, "over tls"); });
                for (int i = 0; i < 3; ++i) resetAfterTheAnswer(server.port());
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            {
                // The client stops reading at its in-memory cap and closes; the
                // server is still writing the reply.
                // Made before the server, so that it outlives the server's threads.
                const std::string huge(OFMaxResponseDataLength + (4u << 20), 'h');
                HTTPTestServer secure(true);
                secure.handle("/huge", [&](auto&, auto& c) {
                    c.respond(200, huge);
                    c.respond(200, huge);
                });
                OFHTTPRequest* r = request(secure.url("/huge"));
                r->setValidatesSecureCertificate(false);
                r->setTimeOutSeconds(60);
                r->startSynchronous();
                if (!r->error()) std::exit(2);
                // The client uploads to a server that resets the connection.
                HTTPTestServer reset(true);
                reset.handle("/up", [](auto&, auto& c) { c.reset(); });
                OFHTTPRequest* up = request(reset.url("/up"));
                up->setValidatesSecureCertificate(false);
                up->appendPostData(NSData::dataWithBytes(huge.data(), 8u << 20));
                up->startSynchronous();
                if (!up->error()) std::exit(3);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace http_request_limits_test
