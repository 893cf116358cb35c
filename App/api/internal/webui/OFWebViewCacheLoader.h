#pragma once
// The web-UI asset cache under Documents/webui: seeded from the bundle's
// "webui.bundle", brought up to the server's manifest by an update run on a
// thread of its own (a zip update, then single downloads at most four at a
// time), and asked by the screens whether a page and what it needs is on
// disk. Screens that must wait are told on the main thread.
//
// Threads: the seeding thread, the update run's thread (its downloads call
// back there), the main thread (screens, and the zip install) and a writer
// thread per manifest write. Every read and change of the manifests, the
// pending sets and the waiting screens happens under the tracking lock;
// notifications are posted to the main thread, never made under the lock.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"
#include "OFWebViewLoaderHelper.h"
#include "OFWebViewManifestData.h"

class OFWebViewLoaderHelper;
class OFWebViewManifestDelegate;
class OFWebViewZipLoaderHelper;

extern const char* const OFWebUIManifestModifiedDateKey;  // "webUIManifestModifiedDate"

class OFWebViewCacheLoader : public NSObject {
    NS_CLASS(OFWebViewCacheLoader, NSObject)

public:
    // Starts the seeding on a background thread; an empty application name
    // means "gamefeed".
    bool initForApplication(const std::string& application);
    ~OFWebViewCacheLoader() override;

    static std::string dpiName();
    static std::string documentsPath();
    const std::string& rootPath() const { return rootPath_; }
    std::string manifestApplication() const;

    // --- screens (main thread) ---------------------------------------------------
    // true when the observer must wait for webViewCacheItemReady; false when
    // the page is loaded (the notification is then on its way). The observer
    // is retained while it waits.
    bool trackPath(const std::string& path, OFWebViewManifestDelegate* observer);
    bool isPathLoaded(const std::string& path);
    bool isPathValid(const std::string& path);
    void prioritizePath(const std::string& path);
    void resetToSeed();
    // For the service's shutdown: waits for the seeding, then the loader
    // writes nothing more (a run under way ends without installing,
    // recording or writing), so the folder is left alone from here on; and
    // it answers no path as valid or loaded, and keeps no screen waiting.
    void stop();
    bool stopped() const { return stopped_; }
    void enable() {}
    void disable() {}

    // --- the update run ------------------------------------------------------------
    void getServerManifest();
    void runInBackground();
    void _getServerManifest();
    void loadNextItem();
    void startFetchNextItem();
    void didSucceedDataForZipHelper(OFWebViewZipLoaderHelper* helper);
    void didFailDataForZipHelper(OFWebViewZipLoaderHelper* helper);
    void didSucceedDataForHelper(OFWebViewLoaderHelper* helper);
    void didFailDataForHelper(OFWebViewLoaderHelper* helper);
    void finishCurrentItem(OFWebViewLoaderHelper* helper, bool success);
    void finishItem(const std::string& path, bool success);
    void writeManifest();
    void writeManifestInBackground();
    void copyDefaultManifest();
    void updateTrackedPaths();

    // --- state, for the service and for tests ---------------------------------------
    bool defaultCopied() const { return defaultCopied_; }
    bool abortedByReset() const { return abortedByReset_; }
    // Update runs started and ended (an ended run has written its manifest).
    int runsStarted() const { return runsStarted_; }
    int runsFinished() const { return runsFinished_; }
    // Single downloads in flight now, and the most there ever were at once.
    std::size_t helpersInFlight();
    std::size_t mostHelpersAtOnce() const { return mostHelpers_; }
    int manifestWrites() const { return manifestWrites_; }
    std::set<std::string> pendingPaths();
    // The pending paths with their server hashes, in path order.
    std::vector<std::pair<std::string, std::string>> pendingItems();
    std::string localHash(const std::string& path);
    std::string modifiedDate();
    // Blocks (not on the main thread) until the seeding has run.
    void waitForSeeding();

    // The SHA-1 of the bytes as 40 lowercase hexadecimal characters.
    static std::string sha1Hex(std::string_view bytes);
    // Whether the bytes are what the manifest's hash names (compared without
    // case, trailing white space of the manifest line ignored).
    static bool bytesMatchHash(std::string_view bytes, const std::string& hash);
    // The bounds of the zip update's unpack for these pending paths: their
    // entries with their folders, and bytes as if each came singly.
    static std::pair<uint64_t, uint64_t> unzipBoundsFor(const std::vector<std::pair<std::string, std::string>>& items);

    // Where a run stores its temporary archive and extraction folder.
    static std::string temporaryArchivePath();
    static std::string extractionPath();
    unsigned maxHelperCount() const { return maxHelperCount_; }

private:
    struct Observer {
        Ref<NSObject> retained;
        OFWebViewManifestDelegate* delegate;
    };
    std::string serverURL() const;
    std::string localFilePath(const std::string& path) const;
    // Under the tracking lock.
    bool isPathLoadedLocked(const std::string& path);
    void prioritizePathLocked(const std::string& path);
    void notifyItemReadyLocked(const std::string& path);
    void notifyAllTrackedLocked();
    bool isPending(const std::string& path) const;
    void copyDefaultManifestLocked();
    bool installExtracted(const std::map<std::string, std::string>& expected, std::set<std::string>& installed);
    std::string serverHash(const std::string& path);
    void scheduleLoadNextItem();

    std::string manifestApplication_;
    std::string rootPath_;
    std::string modifiedDate_;
    std::map<std::string, std::string> localManifest_;
    Ref<OFWebViewManifestData> serverManifest_;
    bool havePathsToLoad_ = false;  // the run's comparison has happened
    std::set<std::string> pathsToLoad_;
    std::map<std::string, std::vector<Observer>> tracked_;
    std::set<std::string> globals_;
    std::set<std::string> priority_;
    unsigned maxHelperCount_ = 4;
    std::set<OFWebViewLoaderHelper*> helpers_;
    std::set<std::string> pathsRetrieving_;
    std::atomic<bool> defaultCopied_{false};
    std::atomic<bool> abortedByReset_{false};
    std::atomic<bool> stopped_{false};
    std::map<std::string, Ref<OFWebViewLoaderHelper>> observers_;
    std::mutex trackingLock_;

    NSRunLoop* runLoop_ = nullptr;   // the update run's loop while it runs
    std::vector<Ref<NSRunLoop>> ownedRunLoops_;  // the loops of the run threads
    int scheduledLoads_ = 0;         // loadNextItem calls queued on it
    bool manifestWritten_ = false;   // once per run
    std::atomic<int> runsStarted_{0};
    std::atomic<int> runsFinished_{0};
    std::atomic<int> manifestWrites_{0};
    std::atomic<std::size_t> mostHelpers_{0};
    std::mutex writersLock_;
    std::condition_variable writersDone_;
    int writersRunning_ = 0;
    int runsRunning_ = 0;            // update runs whose thread has not ended
    std::string dpi_;                // read on the main thread: the screen is not the run's to ask
    std::condition_variable seeded_;
};
