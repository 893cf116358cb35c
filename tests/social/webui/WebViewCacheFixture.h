/*
 * Gives a test of the web-UI cache loader its surroundings and a way to drive it. The constructor
 * points the main bundle and the default server-url at the fixture before the test body runs; the
 * body then fills the bundle through seed and the server through serve, makes a loader with
 * newLoader and updates it with run. Waiting rests on the loader's counters of started and
 * finished runs, and the destructor waits on them too before it puts the bundle path back.
 */
#pragma once
// A client home, a bundle folder that may hold a seed "webui.bundle", and
// the web-UI loopback server the client's server-url points at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../core/FreshClientHome.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "HTTPTestSupport.h"
#include "OFSettings.h"
#include "OFWebViewCacheLoader.h"
#include "OFWebViewManifestDelegate.h"
#include "TestPaths.h"
#include "WebUITestServer.h"

// A screen waiting for pages: what it was told, in order, on which thread.
class PageWaiter : public NSObject, public OFWebViewManifestDelegate {
    NS_CLASS(PageWaiter, NSObject)
public:
    // Takes the lock because calls may come from a thread other than the test's. offMain grows by
    // one for a call off the main thread, so zero means that all arrived on it.
    void webViewCacheItemReady(const std::string& path) override {
        std::lock_guard<std::mutex> g(lock);
        ready.push_back(path);
        offMain += !NSThread::isMainThread();
    }
    int count(const std::string& path) {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<int>(std::count(ready.begin(), ready.end(), path));
    }
    std::mutex lock;
    std::vector<std::string> ready;
    int offMain = 0;
};

class WebViewCacheTest : public ::testing::Test {
public:
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary, so the bytes are flushed and the file is closed before this
    // returns.
    static void write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

protected:
    WebViewCacheTest() : savedBundle_(NSBundle::mainBundle()->bundlePath()) {
        NSBundle::setMainBundlePath(bundle_.path());
        OFSettings::instance()->setDefaultTag("server-url", server.baseURL());
    }
    ~WebViewCacheTest() override {
        for (auto& l : loaders_) waitIdle(l.get());
        NSBundle::setMainBundlePath(savedBundle_);
    }

    // The seed: the files and a manifest with their SHA-1s.
    void seed(const std::map<std::string, std::string>& files) {
        std::string root = bundle_.path() + "/webui.bundle";
        NSMutableDictionary* manifest = NSMutableDictionary::dictionary();
        for (const auto& [path, content] : files) {
            write(root + "/" + path, content);
            manifest->setObject(NSString::stringWithString(WebUITestServer::sha1Hex(content)), path);
        }
        // With no files the loop makes no folder, so this gives an empty manifest a place to go.
        std::filesystem::create_directories(root);
        manifest->writeToFile(root + "/manifest.plist", true);
    }
    // The server holds the files and lists them all in its manifest.
    void serve(const std::map<std::string, std::string>& files, const std::string& lastModified = "") {
        for (const auto& [path, content] : files) server.setFile(path, content);
        server.setManifest(server.manifestOfFiles(), lastModified);
    }

    // The fixture adopts the new reference; the returned pointer is borrowed and good until the
    // fixture goes.
    OFWebViewCacheLoader* newLoader(const std::string& application = "") {
        OFWebViewCacheLoader* l =
            NSMake<OFWebViewCacheLoader>([&](auto* x) { return x->initForApplication(application); });
        loaders_.push_back(Ref<OFWebViewCacheLoader>::adopt(l));
        l->waitForSeeding();
        return l;
    }
    // One update run, the main loop spinning meanwhile (the zip install runs there).
    bool run(OFWebViewCacheLoader* l, double seconds = 30) {
        // Counted before the start, or a run that ends quickly would be missed. From 2 finished
        // runs the wait ends at 3.
        int before = l->runsFinished();
        l->getServerManifest();
        return httptest::spinUntil([&] { return l->runsFinished() > before; }, seconds);
    }
    void waitIdle(OFWebViewCacheLoader* l) {
        httptest::spinUntil([&] { return l->runsFinished() == l->runsStarted(); }, 30);
    }
    // Delivers the notifications already posted to the main loop.
    static void drainMain() {
        for (int i = 0; i < 5; ++i) NSRunLoop::mainRunLoop()->runOnce(0.01);
    }

    std::string root() const { return NSDocumentsDirectory() + "/webui"; }
    NSDictionary* localManifest() const { return NSDictionary::dictionaryWithContentsOfFile(root() + "/manifest.plist"); }
    std::string storedDate() const {
        return NSUserDefaults::standardUserDefaults()->stringForKey(OFWebUIManifestModifiedDateKey);
    }

    // Members go in reverse order: the loaders first, then the server, the bundle folder and the
    // home they use.
    FreshClientHome home_;
    ScratchDir bundle_;
    std::string savedBundle_;
    WebUITestServer server;
    std::vector<Ref<OFWebViewCacheLoader>> loaders_;
};
