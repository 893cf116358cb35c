/*
 * Points the process-wide home directory, user defaults and settings at a scratch directory and a
 * local server, starts the cache service on them, and undoes this on destruction. The constructor
 * sets these globals before it starts the service; the destructor lets running updates end before
 * it stops it. Since the state is global, two instances must not overlap.
 */
#pragma once
// A home of the test's own with the client's web-UI cache service running on
// its Documents/webui, and the loopback web-UI server its updates ask. The
// test writes files into the cache as an earlier update would have left them.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Foundation/NSClock.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "OFSettings.h"
#include "OFWebViewCacheLoader.h"
#include "OFWebViewManifestService.h"
#include "TestPaths.h"
#include "WebUITestServer.h"

class WebUICacheHome {
public:
    WebUICacheHome() : previousHome_(NSHomeDirectory()) {
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(home_.path());
        OFSettings::instance()->setDefaultTag("server-url", server.baseURL());
        OFWebViewManifestService::initializeService();
        if (OFWebViewCacheLoader* l = OFWebViewManifestService::loader()) l->waitForSeeding();
    }
    ~WebUICacheHome() {
        // The result is ignored, so after 20 seconds shutdown goes ahead even if a run is still
        // unfinished.
        if (OFWebViewCacheLoader* l = OFWebViewManifestService::loader())
            spinUntil([l] { return l->runsFinished() == l->runsStarted(); });
        OFWebViewManifestService::shutdownService();
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(previousHome_);
        OFSettings::deleteInstance();
    }
    WebUICacheHome(const WebUICacheHome&) = delete;
    WebUICacheHome& operator=(const WebUICacheHome&) = delete;

    std::string root() const { return OFWebViewManifestService::rootPath(); }
    std::string documents() const { return NSDocumentsDirectory(); }
    // The path must be relative: an absolute one would replace root() in the join. An existing
    // file is overwritten.
    void write(const std::string& path, const std::string& bytes) const {
        const std::filesystem::path file = std::filesystem::path(root()) / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    void copy(const std::string& from, const std::string& path) const {
        std::ifstream in(from, std::ios::binary);
        write(path, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // The server now holds these files; its manifest lists them all.
    void serve(const std::map<std::string, std::string>& files) {
        // The manifest is built from the server's files, so they are all set first.
        for (const auto& [path, content] : files) server.setFile(path, content);
        server.setManifest(server.manifestOfFiles());
    }

    template <class F>
    static bool spinUntil(F done, double seconds = 20.0) {
        const double end = NSClock::monotonic() + seconds;
        while (!done()) {
            // The condition is tested before the clock, so one that already holds returns true
            // without turning the run loop, even with zero seconds.
            if (NSClock::monotonic() > end) return false;
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }

    // Declared first and so destroyed last, after the scratch directory.
    WebUITestServer server;

private:
    std::string previousHome_;
    ScratchDir home_;
};
