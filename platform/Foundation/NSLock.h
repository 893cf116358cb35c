#pragma once
// Locks. NSLock and NSRecursiveLock wrap the standard mutexes with the
// platform's lock/unlock/tryLock; NSCondition adds wait and signal.
// NSSynchronized is the `@synchronized(object)` block: a recursive lock per
// object, held for the guard's scope.
#include <condition_variable>
#include <mutex>

#include "Foundation/NSObject.h"

class NSLock : public NSObject {
    NS_CLASS(NSLock, NSObject)
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool tryLock() { return m_.try_lock(); }

private:
    std::mutex m_;
};

class NSRecursiveLock : public NSObject {
    NS_CLASS(NSRecursiveLock, NSObject)
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool tryLock() { return m_.try_lock(); }

private:
    std::recursive_mutex m_;
};

class NSCondition : public NSObject {
    NS_CLASS(NSCondition, NSObject)
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    // Called with the lock held; releases it while waiting.
    void wait();
    // Waits at most `seconds`; answers false on timeout.
    bool waitFor(double seconds);
    void signal() { cv_.notify_one(); }
    void broadcast() { cv_.notify_all(); }

private:
    std::mutex m_;
    std::condition_variable_any cv_;
};

class NSSynchronized {
public:
    explicit NSSynchronized(const void* object);
    ~NSSynchronized();
    NSSynchronized(const NSSynchronized&) = delete;
    NSSynchronized& operator=(const NSSynchronized&) = delete;

private:
    const void* object_;
    std::recursive_mutex* m_;
};
