/*
 * Holds the settings of a request as plain members, with a read-only class and a subclass that
 * adds the setters. The fields are protected so that the subclass can write them directly, while
 * holders of the base type only read. Copying in either direction duplicates the settings, so a
 * copy keeps its values when a mutable original is edited later.
 */
#pragma once
// A request for one HTTP exchange: URL, method, header fields, body, cache
// policy and time-out (seconds without progress before it fails).
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSData;

// The numbers are written out because they do not follow the order of the list: 4 stands before 2
// and 3. Here the policy is only stored and copied.
enum NSURLRequestCachePolicy {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
    NSURLRequestReloadIgnoringLocalAndRemoteCacheData = 4,
    NSURLRequestReturnCacheDataElseLoad = 2,
    NSURLRequestReturnCacheDataDontLoad = 3,
};

constexpr double NSURLRequestDefaultTimeout = 60.0;

class NSURLRequest : public NSObject {
    NS_CLASS(NSURLRequest, NSObject)

    // Autoreleased.
    static NSURLRequest* requestWithURL(const std::string& url);
    static NSURLRequest* requestWithURL(const std::string& url, NSURLRequestCachePolicy policy, double timeout);
    bool initWithURL(const std::string& url, NSURLRequestCachePolicy policy = NSURLRequestUseProtocolCachePolicy,
                     double timeout = NSURLRequestDefaultTimeout);

    // A reference into the request: it is valid only while the request lives, and shows a later
    // setURL on a mutable one. Copy the string to keep it.
    const std::string& URL() const { return url_; }
    NSURLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    double timeoutInterval() const { return timeout_; }
    const std::string& HTTPMethod() const { return method_; }
    // Borrowed from the request's own reference; null when no body was set.
    NSData* HTTPBody() const { return body_; }
    // "" when the field is not set; names compare without case.
    std::string valueForHTTPHeaderField(const std::string& field) const;
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return headers_; }

    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

protected:
    // Overwrites every field of this request with those of the other, so a new field must be added
    // there too or copies will lose it.
    void copyFrom(const NSURLRequest* other);

    std::string url_;
    NSURLRequestCachePolicy cachePolicy_ = NSURLRequestUseProtocolCachePolicy;
    double timeout_ = NSURLRequestDefaultTimeout;
    std::string method_ = "GET";
    Ref<NSData> body_;
    // A vector rather than a map, so fields keep the order in which they were added; lookups scan
    // it from the front.
    std::vector<std::pair<std::string, std::string>> headers_;
};

class NSMutableURLRequest : public NSURLRequest {
    NS_CLASS(NSMutableURLRequest, NSURLRequest)

    static NSMutableURLRequest* requestWithURL(const std::string& url);
    // The factories are declared again, hiding those of the base, so that the object made is a
    // mutable one.
    static NSMutableURLRequest* requestWithURL(const std::string& url, NSURLRequestCachePolicy policy,
                                               double timeout);

    void setURL(const std::string& url) { url_ = url; }
    void setCachePolicy(NSURLRequestCachePolicy p) { cachePolicy_ = p; }
    void setTimeoutInterval(double t) { timeout_ = t; }
    void setHTTPMethod(const std::string& m) { method_ = m; }
    void setHTTPBody(NSData* body);
    // Replaces a field of the same name (without case); "" removes it.
    void setValue(const std::string& value, const std::string& field);
    void addValue(const std::string& value, const std::string& field);
};
