/*
 * Decides whether a page's navigation is a Connect answer and reads the token and session that
 * follow. Documents are matched by origin against the configured login URL. authToken makes no
 * such check itself, so classify has to return Success for the address first.
 */
#include "OFFBConnectAnswer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSURL.h"
#include "OFFBSession.h"

namespace {
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Scheme, host and port, with the scheme's default port filled in.
std::string originOf(const std::string& address) {
    NSURL* url = NSURL::URLWithString(address);
    if (!url) return "";
    std::string scheme = lower(url->scheme());
    std::string host = lower(url->host());
    if (host.empty() || (scheme != "http" && scheme != "https")) return "";
    long port = url->port();
    // With the default filled in, an https address without a port equals the same one with :443.
    if (port <= 0) port = scheme == "https" ? 443 : 80;
    return scheme + "://" + host + ":" + std::to_string(port);
}

bool hasScheme(const std::string& url, const std::string& scheme) {
    return url.size() > scheme.size() && lower(url.substr(0, scheme.size() + 1)) == scheme + ":";
}
}  // namespace

bool OFFBConnectAnswer::isTrustedDocument(const std::string& documentURL) {
    std::string origin = originOf(documentURL);
    // Two unusable addresses would both give an empty origin and compare equal, hence the first
    // test.
    return !origin.empty() && origin == originOf(OFFBSession::loginURL());
}

OFFBConnectAnswer::Kind OFFBConnectAnswer::classify(const std::string& url, const std::string& documentURL,
                                                    bool fromMainDocument) {
    if (!hasScheme(url, "fbconnect")) return Kind::NotAnAnswer;
    if (!fromMainDocument || !isTrustedDocument(documentURL)) return Kind::Refused;
    // Text starting with "cancel" right after the colon is a cancel; the rest is Success even
    // without a token, which authToken then reports.
    std::string rest = url.substr(std::string("fbconnect:").size());
    return rest.rfind("cancel", 0) == 0 ? Kind::Cancel : Kind::Success;
}

bool OFFBConnectAnswer::authToken(const std::string& successURL, std::string* token) {
    size_t q = successURL.find('?');
    if (q == std::string::npos) return false;
    // Cuts off the fragment. Without a # the count wraps to a huge number, which substr limits to
    // the end of the text.
    std::string query = successURL.substr(q + 1, successURL.find('#', q) - q - 1);
    static const std::string marker = "auth_token=";
    size_t at = query.find(marker);
    if (at == std::string::npos) return false;
    at += marker.size();
    size_t end = query.find('&', at);
    std::string found = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (found.empty()) return false;
    if (token) *token = found;
    return true;
}

bool OFFBConnectAnswer::sessionFromReply(NSObject* reply, Session* out) {
    auto* d = NSCast<NSDictionary>(reply);
    if (!d || !out) return false;
    std::string uidText = d->stringForKey("uid");
    // strtoull reports overflow through errno alone and does not reset it.
    errno = 0;
    char* end = nullptr;
    unsigned long long uid = std::strtoull(uidText.c_str(), &end, 10);
    // strtoull would accept a minus sign and wrap the number round, so it is refused by hand, as
    // are trailing characters and zero.
    if (uidText.empty() || uidText[0] == '-' || *end || errno || !uid) return false;
    std::string key = d->stringForKey("session_key");
    if (key.empty()) return false;
    out->uid = uid;
    out->key = key;
    out->secret = d->stringForKey("secret");
    // Read as a double: a float cannot hold today's times to the second.
    double expires = std::strtod(d->stringForKey("expires").c_str(), nullptr);
    // A missing, unreadable or zero time means no expiry.
    out->expires = std::isfinite(expires) && expires != 0 ? NSDate::dateWithTimeIntervalSince1970(expires) : nullptr;
    return true;
}
