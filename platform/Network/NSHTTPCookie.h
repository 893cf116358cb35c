#pragma once
// One cookie (name, value, domain, path, expiry, flags) and the reading of
// "Set-Cookie" header values. A cookie whose "Domain" does not cover the
// host that sent it is refused, as is one with an empty name, and one whose
// "Domain" is a public suffix ("com", "co.uk", "github.io": checked against
// the public-suffix list with libpsl, as browsers and curl do) unless it
// names the sending host itself (then the cookie is the host's own).
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class NSURL;

class NSHTTPCookie : public NSObject {
    NS_CLASS(NSHTTPCookie, NSObject)

    bool initWithName(const std::string& name, const std::string& value, const std::string& domain,
                      const std::string& path);

    // The cookies the header fields set for the URL (autoreleased array of NSHTTPCookie).
    static NSArray* cookiesWithResponseHeaderFields(const std::vector<std::pair<std::string, std::string>>& fields,
                                                    const NSURL* url);
    // One "Set-Cookie" value for a host and request path; nullptr when refused.
    static NSHTTPCookie* cookieFromSetCookieValue(const std::string& value, const std::string& host,
                                                  const std::string& requestPath);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    // Lower case; a leading "." when the cookie also covers subdomains.
    const std::string& domain() const { return domain_; }
    const std::string& path() const { return path_; }
    // Seconds since 1970; 0 for a session cookie.
    double expiresDate() const { return expires_; }
    bool isSecure() const { return secure_; }
    bool isHTTPOnly() const { return httpOnly_; }
    bool isSessionOnly() const { return expires_ == 0; }
    // The cookie would be sent to this URL (domain, path, secure flag).
    bool matchesURL(const NSURL* url) const;
    bool isExpired(double now1970) const { return expires_ != 0 && expires_ <= now1970; }
    // Same name, domain and path: the one replaces the other in a jar.
    bool isSameCookie(const NSHTTPCookie* other) const {
        return other && name_ == other->name_ && domain_ == other->domain_ && path_ == other->path_;
    }
    // The registrable name (one label above the public suffix: "example.co.uk"
    // for "a.b.example.co.uk") of a host or cookie domain, a leading "." left
    // out; the name itself when it has none (an address, a suffix).
    static std::string siteOfDomain(const std::string& domain);
    std::string description() const override;

private:
    std::string name_, value_, domain_, path_;
    double expires_ = 0;
    bool secure_ = false, httpOnly_ = false;
};

