// Keeping every connection on this machine: which hosts count as loopback,
// and a load to any other host failing at once while loopback still works.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "HTTPTestServer.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "Network/NetworkPolicy.h"

namespace {
// Sets the policy variable for one test and puts the previous value back.
class PolicyVariable {
public:
    // Null means the variable is to be unset for the object's lifetime, which is different from
    // setting it to an empty string.
    explicit PolicyVariable(const char* value) {
        // The old value is copied before the change, since the pointer from getenv may not survive
        // a setenv. had_ tells a variable that was empty from one that was not set.
        if (const char* old = std::getenv(NetworkPolicy::kVariable)) previous_ = old, had_ = true;
        if (value) setenv(NetworkPolicy::kVariable, value, 1);
        else unsetenv(NetworkPolicy::kVariable);
    }
    ~PolicyVariable() {
        if (had_) setenv(NetworkPolicy::kVariable, previous_.c_str(), 1);
        else unsetenv(NetworkPolicy::kVariable);
    }

private:
    std::string previous_;
    bool had_ = false;
};
}  // namespace

TEST(NetworkPolicy, OnlyLoopbackAddressesAndNamesPassWhenTheMachineIsKeptToItself) {
    PolicyVariable loopback("loopback");
    ASSERT_TRUE(NetworkPolicy::loopbackOnly());
    struct Case {
        const char* url;
        bool allowed;
    };
    for (Case c : {Case{"http://127.0.0.1:8080/x", true}, Case{"https://localhost/", true},
                   Case{"http://LOCALHOST:1/", true}, Case{"http://127.45.6.7/", true}, Case{"http://[::1]:99/a", true},
                   Case{"https://api.vuzovedev.com/", false}, Case{"https://news.quillforge.example/feeds/rss.xml", false},
                   Case{"http://10.0.0.1/", false}, Case{"http://128.0.0.1/", false},
                   Case{"http://127.0.0.1.nip.io/", false}, Case{"http://localhost.example/", false},
                   Case{"http://127.0.0.1@outside.example/", false}, Case{"http://[::2]/", false},
                   Case{"not a url", false}, Case{"", false}})
        EXPECT_EQ(NetworkPolicy::allowsURL(c.url), c.allowed) << c.url;
    // An IPv6 host is accepted with or without its brackets.
    for (const char* host : {"127.0.0.1", "::1", "[::1]", "localhost"}) EXPECT_TRUE(NetworkPolicy::allowsHost(host)) << host;
    for (const char* host : {"presence.vuzovedev.com", "0.0.0.0", "::", ""}) EXPECT_FALSE(NetworkPolicy::allowsHost(host)) << host;

    // Without the variable (or with another value) nothing is refused.
    for (const char* value : {static_cast<const char*>(nullptr), "", "any"}) {
        // Sits inside the outer setting and puts "loopback" back at the end of each pass. The
        // policy must follow the variable as it changes, so a value read once and kept would fail
        // here.
        PolicyVariable open(value);
        EXPECT_FALSE(NetworkPolicy::loopbackOnly());
        EXPECT_TRUE(NetworkPolicy::allowsURL("https://api.vuzovedev.com/"));
        EXPECT_TRUE(NetworkPolicy::allowsHost("presence.vuzovedev.com"));
    }
}

TEST(NetworkPolicy, ALoadOffTheMachineFailsAtOnceAndLoopbackStillAnswers) {
    // Must be in place before the loads, and lasts for both of them.
    PolicyVariable loopback("loopback");
    HTTPTestServer server;
    server.handle("/hello", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) { c.respond(200, "hi"); });

    NSHTTPURLResponse* response = nullptr;
    NSError* error = nullptr;
    NSData* data = NSURLConnection::sendSynchronousRequest(
        NSURLRequest::requestWithURL(server.url("/hello")), &response, &error);
    ASSERT_NE(data, nullptr) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(std::string(data->view()), "hi");

    // A name outside is not looked up: the load ends at once, as for a name
    // that does not exist.
    error = nullptr;
    // The request allows itself 30 s, so an end within one second tells a refusal by the policy
    // from a timeout.
    const auto start = std::chrono::steady_clock::now();
    data = NSURLConnection::sendSynchronousRequest(
        NSURLRequest::requestWithURL("https://api.vuzovedev.com/xp/devices", NSURLRequestUseProtocolCachePolicy, 30),
        &response, &error);
    EXPECT_EQ(data, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), NSURLErrorCannotFindHost);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
}
