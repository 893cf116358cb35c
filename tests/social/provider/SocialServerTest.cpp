// The loopback server's own checks: what it refuses, and that every refusal
// is a 401 with its reason in the log. Requests are written by hand here.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <future>
#include <string>

#include "LoopbackSocket.h"
#include "SocialTestServer.h"

namespace {

// One request over a fresh connection; answers the status code (0 when none came).
int send(int port, const std::string& request) {
    const int fd = connectToLoopback(port);
    // A failed connection and a reply that never came both answer 0, so a caller can't tell them
    // apart.
    if (fd < 0) return 0;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    // Signed, because recv answers 0 when the peer closes and -1 on an error, and both must end
    // the loop below.
    long n;
    while (reply.find("\r\n\r\n") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, n);
    ::close(fd);
    // In "HTTP/1.1 401 ..." the version and its space take 9 characters, so atoi starts at the
    // code and stops at the next space. A reply of 12 characters or fewer counts as none.
    return reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
}

// A request that verifies as it stands once it has a nonce and a token pair that match the server.
// Each refusal case changes one thing, so the reason logged can only come from that change.
struct Signed {
    std::string method = "GET", path = "/users.xml";
    // The names are picked to tell the two sort orders apart. Unescaped, a0 comes before a[b],
    // since '0' is 0x30 and '[' is 0x5B; escaped, a%5Bb%5D comes first, since '%' is 0x25.
    SocialTestServer::Params params{{"page", "1"}, {"a[b]", "x y"}, {"a0", "z"}};
    std::string key = "test-product-key", secret = "test-product-secret";
    std::string token, tokenSecret;
    // Taken when the object is made, not when build() runs, so a request ages while earlier cases
    // are sent.
    long long timestamp = std::time(nullptr);
    std::string nonce;
    bool rfc = true;

    std::string build(int port) const {
        // Works on a copy, so build() leaves the fields alone and can be called again.
        SocialTestServer::Params all = params;
        all.emplace_back("oauth_consumer_key", key);
        // Without a token the parameter is left out altogether, not sent empty.
        if (!token.empty()) all.emplace_back("oauth_token", token);
        all.emplace_back("oauth_signature_method", "HMAC-SHA1");
        all.emplace_back("oauth_timestamp", std::to_string(timestamp));
        all.emplace_back("oauth_nonce", nonce);
        all.emplace_back("oauth_version", "1.0");
        // The port belongs to the signed URL, and the same text goes into the Host header so both
        // name one address.
        std::string host = "127.0.0.1:" + std::to_string(port);
        // The base string must be made before oauth_signature joins the list, as a signature can't
        // cover itself.
        std::string base = SocialTestServer::baseString(method, "http://" + host + path, all, rfc);
        // Both secrets are escaped first, so the "&" between them is the only bare one. It stays
        // when there is no token secret, and the key then ends in "&".
        std::string signingKey =
            SocialTestServer::percentEncode(secret) + "&" + SocialTestServer::percentEncode(tokenSecret);
        all.emplace_back("oauth_signature", SocialTestServer::hmacSha1Base64(base, signingKey));
        std::string query;
        // Sent in the order of the list, not in the sorted order used for signing; the check on
        // the logged parameters counts on that.
        for (auto& [n, v] : all)
            query += (query.empty() ? "" : "&") + SocialTestServer::percentEncode(n) + "=" +
                     SocialTestServer::percentEncode(v);
        // A POST carries the same encoded text as a form body, with its length in bytes, and
        // nothing in the URL.
        if (method == "POST")
            return "POST " + path + " HTTP/1.1\r\nHost: " + host +
                   "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(query.size()) + "\r\nConnection: close\r\n\r\n" + query;
        return method + " " + path + "?" + query + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
    }
};

}  // namespace

TEST(SocialServer, RefusesWhatDoesNotVerifyAndSaysWhy) {
    SocialTestServer server;
    server.route("POST", "/users.xml", [](const SocialTestServer::LoggedRequest&, const std::string&) {
        return SocialTestServer::Reply{200, "<users/>"};
    });
    // The first token this server issues; the count of two near the end of the test includes it.
    SocialTestServer::Token token = server.issueAccessToken("1");
    auto base = [&](const std::string& nonce) {
        Signed s;
        s.nonce = nonce;
        s.token = token.token;
        s.tokenSecret = token.secret;
        return s;
    };
    // The refusal is the exact text expected in the log, and the rule names the parameter order
    // under which the signature matched. One of the two is empty in each case.
    struct Case {
        const char* what;
        Signed request;
        int status;
        const char* refusal;
        const char* rule;
    };
    Signed rfc = base("n1");
    Signed older = base("n2");
    older.rfc = false;
    Signed post = base("n3");
    post.method = "POST";
    // Shares "n1" with the first case, so it must stay after it in the table; sent first, it would
    // be the one accepted.
    Signed reused = base("n1");
    // Margins of half a minute: the timestamps are taken before the cases run, and a
    // loaded machine can take seconds to get through them.
    Signed late = base("n4");
    late.timestamp -= 330;
    Signed early = base("n5");
    // Delay works against this case: after 10 s of earlier cases it is only 320 s ahead, and past
    // 30 s it would be accepted.
    early.timestamp += 330;
    Signed unknownToken = base("n6");
    // The secret still belongs to the issued token, but the expected reason is the unknown token,
    // not the signature.
    unknownToken.token = "made-up";
    Signed wrongSecret = base("n7");
    wrongSecret.secret = "guess";
    Signed wrongKey = base("n8");
    wrongKey.key = "other-game";
    Signed noToken = base("n9");
    // Both are cleared, since a leftover token secret would still go into the signing key.
    noToken.token.clear();
    noToken.tokenSecret.clear();
    Signed justInTime = base("n10");
    // Grows older while the cases run, with 30 s to spare before it passes the limit of 300 s.
    justInTime.timestamp -= 270;
    const Case cases[] = {
        {"RFC 5849 order", rfc, 200, "", "rfc5849"},
        {"the client's older order", older, 200, "", "unescaped"},
        {"POST from the body", post, 200, "", "rfc5849"},
        {"a nonce used before", reused, 401, "nonce used before", ""},
        {"330 s late", late, 401, "timestamp more than 300 s from the server's clock", ""},
        {"330 s early", early, 401, "timestamp more than 300 s from the server's clock", ""},
        {"a token the server never issued", unknownToken, 401, "token not issued by this server", ""},
        {"a wrong consumer secret", wrongSecret, 401, "signature does not verify", ""},
        {"another consumer key", wrongKey, 401, "unknown consumer key", ""},
        {"no token at all", noToken, 200, "", "rfc5849"},
        {"270 s late", justInTime, 200, "", "rfc5849"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves exactly one entry for each case. Used nonces are not forgotten with the log, or
        // the repeated "n1" would pass.
        server.clearLog();
        EXPECT_EQ(send(server.port(), c.request.build(server.port())), c.status);
        auto log = server.requestLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].status, c.status);
        EXPECT_EQ(log[0].verified, c.status == 200);
        EXPECT_EQ(log[0].refusal, c.refusal);
        EXPECT_EQ(log[0].rule, c.rule);
        // Parameters are logged decoded, in the order sent.
        ASSERT_GE(log[0].parameters.size(), 2u);
        // Index 1 because page=1 is sent first; the brackets and the space were escaped on the
        // wire.
        EXPECT_EQ(log[0].parameters[1], (std::pair<std::string, std::string>{"a[b]", "x y"}));
    }
    // Signing with the request token on a resource path is refused.
    server.clearLog();
    Signed withRequestToken = base("n11");
    // Asks for a request token with the consumer key alone. The path takes no parameters of its
    // own, so the body holds just the oauth_ ones.
    send(server.port(), [&] {
        Signed s;
        s.method = "POST";
        s.path = "/oauth/request_token";
        s.nonce = "n12";
        s.params.clear();
        return s;
    }().build(server.port()));
    // The access token from the start and the request token just issued, which is therefore the
    // last one.
    EXPECT_EQ(server.issuedTokens().size(), 2u);
    withRequestToken.token = server.issuedTokens().back().token;
    withRequestToken.tokenSecret = server.issuedTokens().back().secret;
    // Token, secret and nonce are all good here, so only the kind of token is left to refuse.
    EXPECT_EQ(send(server.port(), withRequestToken.build(server.port())), 401);
    EXPECT_EQ(server.requestsTo("/users.xml").back().refusal, "request token used for a resource");
}

// A held answer waits, unlogged, until the test lets its path go; one let go
// later is held in turn; the server's end gives up what still waits.
TEST(SocialServer, HeldAnswersWaitUntilLetGoAndTheServersEndGivesThemUp) {
    // std::launch::async forces a thread of its own. A deferred call would not send before get(),
    // and the server would have nothing to hold.
    auto get = [](int port, const char* path) {
        return std::async(std::launch::async, [port, path] {
            return send(port, std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        });
    };
    auto answered = [](std::future<int>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    SocialTestServer::Fault hold;
    hold.hold = true;
    {
        SocialTestServer server;
        for (const char* path : {"/a.html", "/b.html"}) {
            server.servePage(path, "<p/>");
            server.setFault(path, hold);
        }
        // This wait is meant to run out, so its limit is kept short.
        EXPECT_FALSE(server.waitHeld("/a.html", 1, 0.05)) << "nothing was asked";
        auto a = get(server.port(), "/a.html");
        auto b1 = get(server.port(), "/b.html");
        auto b2 = get(server.port(), "/b.html");
        ASSERT_TRUE(server.waitHeld("/a.html", 1));
        // The two requests may arrive in either order, so the wait is for their number.
        ASSERT_TRUE(server.waitHeld("/b.html", 2));
        EXPECT_EQ(server.heldCount("/a.html"), 1u);
        EXPECT_TRUE(server.requestsTo("/a.html").empty()) << "logged only as it is answered";
        EXPECT_FALSE(answered(a));

        server.releaseHeld("/a.html");
        EXPECT_EQ(a.get(), 200);
        EXPECT_EQ(server.requestsTo("/a.html").size(), 1u);
        EXPECT_EQ(server.heldCount("/a.html"), 0u);
        EXPECT_EQ(server.heldCount("/b.html"), 2u) << "another path's answers still wait";
        EXPECT_FALSE(answered(b1));

        // Releasing a path frees what waits at that moment; the fault itself stays set.
        auto again = get(server.port(), "/a.html");
        ASSERT_TRUE(server.waitHeld("/a.html", 1)) << "a request after the release waits in turn";
        server.releaseAll();
        EXPECT_EQ(again.get(), 200);
        EXPECT_EQ(b1.get(), 200);
        EXPECT_EQ(b2.get(), 200);
        EXPECT_EQ(server.heldCount("/b.html"), 0u);
    }
    // Never let go: the server's end gives it up, unanswered, and joins its thread at once.
    std::future<int> unanswered;
    {
        SocialTestServer server;
        server.servePage("/a.html", "<p/>");
        server.setFault("/a.html", hold);
        // The future is declared outside this block so the server goes first. A future from
        // std::async waits for its thread when destroyed, and that thread is waiting for the held
        // answer.
        unanswered = get(server.port(), "/a.html");
        ASSERT_TRUE(server.waitHeld("/a.html", 1));
    }
    // The connection closed without a byte of reply, which send() turns into 0.
    EXPECT_EQ(unanswered.get(), 0);
}

TEST(SocialServer, StateAndRepliesSurviveInItsDatabase) {
    SocialTestServer server;
    server.addUser({"7", "Mia & Co", 40});
    server.addScore({"7", "lb1", 1234, "1,234 m"});
    server.setAchievement({"7", "ach1", 50});
    // Same user and same achievement as the line above, so it replaces the 50 and one entry is
    // left.
    server.setAchievement({"7", "ach1", 100});
    ASSERT_EQ(server.users().size(), 1u);
    EXPECT_EQ(server.users()[0].name, "Mia & Co");
    ASSERT_EQ(server.scores().size(), 1u);
    EXPECT_EQ(server.scores()[0].score, 1234);
    ASSERT_EQ(server.achievements().size(), 1u);
    EXPECT_EQ(server.achievements()[0].percentComplete, 100);
    // The name is kept as plain text and escaped once, as the XML is written.
    EXPECT_EQ(SocialTestServer::userXml(server.users()[0]),
              "<user><id>7</id><name>Mia &amp; Co</name><gamer_score>40</gamer_score></user>");
    // The page header has to come first inside resources, ahead of the users, which is why the
    // text looked for runs on into it.
    std::string sections = SocialTestServer::resourceSections(
        {{"All", "all", {SocialTestServer::userXml(server.users()[0])}, SocialTestServer::paginationHeader(1, 2, 1, 2)}});
    EXPECT_NE(sections.find("<resource_section><name>All</name><identifier>all</identifier><resources>"
                            "<pagination_header><current_page>1</current_page>"),
              std::string::npos);
}
