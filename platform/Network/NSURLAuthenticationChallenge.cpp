/*
 * Reads the scheme and realm out of one WWW-Authenticate value and keeps them for the delegate.
 */
#include "Network/NSURLAuthenticationChallenge.h"

NS_IMPLEMENT_CLASS(NSURLAuthenticationChallenge, NSObject)

bool NSURLAuthenticationChallenge::initWithChallenge(const std::string& wwwAuthenticate, long previousFailureCount) {
    method_ = wwwAuthenticate.substr(0, wwwAuthenticate.find(' '));
    auto at = wwwAuthenticate.find("realm=\"");
    if (at != std::string::npos) {
        at += 7;
        // Without a closing quote the count runs past the end, and substr takes the rest.
        realm_ = wwwAuthenticate.substr(at, wwwAuthenticate.find('"', at) - at);
    }
    failures_ = previousFailureCount;
    return true;
}
