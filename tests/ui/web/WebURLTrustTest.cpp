// The address checks every web screen's bridge and link policy rest on.
#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "OFWebURLTrust.h"

using namespace OFWebURLTrust;

// Checks the three address rules on fixed inputs, with neither server nor engine: whether two URLs
// share an origin, whether a URL's host fits a configured host, and whether a file lies inside a
// folder. Most cases are near misses that a plain prefix or substring comparison would let
// through.
TEST(WebURLTrust, OriginsCompareHostCaseAndTheSchemesOwnPort) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"http://Game.Example/a", "http://game.example:80/b", true},
        {"https://game.example/", "https://game.example:443", true},
        {"https://game.example/", "http://game.example/", false},  // 443 against 80
        {"http://game.example:8080/", "http://game.example/", false},
        {"http://game.example.evil/", "http://game.example/", false},
        {"ftp://game.example/", "ftp://game.example/", false},  // not a web address at all
        {"file:///game.example/", "http://game.example/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameOrigin(NSURL::URLWithString(c.a), NSURL::URLWithString(c.b)), c.same) << c.a << " " << c.b;
    // A missing URL shares its origin with nothing.
    EXPECT_FALSE(sameOrigin(nullptr, NSURL::URLWithString("http://game.example/")));
}

TEST(WebURLTrust, HostSettingsAndFoldersAllowNoWayAround) {
    NSURL* url = NSURL::URLWithString("http://Affiliate.Example:8080/page");
    EXPECT_TRUE(matchesHostSetting(url, "affiliate.example"));
    // A setting without a port accepts the URL's 8080, while one that names a port must match it,
    // so :80 fails.
    EXPECT_TRUE(matchesHostSetting(url, "affiliate.example:8080"));
    EXPECT_FALSE(matchesHostSetting(url, "affiliate.example:80"));
    EXPECT_FALSE(matchesHostSetting(url, ""));
    // The host fits, but the scheme is not a web one.
    EXPECT_FALSE(matchesHostSetting(NSURL::URLWithString("javascript://affiliate.example/"), "affiliate.example"));

    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"/bundle/webui/index.html", true},
        {"/bundle/webui", false},  // the folder itself is no page in it
        {"/bundle/webuix/index.html", false},
        {"/bundle/webui/../secret", false},
        {"/bundle/webui/deeper/..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fileUnder(c.path, "/bundle/webui/"), c.inside) << c.path;
    // The folder may come without its closing slash.
    EXPECT_TRUE(fileUnder("/bundle/webui/a.html", "/bundle/webui"));
    // An empty folder holds nothing; it must not act as a prefix of every path.
    EXPECT_FALSE(fileUnder("/a.html", ""));
}
