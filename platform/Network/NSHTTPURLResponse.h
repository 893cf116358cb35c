#pragma once
// The head of an HTTP response: the final URL (after redirects), the status,
// the header fields and the announced body length (-1 when unknown).
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"

class NSHTTPURLResponse : public NSObject {
    NS_CLASS(NSHTTPURLResponse, NSObject)

    bool initWithURL(const std::string& url, long statusCode,
                     std::vector<std::pair<std::string, std::string>> headerFields);

    const std::string& URL() const { return url_; }
    long statusCode() const { return status_; }
    const std::vector<std::pair<std::string, std::string>>& allHeaderFields() const { return headers_; }
    // "" when absent; names compare without case.
    std::string valueForHTTPHeaderField(const std::string& field) const;
    long long expectedContentLength() const;
    // The content type without parameters, lower case ("" when absent).
    std::string MIMEType() const;

private:
    std::string url_;
    long status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};
