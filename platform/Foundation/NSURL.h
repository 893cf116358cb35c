#pragma once
// A URL (RFC 3986): parsed into scheme, authority, path, query and fragment,
// and resolved against a base URL as browsers do.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSURL : public NSObject {
    NS_CLASS(NSURL, NSObject)

    // Autoreleased; nullptr for text that is not a URL reference (empty, or
    // holding spaces, control characters or other bytes a URL cannot hold).
    static NSURL* URLWithString(const std::string& text);
    static NSURL* URLWithString(const std::string& text, const NSURL* base);
    static NSURL* fileURLWithPath(const std::string& path);
    bool initWithString(const std::string& text, const NSURL* base);

    // The resolved text.
    const std::string& absoluteString() const { return absolute_; }
    // A text that needed no resolution is kept once, as the absolute one.
    const std::string& relativeString() const { return relative_.empty() && !base_ ? absolute_ : relative_; }
    NSURL* baseURL() const { return base_; }
    const std::string& scheme() const { return scheme_; }
    // Without user information and port; "" when there is no authority.
    std::string host() const;
    int port() const;  // -1 when none is written
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }
    const std::string& fragment() const { return fragment_; }
    bool isFileURL() const { return scheme_ == "file"; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override { return absolute_; }
    NSObject* copyWithZone(void*) const override;

private:
    std::string relative_, absolute_;
    Ref<NSURL> base_;
    std::string scheme_, authority_, path_, query_, fragment_;
    bool hasAuthority_ = false, hasQuery_ = false, hasFragment_ = false;
};
