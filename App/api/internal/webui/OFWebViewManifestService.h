#pragma once
// The process-wide front of the web-UI asset cache: one cache loader at a
// time, made at start-up (initializeService), updated once reachability is
// set up (updateToManifest) and released at shutdown (shutdownService).
// Screens ask it whether a page is current and wait for it through it.
#include <string>
#include <vector>

#include "OFService.h"

class OFWebViewCacheLoader;
class OFWebViewManifestDelegate;

class OFWebViewManifestService : public OFService {
    NS_CLASS(OFWebViewManifestService, OFService)

public:
    bool init() override;
    ~OFWebViewManifestService() override;
    void populateKnownResourceMap(OFResourceMap& map) override;

    static void initializeService();
    static void shutdownService();
    static OFWebViewManifestService* sharedInstance();

    static void _start();
    static std::string rootPath();
    // Used by the next _start; "" means "gamefeed".
    static void setManifestApplication(const std::string& application);
    static void updateToManifest();
    static void startOver();
    static void resetCache();
    static bool trackPath(const std::string& path, OFWebViewManifestDelegate* observer);
    static bool isPathValid(const std::string& path);
    static bool isPathLoaded(const std::string& path);
    static void prioritizePath(const std::string& path);
    static void enableLoad();
    static void disableLoad();
    // The cached files whose content no longer has the SHA-1 the local
    // manifest records for them (a missing file counts as empty).
    static std::vector<std::string> sha1Errors();

    // The current loader (nullptr outside the service's life).
    static OFWebViewCacheLoader* loader();
};
