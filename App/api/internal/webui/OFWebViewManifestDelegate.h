#pragma once
// A screen waiting for a web-UI page: told on the main thread, never waited
// for, once the page and everything it needs is on disk (or the update run
// has given up on it).
#include <string>

class OFWebViewManifestDelegate {
public:
    virtual ~OFWebViewManifestDelegate() = default;
    virtual void webViewCacheItemReady(const std::string& path) = 0;
};
