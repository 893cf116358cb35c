/*
 * Builds, copies and edits the value object that describes an HTTP exchange; nothing is sent or
 * checked here. The factories run initWithURL on a fresh object, and both kinds of copy go through
 * copyFrom. Header fields are matched by sameField, which the lookup and both header setters
 * share, so setValue and addValue leave one entry per name whatever its case.
 */
#include "Network/NSURLRequest.h"

#include <strings.h>

#include "Foundation/NSData.h"

NS_IMPLEMENT_CLASS(NSURLRequest, NSObject)
NS_IMPLEMENT_CLASS(NSMutableURLRequest, NSURLRequest)

namespace {
bool sameField(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

NSURLRequest* NSURLRequest::requestWithURL(const std::string& url) {
    return NSMakeAutoreleased<NSURLRequest>([&](NSURLRequest* r) { return r->initWithURL(url); });
}

NSURLRequest* NSURLRequest::requestWithURL(const std::string& url, NSURLRequestCachePolicy policy, double timeout) {
    return NSMakeAutoreleased<NSURLRequest>([&](NSURLRequest* r) { return r->initWithURL(url, policy, timeout); });
}

// Stores the URL text unparsed and always returns true, so success says nothing about whether the
// URL can be loaded.
bool NSURLRequest::initWithURL(const std::string& url, NSURLRequestCachePolicy policy, double timeout) {
    url_ = url;
    cachePolicy_ = policy;
    timeout_ = timeout;
    return true;
}

std::string NSURLRequest::valueForHTTPHeaderField(const std::string& field) const {
    for (auto& [name, value] : headers_)
        if (sameField(name, field)) return value;
    return "";
}

void NSURLRequest::copyFrom(const NSURLRequest* o) {
    url_ = o->url_;
    cachePolicy_ = o->cachePolicy_;
    timeout_ = o->timeout_;
    method_ = o->method_;
    // Both requests now share one body object. That holds up because setHTTPBody swaps the
    // reference and leaves the object itself alone.
    body_ = o->body_;
    headers_ = o->headers_;
}

// The mutable class does not override this, so copying a mutable request yields a plain one
// without setters. The caller owns the result.
NSObject* NSURLRequest::copyWithZone(void*) const {
    auto* r = new NSURLRequest();
    r->copyFrom(this);
    return r;
}

NSObject* NSURLRequest::mutableCopyWithZone(void*) const {
    auto* r = new NSMutableURLRequest();
    r->copyFrom(this);
    return r;
}

NSMutableURLRequest* NSMutableURLRequest::requestWithURL(const std::string& url) {
    return NSMakeAutoreleased<NSMutableURLRequest>([&](NSMutableURLRequest* r) { return r->initWithURL(url); });
}

NSMutableURLRequest* NSMutableURLRequest::requestWithURL(const std::string& url, NSURLRequestCachePolicy policy,
                                                         double timeout) {
    return NSMakeAutoreleased<NSMutableURLRequest>(
        [&](NSMutableURLRequest* r) { return r->initWithURL(url, policy, timeout); });
}

void NSMutableURLRequest::setHTTPBody(NSData* body) {
    // copy() returns an owned reference, which adopt takes over without a second retain. Null
    // clears the body.
    body_ = body ? Ref<NSData>::adopt(static_cast<NSData*>(body->copy())) : nullptr;
}

void NSMutableURLRequest::setValue(const std::string& value, const std::string& field) {
    // Erasing before appending moves a replaced field to the end of the list, under the new
    // spelling of its name.
    std::erase_if(headers_, [&](auto& h) { return sameField(h.first, field); });
    if (!value.empty()) headers_.emplace_back(field, value);
}

void NSMutableURLRequest::addValue(const std::string& value, const std::string& field) {
    for (auto& h : headers_)
        if (sameField(h.first, field)) {
            // Joins with a bare comma: adding "b" to a field holding "a" gives "a,b". The spelling
            // of the name that came first stays.
            h.second += "," + value;
            return;
        }
    headers_.emplace_back(field, value);
}
