/*
 * Keeps a local folder of web files in step with a server's manifest. A thread seeds the folder
 * from a bundled copy; each update run then compares the server's hashes with the local manifest,
 * tries one zip for what differs, fetches the rest through a few parallel helpers and has the new
 * manifest written last. Screens register for a path and hear on the main thread when they may
 * stop waiting. trackingLock_ guards the manifests, path sets and observers, writersLock_ the
 * counts of running threads; methods ending in Locked expect the caller to hold trackingLock_.
 */
#include "OFWebViewCacheLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <functional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFWebViewLoaderHelper.h"
#include "OFWebViewManifestDelegate.h"
#include "OFWebViewZipLoaderHelper.h"
#include "OFZipArchive.h"
#include "Sha1.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFWebViewCacheLoader, NSObject)

const char* const OFWebUIManifestModifiedDateKey = "webUIManifestModifiedDate";

namespace {
// Stands in the local manifest in place of a hash. It equals no SHA-1 text, so the next comparison
// puts the file on the list again.
const char* const kFailed = "FAILED";

// Walks a folder: relative paths, a folder before its contents, entries in
// name order. The visitor answers false to end the walk; the walk answers
// false when it was ended or a folder could not be read.
bool walkFolder(const std::string& base, const std::string& relative,
                const std::function<bool(const std::string&, const struct stat&)>& visit) {
    bool ok = true;
    std::string folder = relative.empty() ? base : base + "/" + relative;
    std::vector<std::string> names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder, &ok);
    if (!ok) return false;
    for (const auto& name : names) {
        std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        // lstat reports a symbolic link as the link itself, so the walk does not descend through
        // one and cannot leave the base folder or circle in it.
        if (lstat((base + "/" + rel).c_str(), &st) != 0) return false;
        if (!visit(rel, st)) return false;
        if (S_ISDIR(st.st_mode) && !walkFolder(base, rel, visit)) return false;
    }
    return true;
}

// Replaces the file in one rename, so a reader sees the old or the new
// bytes. Not synced one by one: the manifest writer syncs the file system
// once before it records the files (a sync per file made an update of 200
// files take several times as long).
bool replaceFile(const std::string& path, std::string_view bytes) {
    // The temporary file lies beside its target, so the rename stays within one file system.
    // mkstemp replaces the X's in this string, which then names the real file.
    std::string temporary = path + ".partial-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        // write may take only part of the bytes, so the loop resumes at the offset reached. A
        // result of 0 counts as failure, otherwise the loop might never end.
        ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file readable by its owner only. The calls stand left of "&& ok" so that
    // the descriptor is closed even after a failed write.
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// "a/b/c.js" gives "a/b"; a name without a slash gives an empty string, which ends the climb in
// unzipBoundsFor.
std::string parentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

// Returns while the seeding may still be running; whatever depends on the seeded files goes
// through waitForSeeding first. The thread's own reference keeps the loader alive until the copy
// is done.
bool OFWebViewCacheLoader::initForApplication(const std::string& application) {
    manifestApplication_ = application;
    maxHelperCount_ = 4;
    rootPath_ = documentsPath() + "/webui";
    dpi_ = dpiName();
    modifiedDate_ = NSUserDefaults::standardUserDefaults()->stringForKey(OFWebUIManifestModifiedDateKey);
    Ref<OFWebViewCacheLoader> self(this);
    NSThread::detachNewThread([self] { self->copyDefaultManifest(); }, "webui seeding");
    return true;
}

OFWebViewCacheLoader::~OFWebViewCacheLoader() = default;

// Only a scale of exactly 1 selects "mdpi"; 2 or 3 selects "udpi". The result becomes the last
// part of the manifest's address.
std::string OFWebViewCacheLoader::dpiName() { return UIScreen::mainScreen()->scale() == 1.0f ? "mdpi" : "udpi"; }

std::string OFWebViewCacheLoader::documentsPath() { return NSDocumentsDirectory(); }

std::string OFWebViewCacheLoader::manifestApplication() const {
    return manifestApplication_.empty() ? std::string("gamefeed") : manifestApplication_;
}

std::string OFWebViewCacheLoader::temporaryArchivePath() { return NSTemporaryDirectory() + "/WebUIUpdate.zip"; }
std::string OFWebViewCacheLoader::extractionPath() { return NSTemporaryDirectory() + "/Update"; }

std::string OFWebViewCacheLoader::sha1Hex(std::string_view bytes) {
    Sha1Context context;
    uint8_t digest[20];
    sha1Init(&context);
    // In pieces: the length the digest takes is 32 bits wide.
    for (std::size_t at = 0; at < bytes.size(); at += 1u << 30) {
        std::size_t n = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        sha1Update(&context, reinterpret_cast<const uint8_t*>(bytes.data() + at), static_cast<uint32_t>(n));
    }
    sha1Final(digest, &context);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : digest) {
        // High half first: the byte 0xa7 becomes "a7". The result has 40 lower-case characters,
        // the form bytesMatchHash compares against.
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

// An empty hash matches nothing, since the computed text has 40 characters. A path the server
// manifest does not know, for which serverHash answers an empty string, is therefore refused.
bool OFWebViewCacheLoader::bytesMatchHash(std::string_view bytes, const std::string& hash) {
    std::string want = hash;
    // A manifest sent with CRLF line ends keeps the CR on its hashes.
    while (!want.empty() && std::isspace(static_cast<unsigned char>(want.back()))) want.pop_back();
    for (char& c : want) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return want == sha1Hex(bytes);
}

std::pair<uint64_t, uint64_t> OFWebViewCacheLoader::unzipBoundsFor(
    const std::vector<std::pair<std::string, std::string>>& items) {
    // The manifest names the files but not their sizes: each may be as large
    // as a single download may be. A few entries more for what an archiver
    // adds of its own.
    constexpr uint64_t kSpareEntries = 8, kSpareBytes = 64u << 10;
    // Each folder is counted once, parents included. For "a/b/c.js" and "a/d.js" the set holds
    // "a/b" and "a", so the entry limit is 2 files + 2 folders + 8 spare = 12, unless the archive
    // class's own maximum is lower.
    std::set<std::string> folders;
    for (const auto& item : items)
        for (std::string folder = parentOf(item.first); !folder.empty(); folder = parentOf(folder))
            folders.insert(folder);
    uint64_t entries = items.size() + folders.size() + kSpareEntries;
    uint64_t bytes = items.size() * static_cast<uint64_t>(OFWebViewLoaderHelper::kMaxFileLength) + kSpareBytes;
    return {std::min(entries, OFZipArchive::maxUnzipEntries()), std::min(bytes, OFZipArchive::maxUnzipBytes())};
}

std::string OFWebViewCacheLoader::serverHash(const std::string& path) {
    std::lock_guard<std::mutex> guard(trackingLock_);
    OFWebViewManifestItem* item = serverManifest_ ? serverManifest_->itemForPath(path) : nullptr;
    return item ? item->serverHash() : std::string();
}

std::string OFWebViewCacheLoader::serverURL() const { return OFSettings::instance()->getSetting("server-url"); }

std::string OFWebViewCacheLoader::localFilePath(const std::string& path) const { return rootPath_ + "/" + path; }

// --- seeding ------------------------------------------------------------------------

void OFWebViewCacheLoader::copyDefaultManifest() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    copyDefaultManifestLocked();
}

void OFWebViewCacheLoader::copyDefaultManifestLocked() {
    NSFileManager* fm = NSFileManager::defaultManager();
    // A manifest.plist in the folder marks it as seeded, and nothing is copied over it.
    // resetToSeed removes that file first for this reason.
    if (!stopped_ && !fm->fileExistsAtPath(rootPath_ + "/manifest.plist")) {
        fm->createDirectoryAtPath(rootPath_, true);
        std::string seed = NSBundle::mainBundle()->bundlePath() + "/webui.bundle";
        bool isFolder = false;
        // The application's own webui.bundle goes before the one in the resource bundle. When
        // neither is a folder, the cache simply starts without seeded files.
        if (!fm->fileExistsAtPath(seed, &isFolder) || !isFolder) {
            NSBundle* sdk = VuzoVedev::getResourceBundle();
            seed = sdk ? sdk->bundlePath() + "/webui.bundle" : std::string();
        }
        if (!seed.empty() && fm->fileExistsAtPath(seed, &isFolder) && isFolder) {
            // The walk names a folder before its contents, so the target folder exists when its
            // files are written. A file that cannot be read is passed over and the copy goes on.
            walkFolder(seed, "", [&](const std::string& rel, const struct stat& st) {
                if (S_ISDIR(st.st_mode)) {
                    fm->createDirectoryAtPath(localFilePath(rel), true);
                } else if (S_ISREG(st.st_mode)) {
                    std::string bytes;
                    if (fm->contentsAtPath(seed + "/" + rel, bytes)) fm->createFileAtPath(localFilePath(rel), bytes);
                }
                return true;
            });
            OFLog(kOFLogRankDiagnostic, "WebView Cache loaded default bundle");
        }
    }
    // Set even when nothing was copied: waitForSeeding has no time limit and would otherwise block
    // a run or stop for good.
    defaultCopied_ = true;
    seeded_.notify_all();
}

void OFWebViewCacheLoader::stop() {
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        // Seeding and manifest writing hold this lock throughout and test the flag under it. Once
        // it is set here, neither is halfway through and neither will begin changing the folder.
        stopped_ = true;
    }
    waitForSeeding();
    // A stopped run ends at its next step; one held up by the network is given a
    // little while, so that it is not still working while the process exits.
    std::unique_lock<std::mutex> guard(writersLock_);
    writersDone_.wait_for(guard, std::chrono::seconds(2), [this] { return runsRunning_ == 0 && writersRunning_ == 0; });
}

// Must not be called with trackingLock_ held: the mutex is not recursive, and the seeding thread
// needs it to finish.
void OFWebViewCacheLoader::waitForSeeding() {
    std::unique_lock<std::mutex> guard(trackingLock_);
    seeded_.wait(guard, [this] { return defaultCopied_.load(); });
}

// --- loaded, valid, tracking ------------------------------------------------------------

bool OFWebViewCacheLoader::isPending(const std::string& path) const { return pathsToLoad_.count(path) != 0; }

// A path is loaded once the comparison has been made and neither a global object, the path itself
// nor one of its dependencies is pending. Before the comparison the answer is false, while
// isPathValid answers true.
bool OFWebViewCacheLoader::isPathLoadedLocked(const std::string& path) {
    if (!havePathsToLoad_) return false;
    for (const auto& g : globals_)
        if (isPending(g)) return false;
    if (isPending(path)) return false;
    if (OFWebViewManifestItem* item = serverManifest_ ? serverManifest_->itemForPath(path) : nullptr) {
        auto& deps = item->dependentObjects();
        // Dependencies that have arrived are struck from the item itself. With "a.css" pending and
        // "b.js" done, the set shrinks to "a.css" and the answer is false; once that arrives too,
        // the set is empty.
        for (auto it = deps.begin(); it != deps.end();) it = isPending(*it) ? std::next(it) : deps.erase(it);
        return deps.empty();
    }
    // A path the server manifest does not list has nothing to wait for.
    return true;
}

// A stopped loader vouches for nothing: the service that kept the folder is
// gone, and a screen still holding the loader must read its pages elsewhere.
bool OFWebViewCacheLoader::isPathLoaded(const std::string& path) {
    std::lock_guard<std::mutex> guard(trackingLock_);
    return !stopped_ && isPathLoadedLocked(path);
}

bool OFWebViewCacheLoader::isPathValid(const std::string& path) {
    std::lock_guard<std::mutex> guard(trackingLock_);
    return !stopped_ && (!havePathsToLoad_ || isPathLoadedLocked(path));
}

// True means the observer was registered and will be told later. False covers two cases: the path
// is already loaded, and the call is still made from the main run loop; or there is no observer or
// the loader has stopped, and no call follows.
bool OFWebViewCacheLoader::trackPath(const std::string& path, OFWebViewManifestDelegate* observer) {
    if (!observer) return false;
    std::lock_guard<std::mutex> guard(trackingLock_);
    // Nobody would tell it; it is not kept waiting (as with no loader at all).
    if (stopped_) return false;
    // The entry pairs the raw delegate with a reference to the same object as an NSObject. The
    // queued blocks copy the entry, so the observer lives until its call has run.
    Observer entry{Ref<NSObject>(dynamic_cast<NSObject*>(observer)), observer};
    if (isPathLoadedLocked(path)) {
        NSRunLoop::mainRunLoop()->perform([entry, path] { entry.delegate->webViewCacheItemReady(path); });
        return false;
    }
    auto& list = tracked_[path];
    bool known = false;
    // The same observer asking twice for one path is listed once and told once.
    for (const auto& o : list) known = known || o.delegate == observer;
    if (!known) list.push_back(entry);
    prioritizePathLocked(path);
    return true;
}

void OFWebViewCacheLoader::prioritizePath(const std::string& path) {
    std::lock_guard<std::mutex> guard(trackingLock_);
    prioritizePathLocked(path);
}

void OFWebViewCacheLoader::prioritizePathLocked(const std::string& path) {
    std::set<std::string> wanted{path};
    // Before the comparison nobody knows what is pending, so the path is kept as it is;
    // startFetchNextItem later drops it if it proves current. After the comparison, pending
    // dependencies join it and finished paths fall out.
    if (havePathsToLoad_) {
        if (OFWebViewManifestItem* item = serverManifest_ ? serverManifest_->itemForPath(path) : nullptr)
            wanted.insert(item->dependentObjects().begin(), item->dependentObjects().end());
        for (auto it = wanted.begin(); it != wanted.end();) it = isPending(*it) ? std::next(it) : wanted.erase(it);
    }
    priority_.insert(wanted.begin(), wanted.end());
}

// Only queues the calls; the entry stays in tracked_, and the caller removes it so that nobody is
// told twice.
void OFWebViewCacheLoader::notifyItemReadyLocked(const std::string& path) {
    auto it = tracked_.find(path);
    if (it == tracked_.end()) return;
    for (const Observer& o : it->second)
        NSRunLoop::mainRunLoop()->perform([o, path] { o.delegate->webViewCacheItemReady(path); });
}

void OFWebViewCacheLoader::notifyAllTrackedLocked() {
    for (const auto& entry : tracked_) notifyItemReadyLocked(entry.first);
    // Released: a screen hears once that it may stop waiting.
    tracked_.clear();
}

void OFWebViewCacheLoader::updateTrackedPaths() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    for (auto it = globals_.begin(); it != globals_.end();) it = isPending(*it) ? std::next(it) : globals_.erase(it);
    // Global objects hold back every tracked path: while one is pending, nobody is released, even
    // if the path itself has arrived.
    if (!globals_.empty()) return;
    // Collected first and erased after the loop, since erasing an entry inside the range loop
    // would invalidate its iterator.
    std::vector<std::string> released;
    for (const auto& entry : tracked_) {
        if (isPending(entry.first)) continue;
        bool waiting = false;
        if (OFWebViewManifestItem* item = serverManifest_ ? serverManifest_->itemForPath(entry.first) : nullptr)
            for (const auto& d : item->dependentObjects()) waiting = waiting || isPending(d);
        if (waiting) continue;
        notifyItemReadyLocked(entry.first);
        released.push_back(entry.first);
    }
    for (const auto& path : released) tracked_.erase(path);
}

void OFWebViewCacheLoader::resetToSeed() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    // Makes fetches under way end without recording their results, which would otherwise mix with
    // the seed's manifest.
    abortedByReset_ = true;
    // A finished comparison with an empty list makes paths count as loaded, so screens may use the
    // seeded files at once.
    havePathsToLoad_ = true;
    pathsToLoad_.clear();
    NSFileManager::defaultManager()->removeItemAtPath(rootPath_ + "/manifest.plist");
    copyDefaultManifestLocked();
    // The seed is older than any server date: the next run must fetch in full.
    modifiedDate_.clear();
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(OFWebUIManifestModifiedDateKey);
    defaults->synchronize();
}

// --- state for the service and tests --------------------------------------------------

std::size_t OFWebViewCacheLoader::helpersInFlight() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    return helpers_.size();
}

std::set<std::string> OFWebViewCacheLoader::pendingPaths() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    return pathsToLoad_;
}

// A snapshot of pending paths with the hashes their bytes must have; the zip step works from it
// without holding the lock.
std::vector<std::pair<std::string, std::string>> OFWebViewCacheLoader::pendingItems() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    std::vector<std::pair<std::string, std::string>> items;
    for (const auto& path : pathsToLoad_) {
        OFWebViewManifestItem* item = serverManifest_ ? serverManifest_->itemForPath(path) : nullptr;
        items.emplace_back(path, item ? item->serverHash() : std::string());
    }
    return items;
}

// Empty when the path has no record, "FAILED" when its last fetch did not succeed.
std::string OFWebViewCacheLoader::localHash(const std::string& path) {
    std::lock_guard<std::mutex> guard(trackingLock_);
    auto it = localManifest_.find(path);
    return it == localManifest_.end() ? std::string() : it->second;
}

std::string OFWebViewCacheLoader::modifiedDate() {
    std::lock_guard<std::mutex> guard(trackingLock_);
    return modifiedDate_;
}

// --- the update run -----------------------------------------------------------------

void OFWebViewCacheLoader::getServerManifest() {
    ++runsStarted_;
    {
        std::lock_guard<std::mutex> guard(writersLock_);
        // Counted before the thread starts, so that a stop right after this call already sees the
        // run and waits for it.
        ++runsRunning_;
    }
    Ref<OFWebViewCacheLoader> self(this);
    NSThread::detachNewThread(
        [self] {
            self->runInBackground();
            std::lock_guard<std::mutex> guard(self->writersLock_);
            --self->runsRunning_;
            self->writersDone_.notify_all();
        },
        "webui update");
}

// One whole run, on its own thread: manifest, zip, single files, the manifest writer, and last the
// release of those still waiting.
void OFWebViewCacheLoader::runInBackground() {
    // The comparison must read what the seeding copied.
    waitForSeeding();
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        // Helpers finish through this loop; scheduleLoadNextItem reads it under the same lock from
        // whatever thread it is called on.
        runLoop_ = NSRunLoop::currentRunLoop();
        // This thread's loop is ours to release; it is closed when the run ends.
        ownedRunLoops_.push_back(Ref<NSRunLoop>::adopt(runLoop_));
        scheduledLoads_ = 0;
        manifestWritten_ = false;
    }
    _getServerManifest();
    bool pending;
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        pending = !pathsToLoad_.empty();
    }
    if (pending && !stopped_) {
        // Files the archive delivers leave pathsToLoad_ through finishItem, so loadNextItem asks
        // singly only for what is still pending and goes straight to the manifest if nothing is.
        OFWebViewZipLoaderHelper* zip =
            NSMake<OFWebViewZipLoaderHelper>([&](auto* h) { return h->initWithPath("assets", this); });
        if (zip) {
            zip->execute();
            zip->release();
        }
        loadNextItem();
    } else {
        // With nothing to fetch the stored manifest already agrees with the server, or the loader
        // has stopped; it is not rewritten and only the waiting screens are looked after.
        updateTrackedPaths();
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(trackingLock_);
            // A load that is queued but has not run yet counts as well. Without it the loop could
            // end after the last active helper finished and before the next one started.
            if (helpers_.empty() && scheduledLoads_ == 0) break;
        }
        runLoop_->runOnce(0.05);
    }
    {
        std::unique_lock<std::mutex> guard(writersLock_);
        // Waits without a time limit, so a run does not count as finished while its manifest is
        // still being written.
        writersDone_.wait(guard, [this] { return writersRunning_ == 0; });
    }
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        // Whoever still waits is released even if its file failed, so that no screen hangs on a
        // run that is over.
        notifyAllTrackedLocked();
        runLoop_->close();
        // Cleared under the lock, so that a late scheduleLoadNextItem finds no loop and returns
        // instead of posting to a closed one.
        runLoop_ = nullptr;
        observers_.clear();
    }
    ++runsFinished_;
}

void OFWebViewCacheLoader::_getServerManifest() {
    if (serverURL().empty()) {
        // No server to update from: the seeded files stand.
        std::lock_guard<std::mutex> guard(trackingLock_);
        notifyAllTrackedLocked();
        havePathsToLoad_ = true;
        pathsToLoad_.clear();
        return;
    }
    // The parts are joined without a separator, so the setting must end in a slash. With no
    // application set and a scale of 2 the address ends in "webui/manifest/ios.gamefeed.udpi".
    std::string url = serverURL() + "webui/manifest/ios." + manifestApplication() + "." + (dpi_.empty() ? dpiName() : dpi_);
    NSMutableURLRequest* request =
        NSMutableURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalCacheData, 10.0);
    std::string since = modifiedDate();
    if (!since.empty()) request->setValue(since, "If-Modified-Since");
    NSHTTPURLResponse* response = nullptr;
    NSError* error = nullptr;
    NSData* body = NSURLConnection::sendSynchronousRequest(request, &response, &error);
    long status = response ? response->statusCode() : 0;
    std::lock_guard<std::mutex> guard(trackingLock_);
    // A 304, the answer when nothing changed since the stored date, takes this way together with
    // real failures: nothing becomes pending, waiting screens are told and the files on disk
    // stand.
    if (error || !body || status < 200 || status > 299) {
        notifyAllTrackedLocked();
        havePathsToLoad_ = true;
        pathsToLoad_.clear();
        return;
    }
    modifiedDate_ = response->valueForHTTPHeaderField("Last-Modified");
    serverManifest_ = Ref<OFWebViewManifestData>::adopt(NSMake<OFWebViewManifestData>([](auto* d) { return d->init(); }));
    serverManifest_->populateWithData(body->view());
    // Without a readable manifest.plist this map stays empty and every file the server lists
    // becomes pending.
    localManifest_.clear();
    if (NSDictionary* local = NSDictionary::dictionaryWithContentsOfFile(rootPath_ + "/manifest.plist"))
        for (const auto& key : local->allKeys())
            if (NSString* value = local->stringObjectForKey(key)) localManifest_[key] = value->string();
    havePathsToLoad_ = true;
    pathsToLoad_.clear();
    std::set<std::string> dependencies;
    for (const auto& [path, item] : serverManifest_->objects()) {
        auto local = localManifest_.find(path);
        // The texts are compared exactly. Equal hashes skip the file; a missing entry, another
        // hash or "FAILED" makes it pending.
        if (local != localManifest_.end() && local->second == item->serverHash()) continue;
        pathsToLoad_.insert(path);
        dependencies.insert(item->dependentObjects().begin(), item->dependentObjects().end());
    }
    // Dependencies of files about to be fetched go first, but only those that are out of date
    // themselves.
    for (const auto& d : dependencies)
        if (isPending(d)) priority_.insert(d);
    globals_.clear();
    for (const auto& g : serverManifest_->globalObjects())
        if (isPending(g)) globals_.insert(g);
}

// --- the zip update ----------------------------------------------------------------

bool OFWebViewCacheLoader::installExtracted(const std::map<std::string, std::string>& expected,
                                            std::set<std::string>& installed) {
    // Answering false ends the walk and makes the whole zip step fail. Files moved by then stay in
    // place but are not recorded, so they remain pending and are fetched again singly.
    NSFileManager* fm = NSFileManager::defaultManager();
    std::string from = extractionPath();
    return walkFolder(from, "", [&](const std::string& rel, const struct stat& st) {
        std::string target = localFilePath(rel);
        if (S_ISDIR(st.st_mode)) {
            if (!fm->fileExistsAtPath(target)) return fm->createDirectoryAtPath(target, true);
            return true;
        }
        // Symbolic links and other special entries are left in the extraction folder, which the
        // caller removes.
        if (!S_ISREG(st.st_mode)) return true;
        // Only a file asked for, holding the bytes the manifest names, goes
        // into the cache; the others stay pending and are fetched singly.
        auto want = expected.find(rel);
        if (want == expected.end()) return true;
        std::string bytes;
        if (!fm->contentsAtPath(from + "/" + rel, bytes)) return false;
        if (!bytesMatchHash(bytes, want->second)) {
            OFLog(kOFLogRankDiagnostic, "WebView Cache: %s in the archive does not match the manifest", rel);
            return true;
        }
        struct stat existing {};
        // A move does not replace an existing target, so the old copy goes first. lstat also
        // notices a link whose destination is gone.
        if (lstat(target.c_str(), &existing) == 0 && !fm->removeItemAtPath(target)) return false;
        if (!fm->moveItemAtPath(from + "/" + rel, target)) return false;
        installed.insert(rel);
        return true;
    });
}

void OFWebViewCacheLoader::didSucceedDataForZipHelper(OFWebViewZipLoaderHelper* helper) {
    NSFileManager* fm = NSFileManager::defaultManager();
    if (stopped_) {
        // The failure path removes the downloaded archive and answers false, which is also what a
        // stopped loader needs.
        didFailDataForZipHelper(helper);
        return;
    }
    OFLog(kOFLogRankDiagnostic, "OFWebViewCacheLoader Zip download succeeded");
    OFLog(kOFLogRankDiagnostic, "OFWebViewCacheLoader Unzipping WebUI update");
    OFZipArchive* archive = NSCreate<OFZipArchive>();
    std::set<std::string> installed;
    const std::vector<std::pair<std::string, std::string>> pending = pendingItems();
    const std::map<std::string, std::string> expected(pending.begin(), pending.end());
    bool ok = archive->UnzipOpenFile(helper->localPath());
    if (ok) {
        // The archive holds what was asked for and no more.
        auto [entries, bytes] = unzipBoundsFor(pending);
        archive->setUnzipBounds(entries, bytes);
        // Remains of an earlier, interrupted extraction would otherwise be walked as if this
        // archive had held them.
        fm->removeItemAtPath(extractionPath());
        fm->createDirectoryAtPath(extractionPath(), true);
        ok = archive->UnzipFileTo(extractionPath(), true) && installExtracted(expected, installed);
    }
    archive->UnzipCloseFile();
    // Runs before the result is tested, so the extraction folder disappears after success and
    // failure alike.
    fm->removeItemAtPath(extractionPath());
    if (!ok) {
        didFailDataForZipHelper(helper);
        return;
    }
    OFLog(kOFLogRankDiagnostic, "OFWebViewCacheLoader Updating manifest file");
    // Only what the archive really held is current; the rest is fetched singly.
    std::vector<std::string> done;
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        // The paths are only gathered here: finishItem takes the same lock and erases from
        // pathsToLoad_, which must happen neither under this guard nor during this loop.
        for (const auto& path : pathsToLoad_)
            if (installed.count(path)) done.push_back(path);
    }
    for (const auto& path : done) finishItem(path, true);
    OFLog(kOFLogRankDiagnostic, "OFWebViewCacheLoader Removing temporary download files");
    fm->removeItemAtPath(helper->localPath());
    helper->setReturnValue(true);
}

// Changes no path's state: what was pending stays pending, and the single downloads pick it up.
void OFWebViewCacheLoader::didFailDataForZipHelper(OFWebViewZipLoaderHelper* helper) {
    OFLog(kOFLogRankDiagnostic, "Removing temporary download files");
    OFLog(kOFLogRankDiagnostic, "Zip download failed. Performing individual file downloads");
    if (!helper->localPath().empty()) NSFileManager::defaultManager()->removeItemAtPath(helper->localPath());
    helper->setReturnValue(false);
}

// --- single downloads ----------------------------------------------------------------

void OFWebViewCacheLoader::scheduleLoadNextItem() {
    Ref<OFWebViewCacheLoader> self(this);
    NSRunLoop* loop;
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        loop = runLoop_;
        if (!loop) return;
        ++scheduledLoads_;
    }
    loop->perform([self] {
        {
            std::lock_guard<std::mutex> guard(self->trackingLock_);
            --self->scheduledLoads_;
        }
        self->loadNextItem();
    });
}

void OFWebViewCacheLoader::loadNextItem() {
    if (abortedByReset_ || stopped_) return;
    updateTrackedPaths();
    bool pending, write = false;
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        // A path stays in pathsToLoad_ while its helper works, so an empty set means that every
        // file has succeeded or failed, not merely been started.
        pending = !pathsToLoad_.empty();
        // Several finished helpers may each have queued a load. The flag is tested and set under
        // one lock, so only the first of them starts the writer.
        if (!pending && !manifestWritten_) write = manifestWritten_ = true;
    }
    if (pending) startFetchNextItem();
    else if (write) writeManifest();
}

// Starts helpers until the limit of four is reached or no pending path is without one.
void OFWebViewCacheLoader::startFetchNextItem() {
    for (;;) {
        Ref<OFWebViewLoaderHelper> helper;
        {
            std::lock_guard<std::mutex> guard(trackingLock_);
            if (abortedByReset_ || stopped_ || helpers_.size() >= maxHelperCount_) return;
            for (auto it = priority_.begin(); it != priority_.end();) it = isPending(*it) ? std::next(it) : priority_.erase(it);
            for (auto it = globals_.begin(); it != globals_.end();) it = isPending(*it) ? std::next(it) : globals_.erase(it);
            std::string next;
            // Priority paths go first, then globals, then the rest. With a, b and c pending, c in
            // priority and a already being fetched, c is started next and then b.
            for (const std::set<std::string>* from : {&priority_, &globals_, &pathsToLoad_}) {
                for (const auto& p : *from)
                    if (!pathsRetrieving_.count(p)) {
                        next = p;
                        break;
                    }
                if (!next.empty()) break;
            }
            if (next.empty()) return;
            helper = Ref<OFWebViewLoaderHelper>::adopt(
                NSMake<OFWebViewLoaderHelper>([&](auto* h) { return h->initWithPath(next, this); }));
            if (!helper) return;
            // Recorded before it starts, so that a failure to connect finds it.
            observers_[next] = helper;
            helpers_.insert(helper.get());
            pathsRetrieving_.insert(next);
            if (helpers_.size() > mostHelpers_) mostHelpers_ = helpers_.size();
        }
        // Called after the lock is released: a helper that fails at once comes back through
        // finishCurrentItem, which takes the same lock and would deadlock.
        helper->start();
    }
}

void OFWebViewCacheLoader::didSucceedDataForHelper(OFWebViewLoaderHelper* helper) {
    if (abortedByReset_ || stopped_) {
        finishCurrentItem(helper, false);
        return;
    }
    bool success = false;
    if (helper->httpStatus() == 200) {
        NSData* data = helper->httpData();
        // A missing body is hashed as empty content, so it passes only if the manifest names the
        // hash of an empty file.
        std::string_view bytes = data ? data->view() : std::string_view();
        // An error page served as 200 is not the file: the old copy stays.
        if (bytesMatchHash(bytes, serverHash(helper->path()))) {
            NSFileManager* fm = NSFileManager::defaultManager();
            std::string target = localFilePath(helper->path());
            // A file may be the first in a new folder, and the temporary file of replaceFile needs
            // that folder to exist.
            fm->createDirectoryAtPath(parentOf(target), true);
            success = replaceFile(target, bytes);
        } else {
            OFLog(kOFLogRankDiagnostic, "WebView Cache: %s does not match the manifest", helper->path());
        }
    }
    // Anything but the file is a failure, retried by the next run.
    finishCurrentItem(helper, success);
}

void OFWebViewCacheLoader::didFailDataForHelper(OFWebViewLoaderHelper* helper) { finishCurrentItem(helper, false); }

void OFWebViewCacheLoader::finishCurrentItem(OFWebViewLoaderHelper* helper, bool success) {
    // observers_ may hold the last reference to the helper; this one keeps it valid for the uses
    // of its path below, after the entry is erased.
    Ref<OFWebViewLoaderHelper> keep(helper);
    bool aborted;
    {
        std::lock_guard<std::mutex> guard(trackingLock_);
        helpers_.erase(helper);
        pathsRetrieving_.erase(helper->path());
        aborted = abortedByReset_ || stopped_;
        if (aborted) observers_.erase(helper->path());
    }
    // After a reset or a stop the results go unheeded; only the slot is freed.
    if (aborted) return;
    finishItem(helper->path(), success);
    scheduleLoadNextItem();
}

void OFWebViewCacheLoader::finishItem(const std::string& path, bool success) {
    OFLog(kOFLogRankDiagnostic, "Finishing up %s (success:%s)", path, success ? "YES" : "NO");
    Ref<OFWebViewLoaderHelper> dropped;
    std::lock_guard<std::mutex> guard(trackingLock_);
    OFWebViewManifestItem* item = serverManifest_ ? serverManifest_->itemForPath(path) : nullptr;
    // The server's text is stored unchanged, even with a trailing CR, because the next run
    // compares the two texts exactly.
    localManifest_[path] = success && item ? item->serverHash() : std::string(kFailed);
    // A failed path leaves the list too. The run can then end and release its screens instead of
    // asking for the same file again and again.
    pathsToLoad_.erase(path);
    auto it = observers_.find(path);
    if (it != observers_.end()) {
        dropped = it->second;  // released after the lock
        observers_.erase(it);
    }
}

// --- the manifest writer ---------------------------------------------------------------

void OFWebViewCacheLoader::writeManifest() {
    {
        std::lock_guard<std::mutex> guard(writersLock_);
        // Raised before the thread starts, so that the end of the run and stop both see a writer
        // that has not begun yet.
        ++writersRunning_;
    }
    Ref<OFWebViewCacheLoader> self(this);
    NSThread::detachNewThread(
        [self] {
            self->writeManifestInBackground();
            std::lock_guard<std::mutex> guard(self->writersLock_);
            --self->writersRunning_;
            self->writersDone_.notify_all();
        },
        "webui manifest writer");
}

void OFWebViewCacheLoader::writeManifestInBackground() {
    // Held for the whole write, so neither a reset nor a finishing item can change the records
    // halfway.
    std::lock_guard<std::mutex> guard(trackingLock_);
    // A reset has put the seed's manifest in place; a stopped loader leaves the folder alone.
    if (abortedByReset_ || stopped_) return;
    // What the manifest records must be on disk before the manifest is.
    int rootFd = ::open(rootPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd >= 0) {
        ::syncfs(rootFd);
        ::close(rootFd);
    }
    NSMutableDictionary* copy = NSMutableDictionary::dictionary();
    bool anyFailed = false;
    // Failed items are written as well, as "FAILED", so the next run fetches them again even after
    // a restart.
    for (const auto& [path, hash] : localManifest_) {
        copy->setObject(NSString::stringWithString(hash), path);
        anyFailed = anyFailed || hash == kFailed;
    }
    // The second argument asks for an atomic write: a crash leaves the old manifest or the new
    // one, not a torn file.
    copy->writeToFile(rootPath_ + "/manifest.plist", true);
    ++manifestWrites_;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // A date stored with failed items would make the next run's answer 304
    // and leave them failed for good.
    if (anyFailed || modifiedDate_.empty()) {
        defaults->removeObjectForKey(OFWebUIManifestModifiedDateKey);
        // The next run takes its date from this member, not from the defaults, so both must be
        // emptied for a full answer.
        if (anyFailed) modifiedDate_.clear();
    } else {
        defaults->setObject(NSString::stringWithString(modifiedDate_), OFWebUIManifestModifiedDateKey);
    }
    defaults->synchronize();
}
