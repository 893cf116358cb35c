/*
 * Stores the head of a reply and answers questions about it by searching the header list, so a
 * length or type is parsed only when asked for.
 */
#include "Network/NSHTTPURLResponse.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

NS_IMPLEMENT_CLASS(NSHTTPURLResponse, NSObject)

bool NSHTTPURLResponse::initWithURL(const std::string& url, long statusCode,
                                    std::vector<std::pair<std::string, std::string>> headerFields) {
    url_ = url;
    status_ = statusCode;
    headers_ = std::move(headerFields);
    return true;
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const {
    // With several fields of the same name, the first one wins.
    for (auto& [name, value] : headers_)
        if (strcasecmp(name.c_str(), field.c_str()) == 0) return value;
    return "";
}

long long NSHTTPURLResponse::expectedContentLength() const {
    std::string v = valueForHTTPHeaderField("Content-Length");
    // A leading sign or text gives -1, "unknown", instead of a negative or zero length.
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0]))) return -1;
    return std::strtoll(v.c_str(), nullptr, 10);
}

std::string NSHTTPURLResponse::MIMEType() const {
    std::string v = valueForHTTPHeaderField("Content-Type");
    // "Text/HTML ; charset=utf-8" ends up as "text/html".
    v = v.substr(0, v.find(';'));
    while (!v.empty() && v.back() == ' ') v.pop_back();
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v;
}
