/*
 * Keeps property-list values in two layers, set values and registered fallbacks, and writes only
 * the first to a plist file. Reads choose a layer through domainFor; the typed setters all end in
 * setObject, which marks the values dirty. Saving has two steps: takeSnapshot turns the values
 * into numbered bytes under lock_, then writeSnapshot puts them in the file under fileLock_, so
 * readers do not wait for the disk. synchronize does both on the calling thread, while
 * synchronizeInBackground passes the bytes to a detached thread.
 */
#include "Foundation/NSUserDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(NSUserDefaults, NSObject)

namespace {
// Guards the three globals below, and is held through creation, reset and the exit write so that
// these cannot overlap.
std::mutex gSharedLock;
NSUserDefaults* gShared = nullptr;
std::string gDomain = "BirdGame";
bool gAtExitInstalled = false;

// synchronize first waits for the detached writer, so the process does not end in the middle of
// its write.
void syncAtExit() {
    std::lock_guard<std::mutex> guard(gSharedLock);
    if (gShared) gShared->synchronize();
}
}  // namespace

// The pointer is borrowed: the global's reference is dropped by resetStandardUserDefaults, so a
// caller that keeps the object across a reset must retain it.
NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    std::lock_guard<std::mutex> guard(gSharedLock);
    if (!gShared) {
        std::string folder = NSLibraryDirectory() + "/Preferences";
        NSFileManager::defaultManager()->createDirectoryAtPath(folder, true);
        gShared = NSMake<NSUserDefaults>(
            [&](NSUserDefaults* d) { return d->initWithFile(folder + "/" + gDomain + ".plist"); });
        // The flag outlives a reset, so the handler is installed once however often the shared
        // object is made again.
        if (!gAtExitInstalled) {
            gAtExitInstalled = true;
            std::atexit(&syncAtExit);
        }
    }
    return gShared;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::lock_guard<std::mutex> guard(gSharedLock);
    if (!gShared) return;
    gShared->synchronize();
    gShared->release();
    gShared = nullptr;
}

// An existing shared object keeps the path it was opened with; the new name counts from the next
// creation, after a reset.
void NSUserDefaults::setDomainName(const std::string& name) {
    std::lock_guard<std::mutex> guard(gSharedLock);
    gDomain = name;
}

bool NSUserDefaults::initWithFile(const std::string& path) {
    path_ = path;
    std::string error;
    // Mutable containers are needed because the root itself becomes values_, which setObject
    // changes. A missing file, a parse error or a root of another class starts with no values, and
    // only a file that exists is worth a log line.
    auto* read = NSCast<NSMutableDictionary>(
        NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error, NSPropertyListMutableContainers));
    values_ = read ? read : NSMutableDictionary::dictionary();
    if (!read && NSFileManager::defaultManager()->fileExistsAtPath(path))
        NSLog("NSUserDefaults: ignoring unreadable %s: %s", path, error);
    return true;
}

// The caller must hold lock_. A set value wins over a registered one: with 5 registered and 8 set
// the answer comes from values_, and after a removal it is 5 again.
NSDictionary* NSUserDefaults::domainFor(const std::string& key) const {
    if (values_->containsKey(key) || !registered_) return values_;
    return registered_;
}

// dirty_ stays as it is, since registered values are not part of a snapshot.
void NSUserDefaults::registerDefaults(NSDictionary* defaults) {
    if (!defaults) return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!registered_) registered_ = NSMutableDictionary::dictionary();
    for (const std::string& key : defaults->allKeys()) registered_->setObject(defaults->objectForKey(key), key);
}

NSObject* NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->objectForKey(key);
}

void NSUserDefaults::setObject(NSObject* value, const std::string& key) {
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    std::string error;
    if (!NSPropertyListSerialization::propertyListIsValid(value, &error))
        NSException::raiseFormat(NSInvalidArgumentException, "NSUserDefaults: value for \"%s\" is not a property list: %s",
                                 key, error);
    // A copy through the property-list form, so later changes to the
    // caller's containers do not reach the defaults.
    NSObject* copy = NSPropertyListSerialization::propertyListWithData(
        NSPropertyListSerialization::dataWithPropertyList(value, &error), &error);
    // Checking and copying are done before the lock is taken, so other threads wait only for the
    // store itself.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    values_->setObject(copy, key);
    dirty_ = true;
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Removing a key that was not set must not cause a write.
    if (!values_->containsKey(key)) return;
    values_->removeObjectForKey(key);
    dirty_ = true;
}

std::string NSUserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->stringForKey(key);
}
NSDictionary* NSUserDefaults::dictionaryForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->dictionaryForKey(key);
}
NSArray* NSUserDefaults::arrayForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->arrayForKey(key);
}
bool NSUserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->boolForKey(key);
}
// A number goes through longLongValue, so 3000000000 survives where long has 64 bits; intForKey
// serves only when numberForKey finds nothing.
long NSUserDefaults::integerForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto* n = domainFor(key)->numberForKey(key);
    return n ? static_cast<long>(n->longLongValue()) : domainFor(key)->intForKey(key);
}
float NSUserDefaults::floatForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->floatForKey(key);
}
double NSUserDefaults::doubleForKey(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return domainFor(key)->doubleForKey(key);
}
void NSUserDefaults::setBool(bool v, const std::string& key) { setObject(NSNumber::numberWithBool(v), key); }
void NSUserDefaults::setInteger(long v, const std::string& key) { setObject(NSNumber::numberWithLongLong(v), key); }
void NSUserDefaults::setFloat(float v, const std::string& key) { setObject(NSNumber::numberWithFloat(v), key); }
void NSUserDefaults::setDouble(double v, const std::string& key) { setObject(NSNumber::numberWithDouble(v), key); }

// Copying, numbering and clearing dirty_ share one lock, so a later change marks the values dirty
// again and gets a higher number. Numbers start at 1, which leaves 0 to mean "none". On failure
// dirty_ stays set and the next call tries again.
NSUserDefaults::Snapshot NSUserDefaults::takeSnapshot(std::string& bytes, uint64_t& generation) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!dirty_) return Snapshot::Unchanged;
    std::string error;
    NSData* data = NSPropertyListSerialization::dataWithPropertyList(values_, &error);
    if (!data) {
        NSLog("NSUserDefaults: cannot write %s: %s", path_, error);
        return Snapshot::Failed;
    }
    bytes.assign(static_cast<const char*>(data->bytes()), data->length());
    generation = ++taken_;
    dirty_ = false;
    return Snapshot::Taken;
}

bool NSUserDefaults::writeSnapshot(const std::string& bytes, uint64_t generation) {
    {
        std::lock_guard<std::mutex> guard(fileLock_);
        // A late, older snapshot counts as written: if 4 is in the file, 3 is skipped because 4
        // was taken after it.
        if (generation <= written_) return true;
        // Cleared so that a failure that sets no errno is not logged with an old reason.
        errno = 0;
        // The defaults hold secrets (a Facebook session's key and secret):
        // readable by this user only.
        if (NSWriteFileAtomically(path_, bytes.data(), bytes.size(), 0600)) {
            written_ = generation;
            return true;
        }
    }
    // Saved before logging, which may change errno. fileLock_ is already released here, so it is
    // never held together with lock_.
    const int why = errno;
    NSLog("NSUserDefaults: cannot write %s%s", path_, why ? std::string(": ") + std::strerror(why) : std::string());
    // The values stay to be written by the next synchronize.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    dirty_ = true;
    return false;
}

// Waiting comes first because a failed background write sets dirty_ again before the writer goes
// idle, and the snapshot here then picks those values up. Do not call this with lock_ held: the
// failing writer needs that lock.
bool NSUserDefaults::synchronize() {
    waitForBackgroundWrites();
    std::string bytes;
    uint64_t generation = 0;
    const Snapshot taken = takeSnapshot(bytes, generation);
    if (taken != Snapshot::Taken) return taken == Snapshot::Unchanged;
    return writeSnapshot(bytes, generation);
}

void NSUserDefaults::synchronizeInBackground() {
    std::string bytes;
    uint64_t generation = 0;
    if (takeSnapshot(bytes, generation) != Snapshot::Taken) return;
    std::lock_guard<std::mutex> guard(writerLock_);
    // Two threads can reach here out of the order they took their values in;
    // the later snapshot holds everything the earlier one did.
    if (generation > pendingGeneration_) {
        pendingBytes_ = std::move(bytes);
        pendingGeneration_ = generation;
    }
    if (writerRunning_) return;  // it takes the newest snapshot when it is done
    // Set under writerLock_ before the thread starts, so a second caller starts no second writer
    // and a waiter sees this one at once.
    writerRunning_ = true;
    // Keeps the object alive for the detached thread, which releases it when runWriter returns.
    retain();
    std::thread([this] {
        runWriter();
        release();
    }).detach();
}

// The lock is dropped during each write so callers can go on queueing. If snapshots 5, 6 and 7
// arrive while 4 is written, only 7 is written next.
void NSUserDefaults::runWriter() {
    std::unique_lock<std::mutex> queue(writerLock_);
    while (pendingGeneration_ != 0) {
        const std::string bytes = std::move(pendingBytes_);
        const uint64_t generation = pendingGeneration_;
        pendingBytes_.clear();
        pendingGeneration_ = 0;
        queue.unlock();
        writeSnapshot(bytes, generation);
        queue.lock();
    }
    // Cleared under the same lock as the last look at the queue, so a snapshot queued afterwards
    // starts a new thread and is not left behind.
    writerRunning_ = false;
    writerIdle_.notify_all();
}

void NSUserDefaults::waitForBackgroundWrites() {
    std::unique_lock<std::mutex> queue(writerLock_);
    writerIdle_.wait(queue, [this] { return !writerRunning_; });
}
