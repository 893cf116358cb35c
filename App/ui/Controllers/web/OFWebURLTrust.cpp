/*
 * Compares web addresses by scheme, host and port, and files by path prefix, for the web screens
 * that ask. The two host checks go through isWeb first, so a null or non-web address matches
 * nothing, and they fold case before comparing.
 */
#include "OFWebURLTrust.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSURL.h"
#include "WebKit/UIWebView.h"

namespace OFWebURLTrust {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isWeb(const NSURL* url) {
    if (!url) return false;
    const std::string scheme = lowercase(url->scheme());
    return scheme == "http" || scheme == "https";
}

int effectivePort(const NSURL* url) {
    if (url->port() >= 0) return url->port();
    const std::string scheme = lowercase(url->scheme());
    return scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
}

bool sameOrigin(const NSURL* url, const NSURL* other) {
    return isWeb(url) && isWeb(other) && lowercase(url->host()) == lowercase(other->host()) &&
           effectivePort(url) == effectivePort(other);
}

bool matchesHostSetting(const NSURL* url, const std::string& setting) {
    if (setting.empty() || !isWeb(url)) return false;
    const std::size_t colon = setting.rfind(':');
    if (colon == std::string::npos) return lowercase(url->host()) == lowercase(setting);
    return lowercase(url->host()) == lowercase(setting.substr(0, colon)) &&
           std::to_string(effectivePort(url)) == setting.substr(colon + 1);
}

bool fileUnder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    // The closing slash keeps "/app/res2/x" from passing as a file under "/app/res".
    const std::string root = folder.back() == '/' ? folder : folder + "/";
    return path.compare(0, root.size(), root) == 0 && path.find("/../") == std::string::npos &&
           !path.ends_with("/..");
}

std::string mainDocumentAsking(UIWebView* view, NSURLRequest* request) {
    if (!view) return "";
    const UIWebViewNavigation asked = view->navigationOf(request);
    return asked.mainFrame && !asked.redirect ? asked.documentURL : std::string();
}

}  // namespace OFWebURLTrust
