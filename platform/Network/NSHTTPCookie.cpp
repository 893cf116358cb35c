/*
 * Turns Set-Cookie header values into cookie objects and decides which addresses a cookie goes to.
 * A response's fields are filtered by name; each matching value is cut at its semicolons, its
 * attributes are checked against the sending host, and the cookie is built through initWithName
 * before its expiry and flags are filled in. The parser's check of a Domain attribute and
 * matchesURL both rest on domainMatch, so the rule that admits such a cookie also governs where it
 * is sent. The public-suffix list is loaded on first use and shared by the parser and
 * siteOfDomain.
 */
#include "Network/NSHTTPCookie.h"

#include <libpsl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Foundation/NSArray.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(NSHTTPCookie, NSObject)

namespace {
std::string trim(const std::string& s) { return NSStr::trimCharacters(s, " \t"); }

bool isIPv4(const std::string& host) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        size_t dot = host.find('.', start);
        std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// The host lies inside the cookie domain (RFC 6265 section 5.1.3).
bool domainMatch(const std::string& host, const std::string& domain) {
    std::string d = domain.empty() || domain[0] != '.' ? domain : domain.substr(1);
    if (host == d) return true;
    if (isIPv4(host) || d.empty() || host.size() <= d.size()) return false;
    // The character before the suffix must be a dot: with d = "example.com", "a.example.com"
    // matches and "badexample.com" does not.
    return host.compare(host.size() - d.size(), d.size(), d) == 0 && host[host.size() - d.size() - 1] == '.';
}

// "Sun, 06 Nov 1994 08:49:37 GMT" and the dashed form; 0 when unreadable.
double parseCookieDate(const std::string& text) {
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string t = text;
    // Dashes become blanks and the weekday is cut off, so "Sunday, 06-Nov-94 08:49:37 GMT" fits
    // the same pattern as the form with a four-digit year.
    std::replace(t.begin(), t.end(), '-', ' ');
    size_t comma = t.find(',');
    if (comma != std::string::npos) t = t.substr(comma + 1);
    int day = 0, year = 0, hh = 0, mm = 0, ss = 0;
    char mon[4] = {0};
    if (std::sscanf(t.c_str(), " %d %3s %d %d:%d:%d", &day, mon, &year, &hh, &mm, &ss) != 6) return 0;
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (strncasecmp(mon, months[i], 3) == 0) month = i;
    if (month < 0 || day < 1 || day > 31 || hh > 23 || mm > 59 || ss > 60) return 0;
    // Two-digit years turn at 70: 94 becomes 1994 and 37 becomes 2037.
    if (year < 100) year += year < 70 ? 2000 : 1900;
    // A year before 1970 gives 1, a moment long past, since 0 would make it a session cookie.
    if (year < 1970 || year > 9999) return year < 1970 ? 1 : 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    // timegm reads the fields as UTC; mktime would shift the expiry by the local time zone.
    return static_cast<double>(timegm(&tm));
}

double cookieNow1970() { return NSDate::timeIntervalSinceReferenceDateNow() + NSTimeIntervalSince1970; }

// The system's list (package publicsuffix) when installed, else the one
// built into libpsl; kept for the life of the process.
const psl_ctx_t* publicSuffixes() {
    // Keeping one list for the whole run also means that siteOfDomain gives the same answer for a
    // domain each time, which the cookie storage needs to find its entries again.
    static const psl_ctx_t* list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}
}  // namespace

std::string NSHTTPCookie::siteOfDomain(const std::string& domain) {
    std::string d = NSStr::lowercase(domain.empty() || domain[0] != '.' ? domain : domain.substr(1));
    if (d.empty() || isIPv4(d) || !publicSuffixes()) return d;
    const char* site = psl_registrable_domain(publicSuffixes(), d.c_str());
    // Null means the name has no registrable part, as for "co.uk" itself; the name then stands as
    // its own site.
    return site ? std::string(site) : d;
}

bool NSHTTPCookie::initWithName(const std::string& name, const std::string& value, const std::string& domain,
                                const std::string& path) {
    if (name.empty() || domain.empty()) return false;
    name_ = name;
    value_ = value;
    // Lower case here lets matchesURL and isSameCookie compare the strings byte by byte.
    domain_ = NSStr::lowercase(domain);
    path_ = path.empty() ? "/" : path;
    return true;
}

NSHTTPCookie* NSHTTPCookie::cookieFromSetCookieValue(const std::string& value, const std::string& host,
                                                     const std::string& requestPath) {
    if (value.size() > 8192 || host.empty()) return nullptr;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= value.size()) {
        size_t semi = value.find(';', start);
        parts.push_back(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c".
    size_t eq = parts[0].find('=');
    if (eq == std::string::npos) return nullptr;
    std::string name = trim(parts[0].substr(0, eq));
    std::string val = trim(parts[0].substr(eq + 1));
    if (name.empty()) return nullptr;
    std::string h = NSStr::lowercase(host);
    std::string domain = h, path;
    double expires = 0;
    bool haveMaxAge = false, secure = false, httpOnly = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        size_t e = parts[i].find('=');
        std::string key = NSStr::lowercase(trim(parts[i].substr(0, e)));
        std::string arg = e == std::string::npos ? "" : trim(parts[i].substr(e + 1));
        if (key == "domain" && !arg.empty()) {
            std::string d = NSStr::lowercase(arg);
            if (d[0] != '.') d = "." + d;
            if (!domainMatch(h, d)) return nullptr;  // a cookie for somebody else's domain
            // Nor one for a whole top-level domain ("Domain=com").
            if (d.find('.', 1) == std::string::npos && d.substr(1) != h) return nullptr;
            // Nor one for any other public suffix ("co.uk", "github.io"): it would
            // go to every site under it.
            if (d.substr(1) != h && !isIPv4(h) &&
                (!publicSuffixes() || !psl_is_cookie_domain_acceptable(publicSuffixes(), h.c_str(), d.c_str() + 1)))
                return nullptr;
            domain = d.substr(1) == h ? h : d;
        } else if (key == "path" && !arg.empty() && arg[0] == '/') {
            path = arg;
        } else if (key == "max-age") {
            char* end = nullptr;
            long long secs = std::strtoll(arg.c_str(), &end, 10);
            // A Max-Age that is not wholly a number is ignored, which leaves any Expires in force;
            // a valid one wins over Expires whichever comes first. Zero or less becomes 1, already
            // expired, and larger values are capped at 400 days.
            if (!arg.empty() && end && *end == 0) {
                haveMaxAge = true;
                expires = secs <= 0 ? 1 : cookieNow1970() + static_cast<double>(std::min(secs, 400LL * 86400));
            }
        } else if (key == "expires" && !haveMaxAge) {
            expires = parseCookieDate(arg);
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            httpOnly = true;
        }
    }
    if (path.empty()) {
        // The default path: the request path up to its last "/".
        size_t slash = requestPath.rfind('/');
        // For "/shop/cart" the default is "/shop"; "/cart", whose only slash is the first
        // character, gives "/".
        path = requestPath.empty() || requestPath[0] != '/' || slash == 0 || slash == std::string::npos
                   ? "/" : requestPath.substr(0, slash);
    }
    auto* cookie = NSMakeAutoreleased<NSHTTPCookie>([&](NSHTTPCookie* c) { return c->initWithName(name, val, domain, path); });
    if (!cookie) return nullptr;
    cookie->expires_ = expires;
    cookie->secure_ = secure;
    cookie->httpOnly_ = httpOnly;
    return cookie;
}

NSArray* NSHTTPCookie::cookiesWithResponseHeaderFields(
    const std::vector<std::pair<std::string, std::string>>& fields, const NSURL* url) {
    auto* result = NSMutableArray::array();
    if (!url) return result;
    std::string path = url->path().empty() ? "/" : url->path();
    for (auto& [name, value] : fields) {
        if (strcasecmp(name.c_str(), "Set-Cookie") != 0) continue;
        // A refused value comes back null and is skipped; the other cookies of the response are
        // still taken.
        if (auto* c = cookieFromSetCookieValue(value, url->host(), path)) result->addObject(c);
    }
    return result;
}

bool NSHTTPCookie::matchesURL(const NSURL* url) const {
    if (!url) return false;
    std::string host = NSStr::lowercase(url->host());
    // Without a leading dot the cookie belongs to one host, so "a.example.com" does not get a
    // cookie of "example.com".
    bool hostOnly = domain_.empty() || domain_[0] != '.';
    if (hostOnly ? host != domain_ : !domainMatch(host, domain_)) return false;
    if (secure_ && NSStr::lowercase(url->scheme()) != "https") return false;
    std::string p = url->path().empty() ? "/" : url->path();
    if (p.compare(0, path_.size(), path_) != 0) return false;
    // A prefix counts only at a path boundary: "/shop" covers "/shop" and "/shop/cart" but not
    // "/shopping", where the next character is "p".
    return p.size() == path_.size() || path_.back() == '/' || p[path_.size()] == '/';
}

std::string NSHTTPCookie::description() const {
    return "<NSHTTPCookie " + name_ + "=" + value_ + "; domain=" + domain_ + "; path=" + path_ + ">";
}
