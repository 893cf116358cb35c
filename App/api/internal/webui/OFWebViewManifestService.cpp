#include "OFWebViewManifestService.h"

#include <cstdlib>
#include <mutex>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "OFLogging.h"
#include "OFWebViewCacheLoader.h"
#include "OFWebViewManifestData.h"

NS_IMPLEMENT_CLASS(OFWebViewManifestService, OFService)

namespace {
// The class's values for the process; the start-up, the screens and the
// shutdown all run on the main thread, the lock only guards against a
// stray caller elsewhere.
std::mutex gManifestServiceLock;
OFWebViewManifestService* gManifestService = nullptr;
Ref<OFWebViewCacheLoader> gLoader;
std::string gRootPath;
std::string gApplication;

Ref<OFWebViewCacheLoader> currentLoader() {
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    return gLoader;
}
}  // namespace

bool OFWebViewManifestService::init() {
    if (!OFService::init()) return false;
    _start();
    return true;
}

OFWebViewManifestService::~OFWebViewManifestService() {
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    gLoader = nullptr;
    gRootPath.clear();
    gApplication.clear();
}

void OFWebViewManifestService::populateKnownResourceMap(OFResourceMap&) {
    // The manifest is not a resource of the XML replies.
}

void OFWebViewManifestService::initializeService() {
    {
        std::lock_guard<std::mutex> guard(gManifestServiceLock);
        if (gManifestService) return;
    }
    // A process that exits without shutting the client down still stops the cache's
    // threads before the objects they read are destroyed.
    static std::once_flag atExit;
    std::call_once(atExit, [] {
        std::atexit([] {
            if (auto l = currentLoader()) l->stop();
        });
    });
    OFWebViewManifestService* service = NSMake<OFWebViewManifestService>([](auto* s) { return s->init(); });
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    gManifestService = service;
}

void OFWebViewManifestService::shutdownService() {
    OFWebViewManifestService* service;
    Ref<OFWebViewCacheLoader> loader;
    {
        std::lock_guard<std::mutex> guard(gManifestServiceLock);
        service = gManifestService;
        gManifestService = nullptr;
        if (!service) return;
        // A screen still held somewhere must not be told that a stopped cache holds its pages.
        loader = std::move(gLoader);
        gRootPath.clear();
    }
    // Whatever still runs for the cache must not write into the user's folder after shutdown.
    if (loader) loader->stop();
    reportOutstandingReferences(service);
    service->release();
}

OFWebViewManifestService* OFWebViewManifestService::sharedInstance() {
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    return gManifestService;
}

OFWebViewCacheLoader* OFWebViewManifestService::loader() {
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    return gLoader.get();
}

void OFWebViewManifestService::_start() {
    std::string application;
    {
        std::lock_guard<std::mutex> guard(gManifestServiceLock);
        application = gApplication;
    }
    auto loader = Ref<OFWebViewCacheLoader>::adopt(
        NSMake<OFWebViewCacheLoader>([&](auto* l) { return l->initForApplication(application); }));
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    gLoader = loader;
    gRootPath = loader ? loader->rootPath() : std::string();
}

std::string OFWebViewManifestService::rootPath() {
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    return gRootPath;
}

void OFWebViewManifestService::setManifestApplication(const std::string& application) {
    std::lock_guard<std::mutex> guard(gManifestServiceLock);
    gApplication = application;
}

void OFWebViewManifestService::updateToManifest() {
    if (auto l = currentLoader()) l->getServerManifest();
}

void OFWebViewManifestService::startOver() {
    Ref<OFWebViewCacheLoader> old;
    {
        std::lock_guard<std::mutex> guard(gManifestServiceLock);
        old = gLoader;
        gLoader = nullptr;
    }
    // One loader writes the folder at a time.
    if (old) old->stop();
    _start();
    updateToManifest();
}

void OFWebViewManifestService::resetCache() {
    if (auto l = currentLoader()) l->resetToSeed();
}

bool OFWebViewManifestService::trackPath(const std::string& path, OFWebViewManifestDelegate* observer) {
    auto l = currentLoader();
    return l && l->trackPath(path, observer);
}

bool OFWebViewManifestService::isPathValid(const std::string& path) {
    auto l = currentLoader();
    return l && l->isPathValid(path);
}

bool OFWebViewManifestService::isPathLoaded(const std::string& path) {
    auto l = currentLoader();
    return l && l->isPathLoaded(path);
}

void OFWebViewManifestService::prioritizePath(const std::string& path) {
    if (auto l = currentLoader()) l->prioritizePath(path);
}

void OFWebViewManifestService::enableLoad() {
    if (auto l = currentLoader()) l->enable();
}

void OFWebViewManifestService::disableLoad() {
    if (auto l = currentLoader()) l->disable();
}

std::vector<std::string> OFWebViewManifestService::sha1Errors() {
    std::vector<std::string> bad;
    std::string root = rootPath();
    if (root.empty()) root = OFWebViewCacheLoader::documentsPath() + "/webui";
    NSDictionary* manifest = NSDictionary::dictionaryWithContentsOfFile(root + "/manifest.plist");
    if (!manifest) return bad;
    for (const auto& path : manifest->allKeys()) {
        std::string content;
        // A path that leaves the cache is never read; it cannot match.
        if (!OFWebViewManifestData::isSafePath(path)) {
            bad.push_back(path);
            continue;
        }
        NSFileManager::defaultManager()->contentsAtPath(root + "/" + path, content);
        std::string hex = OFWebViewCacheLoader::sha1Hex(content);
        if (hex != manifest->stringForKey(path)) bad.push_back(path);
    }
    return bad;
}
