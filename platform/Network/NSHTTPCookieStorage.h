#pragma once
// The process's cookie jar: one entry per domain, path and name, expired
// cookies dropped. Indexed by domain, so that setting a cookie or finding
// those for a URL looks only at the host's own domains, and bounded: at most
// kMaxCookiesPerSite for one site (a registrable name and everything under
// it) and kMaxCookies in all; a new cookie beyond either bound drops an
// expired one of the site, else the oldest (by first setting, which a
// replacement keeps). Thread-safe.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Network/NSHTTPCookie.h"

class NSArray;
class NSURL;

class NSHTTPCookieStorage : public NSObject {
    NS_CLASS(NSHTTPCookieStorage, NSObject)

    // As browsers keep them.
    static constexpr std::size_t kMaxCookiesPerSite = 50;
    static constexpr std::size_t kMaxCookies = 3000;

    static NSHTTPCookieStorage* sharedHTTPCookieStorage();
    void setCookie(NSHTTPCookie* cookie);
    void setCookies(NSArray* cookies, const NSURL* url, const NSURL* mainDocumentURL);
    void deleteCookie(NSHTTPCookie* cookie);
    void deleteAllCookies();
    // Cookies for the URL, longest path first, then oldest first (autoreleased).
    NSArray* cookiesForURL(const NSURL* url);
    // Every cookie, oldest first (autoreleased).
    NSArray* cookies();
    std::size_t count();

private:
    struct Entry {
        Ref<NSHTTPCookie> cookie;
        uint64_t created = 0;
    };
    // With the lock held.
    void removeLocked(const std::string& domain, uint64_t created);
    void dropOneOfSiteLocked(const std::string& site);

    std::mutex lock_;
    uint64_t nextCreated_ = 0;
    // Domain without its leading "." -> the cookies set for it.
    std::unordered_map<std::string, std::vector<Entry>> byDomain_;
    // Creation -> domain, for all and per site.
    std::map<uint64_t, std::string> byAge_;
    std::unordered_map<std::string, std::map<uint64_t, std::string>> bySite_;
};
