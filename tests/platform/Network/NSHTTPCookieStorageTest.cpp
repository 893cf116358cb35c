// The cookie jar: public suffixes refused, lookups by the host's own
// domains, and the bounds per site and in all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"

namespace {
// Parses a header value as if the host had sent it for the path "/". The result is null when the
// cookie is refused, so tests that hand it straight to the jar use values that are accepted.
NSHTTPCookie* cookie(const std::string& value, const std::string& host) {
    return NSHTTPCookie::cookieFromSetCookieValue(value, host, "/");
}

// Joins the names in the array's order, so one string comparison checks both which cookies are
// there and how they are sorted.
std::string names(NSArray* cookies) {
    std::string out;
    for (NSObject* o : *cookies) out += (out.empty() ? "" : " ") + NSCast<NSHTTPCookie>(o)->name();
    return out;
}

std::string namesFor(NSHTTPCookieStorage* jar, const std::string& url) {
    return names(jar->cookiesForURL(NSURL::URLWithString(url)));
}
}  // namespace

TEST(NSHTTPCookie, DomainsThatArePublicSuffixesAreRefused) {
    struct Case {
        const char* host;
        const char* attribute;
        const char* domain;  // nullptr: refused
    };
    // A leading dot in the expected domain marks a cookie shared with subdomains. When the
    // attribute equals the host, the cookie stays with that host and has no dot, which is also why
    // a host that is itself a public suffix may still set one.
    const Case cases[] = {
        {"shop.example.co.uk", "co.uk", nullptr},
        {"shop.example.co.uk", ".CO.UK", nullptr},
        {"shop.example.co.uk", "uk", nullptr},
        {"shop.example.co.uk", "example.co.uk", ".example.co.uk"},
        {"shop.example.co.uk", "shop.example.co.uk", "shop.example.co.uk"},
        {"me.github.io", "github.io", nullptr},
        {"me.github.io", "me.github.io", "me.github.io"},
        {"www.example.com", "com", nullptr},
        {"www.example.com", "example.com", ".example.com"},
        {"a.b.city.kawasaki.jp", "city.kawasaki.jp", ".city.kawasaki.jp"},
        {"a.b.kawasaki.jp", "b.kawasaki.jp", nullptr},  // "*.kawasaki.jp" is a suffix
        {"co.uk", "co.uk", "co.uk"},                    // the host's own name: its own cookie
        {"github.io", "github.io", "github.io"},
        {"localhost", "localhost", "localhost"},
        {"10.0.0.1", "10.0.0.1", "10.0.0.1"},
    };
    for (const Case& k : cases) {
        NSAutoreleasePool pool;
        NSHTTPCookie* c = cookie(std::string("n=v; Domain=") + k.attribute, k.host);
        if (!k.domain) {
            EXPECT_EQ(c, nullptr) << k.host << " " << k.attribute;
        } else {
            ASSERT_NE(c, nullptr) << k.host << " " << k.attribute;
            EXPECT_EQ(c->domain(), k.domain) << k.host;
        }
    }
    // The site is the public suffix and one label more: for a.b.example.co.uk the suffix is co.uk,
    // which gives example.co.uk. A leading dot is ignored, and a bare suffix or an address is its
    // own site.
    EXPECT_EQ(NSHTTPCookie::siteOfDomain(".a.b.example.co.uk"), "example.co.uk");
    EXPECT_EQ(NSHTTPCookie::siteOfDomain("me.github.io"), "me.github.io");
    EXPECT_EQ(NSHTTPCookie::siteOfDomain("co.uk"), "co.uk");
    EXPECT_EQ(NSHTTPCookie::siteOfDomain("127.0.0.1"), "127.0.0.1");
}

TEST(NSHTTPCookieStorage, FindsTheHostsOwnDomainsAndKeepsItsPlaceOnReplacement) {
    NSAutoreleasePool pool;
    auto jar = Ref<NSHTTPCookieStorage>::adopt(new NSHTTPCookieStorage());
    jar->setCookie(cookie("wide=1; Domain=example.com", "www.example.com"));
    jar->setCookie(cookie("own=1", "a.b.example.com"));
    jar->setCookie(cookie("deep=1; Path=/x/y", "a.b.example.com"));
    jar->setCookie(cookie("other=1", "example.org"));
    // Ends in the same letters as example.com but not at a dot, so it must not be found for that
    // domain.
    jar->setCookie(cookie("lookalike=1", "notexample.com"));
    // The longest path comes first, then cookies with equal paths in the order they were stored,
    // which puts wide before own.
    EXPECT_EQ(namesFor(jar, "http://a.b.example.com/x/y/z"), "deep wide own");
    // The own cookie was set without a Domain, so it belongs to a.b.example.com alone and its
    // parent domain does not get it.
    EXPECT_EQ(namesFor(jar, "http://b.example.com/"), "wide");
    EXPECT_EQ(namesFor(jar, "http://example.com/"), "wide");
    EXPECT_EQ(namesFor(jar, "http://example.org/"), "other");
    EXPECT_EQ(namesFor(jar, "http://com/"), "");
    // A new value replaces the old one and keeps its place in the order.
    jar->setCookie(cookie("wide=2; Domain=example.com", "www.example.com"));
    NSArray* found = jar->cookiesForURL(NSURL::URLWithString("http://a.b.example.com/"));
    // The request is for "/", so deep with its path /x/y does not match. Had the replacement been
    // added at the end, wide would follow own.
    EXPECT_EQ(names(found), "wide own");
    EXPECT_EQ(NSCast<NSHTTPCookie>(found->objectAtIndex(0))->value(), "2");
    EXPECT_EQ(jar->count(), 5u);
    // An expired one deletes.
    jar->setCookie(cookie("own=1; Max-Age=0", "a.b.example.com"));
    EXPECT_EQ(namesFor(jar, "http://a.b.example.com/"), "wide");
    EXPECT_EQ(jar->count(), 4u);
    // The value differs from the stored one: a cookie is identified without its value.
    jar->deleteCookie(cookie("other=x", "example.org"));
    EXPECT_EQ(names(jar->cookies()), "wide deep lookalike");
}

TEST(NSHTTPCookieStorage, BoundedPerSiteAndInAllDroppingTheOldest) {
    NSAutoreleasePool pool;
    auto jar = Ref<NSHTTPCookieStorage>::adopt(new NSHTTPCookieStorage());
    const std::size_t perSite = NSHTTPCookieStorage::kMaxCookiesPerSite;
    // Subdomains count for their site: 30 on one, 30 on another, 10 for the site itself.
    for (int i = 0; i < 30; ++i) jar->setCookie(cookie("a" + std::to_string(i) + "=1", "a.example.co.uk"));
    // Older than the cookies of the b host, and it has to survive, because the limit for one site
    // must not push out another site's cookies.
    jar->setCookie(cookie("elsewhere=1", "example.org"));
    for (int i = 0; i < 30; ++i) jar->setCookie(cookie("b" + std::to_string(i) + "=1", "b.example.co.uk"));
    for (int i = 0; i < 10; ++i)
        jar->setCookie(cookie("s" + std::to_string(i) + "=1; Domain=example.co.uk", "b.example.co.uk"));
    ASSERT_EQ(perSite, 50u);
    // The site was given 30 + 30 + 10 = 70 cookies and keeps 50; the one from elsewhere makes 51.
    EXPECT_EQ(jar->count(), perSite + 1);
    NSArray* a = jar->cookiesForURL(NSURL::URLWithString("http://a.example.co.uk/"));
    NSArray* b = jar->cookiesForURL(NSURL::URLWithString("http://b.example.co.uk/"));
    // The 20 dropped are the oldest, all from the a host. Its last 10 and the 10 shared by the
    // whole site make 20.
    EXPECT_EQ(a->count(), 20u);  // a0 to a19, the oldest, went
    // 30 of its own and the 10 shared ones; none of these was old enough to go.
    EXPECT_EQ(b->count(), 40u);
    EXPECT_EQ(NSCast<NSHTTPCookie>(a->objectAtIndex(0))->name(), "a20");
    EXPECT_EQ(namesFor(jar, "http://example.org/"), "elsewhere");

    // In all: the oldest of any site go.
    jar->deleteAllCookies();
    const std::size_t total = NSHTTPCookieStorage::kMaxCookies;
    // Two sites more than fit. With the total a multiple of the site limit, the surplus is exactly
    // the cookies of site0 and site1, so both end up empty while site2 stays full.
    const std::size_t sites = total / perSite + 2;
    for (std::size_t s = 0; s < sites; ++s) {
        // Frees the temporary cookies after each site, so they do not pile up in the outer pool.
        NSAutoreleasePool inner;
        for (std::size_t i = 0; i < perSite; ++i)
            jar->setCookie(cookie("c" + std::to_string(i) + "=1", "site" + std::to_string(s) + ".example"));
    }
    EXPECT_EQ(jar->count(), total);
    EXPECT_EQ(namesFor(jar, "http://site0.example/"), "");
    EXPECT_EQ(namesFor(jar, "http://site1.example/"), "");
    EXPECT_EQ(jar->cookiesForURL(NSURL::URLWithString("http://site2.example/"))->count(), perSite);
    EXPECT_EQ(jar->cookiesForURL(NSURL::URLWithString("http://site" + std::to_string(sites - 1) + ".example/"))->count(),
              perSite);
}
