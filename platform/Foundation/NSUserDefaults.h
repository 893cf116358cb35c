#pragma once
// The user's defaults: property-list values by key, kept in memory and
// persisted to "Library/Preferences/<domain>.plist" under the home folder on
// synchronize and when the process exits. Safe to use from any thread.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class NSDictionary;
class NSMutableDictionary;

class NSUserDefaults : public NSObject {
    NS_CLASS(NSUserDefaults, NSObject)

    // The shared defaults, read from the file on first use.
    static NSUserDefaults* standardUserDefaults();
    // Writes the shared defaults and forgets them, so that the next use reads
    // the file again (under the home folder current at that time).
    static void resetStandardUserDefaults();
    // The domain's file name without extension ("BirdGame" unless set before first use).
    static void setDomainName(const std::string& name);

    bool initWithFile(const std::string& path);

    // Values answered for keys that were never set (or were removed); kept
    // in memory only, never written to the file. Later registrations of a
    // key replace earlier ones.
    void registerDefaults(NSDictionary* defaults);

    // nullptr when missing. The objects are copies held by the defaults.
    NSObject* objectForKey(const std::string& key) const;
    // A value that is not a property-list object raises "NSInvalidArgumentException";
    // nullptr removes the key.
    void setObject(NSObject* value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    std::string stringForKey(const std::string& key) const;
    NSDictionary* dictionaryForKey(const std::string& key) const;
    NSArray* arrayForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    long integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    void setBool(bool v, const std::string& key);
    void setInteger(long v, const std::string& key);
    void setFloat(float v, const std::string& key);
    void setDouble(double v, const std::string& key);

    // Writes the file when something changed; false when it cannot be written.
    // Waits for a write handed to the writer thread first, so the file ends
    // with the newest values.
    bool synchronize();
    // The same write, on a thread of its own: the caller does not wait on the
    // disk (a write that reaches the disk can take the main thread several
    // frames). The values are taken now; a later synchronize, the reset of
    // the shared defaults and the program's exit wait for the write. A write
    // that fails is logged and leaves the values to the next synchronize.
    void synchronizeInBackground();
    // Until no write handed to the writer thread is left.
    void waitForBackgroundWrites();
    const std::string& path() const { return path_; }

private:
    mutable std::recursive_mutex lock_;
    std::string path_;
    NSDictionary* domainFor(const std::string& key) const;

    Ref<NSMutableDictionary> values_;
    Ref<NSMutableDictionary> registered_;
    bool dirty_ = false;

    // The values as the file's bytes, numbered in the order they were taken,
    // when they changed since the last snapshot (Failed, logged, when they
    // are not a property list).
    enum class Snapshot { Unchanged, Taken, Failed };
    Snapshot takeSnapshot(std::string& bytes, uint64_t& generation);
    // Writes a snapshot unless a newer one is already in the file; a write
    // that fails is logged and leaves the values to the next synchronize.
    bool writeSnapshot(const std::string& bytes, uint64_t generation);
    void runWriter();

    uint64_t taken_ = 0;
    // Guards the file and written_: snapshots reach it one at a time.
    std::mutex fileLock_;
    uint64_t written_ = 0;
    // The writer thread's queue: the newest snapshot not yet written.
    std::mutex writerLock_;
    std::condition_variable writerIdle_;
    std::string pendingBytes_;
    uint64_t pendingGeneration_ = 0;
    bool writerRunning_ = false;
};
