/*
 * Keeps the cookies in memory under one lock, in three indexes joined by a creation number: by
 * domain, by age and by site. setCookie writes all three and removeLocked takes an entry out of
 * all three, so a change to one must reach the others. Replacing, deleting, expiring and evicting
 * go through removeLocked, while deleteAllCookies clears the indexes together. A lookup by URL
 * also purges the expired cookies it comes across, and sorts its matches after the lock is
 * released.
 */
#include "Network/NSHTTPCookieStorage.h"

#include <algorithm>

#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSURL.h"

NS_IMPLEMENT_CLASS(NSHTTPCookieStorage, NSObject)

namespace {
double storageNow1970() { return NSDate::timeIntervalSinceReferenceDateNow() + NSTimeIntervalSince1970; }

// Cookies for "example.com" and ".example.com" share one key and so one list; isSameCookie still
// tells them apart by the full domain.
std::string domainKey(const NSHTTPCookie* cookie) {
    const std::string& d = cookie->domain();
    return d.empty() || d[0] != '.' ? d : d.substr(1);
}
}  // namespace

NSHTTPCookieStorage* NSHTTPCookieStorage::sharedHTTPCookieStorage() {
    // Never deleted, so code that runs during process exit can still use it.
    static NSHTTPCookieStorage* shared = new NSHTTPCookieStorage();
    return shared;
}

// The domain must be the key without its dot, and must not refer to a string inside byDomain_ or
// byAge_, whose entries are erased before the site is worked out from it. Emptied lists are erased
// too, so no domain stays behind without cookies.
void NSHTTPCookieStorage::removeLocked(const std::string& domain, uint64_t created) {
    auto it = byDomain_.find(domain);
    if (it != byDomain_.end()) {
        std::erase_if(it->second, [&](const Entry& e) { return e.created == created; });
        if (it->second.empty()) byDomain_.erase(it);
    }
    byAge_.erase(created);
    auto site = bySite_.find(NSHTTPCookie::siteOfDomain(domain));
    if (site != bySite_.end()) {
        site->second.erase(created);
        if (site->second.empty()) bySite_.erase(site);
    }
}

void NSHTTPCookieStorage::dropOneOfSiteLocked(const std::string& site) {
    auto it = bySite_.find(site);
    if (it == bySite_.end() || it->second.empty()) return;
    // An expired cookie of the site goes first, else its oldest.
    double now = storageNow1970();
    for (auto& [created, domain] : it->second) {
        for (const Entry& e : byDomain_[domain]) {
            if (e.created == created && e.cookie->isExpired(now)) {
                // Removal erases the element the loop stands on, so the walk must end here.
                std::string d = domain;
                uint64_t c = created;
                removeLocked(d, c);
                return;
            }
        }
    }
    auto oldest = it->second.begin();
    std::string d = oldest->second;
    uint64_t c = oldest->first;
    removeLocked(d, c);
}

void NSHTTPCookieStorage::setCookie(NSHTTPCookie* cookie) {
    if (!cookie) return;
    std::lock_guard<std::mutex> g(lock_);
    const std::string domain = domainKey(cookie);
    uint64_t created = 0;
    auto it = byDomain_.find(domain);
    if (it != byDomain_.end()) {
        for (const Entry& e : it->second)
            if (e.cookie->isSameCookie(cookie)) created = e.created;
    }
    // A replacement keeps the first setting's place.
    if (created) removeLocked(domain, created);
    // Checked after the old entry is gone: a server deletes a cookie by setting it again with a
    // past expiry.
    if (cookie->isExpired(storageNow1970())) return;
    // Numbers start at 1, so 0 can stand for "not stored yet".
    if (!created) created = ++nextCreated_;
    const std::string site = NSHTTPCookie::siteOfDomain(domain);
    byDomain_[domain].push_back(Entry{Ref<NSHTTPCookie>(cookie), created});
    byAge_[created] = domain;
    bySite_[site][created] = domain;
    while (bySite_[site].size() > kMaxCookiesPerSite) dropOneOfSiteLocked(site);
    // The overall bound goes by age alone. The domain is copied because removeLocked erases this
    // node before its last use of the string.
    while (byAge_.size() > kMaxCookies) {
        auto oldest = byAge_.begin();
        std::string d = oldest->second;
        uint64_t c = oldest->first;
        removeLocked(d, c);
    }
}

void NSHTTPCookieStorage::setCookies(NSArray* cookies, const NSURL*, const NSURL*) {
    if (!cookies) return;
    for (NSObject* o : *cookies) setCookie(NSCast<NSHTTPCookie>(o));
}

void NSHTTPCookieStorage::deleteCookie(NSHTTPCookie* cookie) {
    if (!cookie) return;
    std::lock_guard<std::mutex> g(lock_);
    const std::string domain = domainKey(cookie);
    auto it = byDomain_.find(domain);
    if (it == byDomain_.end()) return;
    // The numbers are gathered first, since removeLocked changes the list being walked.
    std::vector<uint64_t> gone;
    for (const Entry& e : it->second)
        if (e.cookie.get() == cookie || e.cookie->isSameCookie(cookie)) gone.push_back(e.created);
    for (uint64_t c : gone) removeLocked(domain, c);
}

void NSHTTPCookieStorage::deleteAllCookies() {
    std::lock_guard<std::mutex> g(lock_);
    byDomain_.clear();
    byAge_.clear();
    bySite_.clear();
}

NSArray* NSHTTPCookieStorage::cookiesForURL(const NSURL* url) {
    std::vector<Entry> found;
    if (url) {
        std::lock_guard<std::mutex> g(lock_);
        // An empty store (no cookie yet) needs no look at the address.
        if (!byDomain_.empty()) {
            double now = storageNow1970();
            std::vector<std::pair<std::string, uint64_t>> expired;
            // The host and each domain above it, the only keys a cookie for it can have.
            const std::string host = NSStr::lowercase(url->host());
            // For "a.example.com" the keys tried are "a.example.com", "example.com" and "com";
            // matchesURL then weighs host-only domains, the path and the secure flag.
            for (std::size_t at = 0; at != std::string::npos && at < host.size();) {
                auto it = byDomain_.find(host.substr(at));
                if (it != byDomain_.end()) {
                    for (const Entry& e : it->second) {
                        if (e.cookie->isExpired(now)) expired.emplace_back(it->first, e.created);
                        else if (e.cookie->matchesURL(url)) found.push_back(e);
                    }
                }
                at = host.find('.', at);
                if (at != std::string::npos) ++at;
            }
            // Left until the walk is over, as a removal could erase the list under the loop.
            for (auto& [domain, created] : expired) removeLocked(domain, created);
        }
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.cookie->path().size() != b.cookie->path().size()) return a.cookie->path().size() > b.cookie->path().size();
        return a.created < b.created;
    });
    if (found.empty()) {
        // Asked before every request: an address without cookies costs no array.
        static NSArray* const none = [] {
            NSArray* a = NSArray::array();
            // The extra reference keeps the shared array alive past the first caller's autorelease
            // pool.
            a->retain();
            return a;
        }();
        return none;
    }
    auto* result = NSMutableArray::arrayWithCapacity(static_cast<unsigned>(found.size()));
    for (auto& e : found) result->addObject(e.cookie);
    return result;
}

NSArray* NSHTTPCookieStorage::cookies() {
    std::lock_guard<std::mutex> g(lock_);
    auto* result = NSMutableArray::array();
    // The map is ordered by creation number, which gives oldest first without a sort.
    for (auto& [created, domain] : byAge_) {
        for (const Entry& e : byDomain_[domain])
            if (e.created == created) result->addObject(e.cookie);
    }
    return result;
}

std::size_t NSHTTPCookieStorage::count() {
    std::lock_guard<std::mutex> g(lock_);
    return byAge_.size();
}
