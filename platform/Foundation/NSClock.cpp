/*
 * Supplies wall-clock and monotonic time, each from a replaceable source or else from the system.
 * Both clocks follow the same path: an atomic flag tells whether a source is set, and only then is
 * the mutex taken to copy the shared pointer to it. The manual clocks install a lambda that shares
 * their atomic time value, and remove it on destruction.
 */
#include "Foundation/NSClock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<std::function<double()>>& source() {
    static std::shared_ptr<std::function<double()>> s;
    return s;
}
std::shared_ptr<std::function<double()>>& monotonicSource() {
    static std::shared_ptr<std::function<double()>> s;
    return s;
}
// Whether a source is set, read without the lock: only tests set one, while
// the clocks are read several times per request on every thread.
std::atomic<bool> sourceSet{false}, monotonicSourceSet{false};
}  // namespace

double NSClock::now() {
    if (sourceSet.load(std::memory_order_acquire)) {
        std::shared_ptr<std::function<double()>> s;
        {
            std::lock_guard g(lock());
            // The copy keeps the function alive while it runs outside the lock, even if another
            // thread replaces it. It may be null if the source was cleared after the flag was
            // read; the system clock then answers.
            s = source();
        }
        if (s) return (*s)();
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void NSClock::timeOfDay(long* seconds, long* microseconds) {
    double t = now();
    // floor keeps the fraction non-negative before 1970 too: -0.25 becomes -1 s and 750000 us.
    double whole = std::floor(t);
    long us = static_cast<long>(std::llround((t - whole) * 1e6));
    long s = static_cast<long>(whole);
    // Rounding can reach a full second: 1.9999996 gives 1 s and 1000000 us, carried to 2 s and 0
    // us.
    if (us >= 1000000) {
        s += 1;
        us -= 1000000;
    }
    if (seconds) *seconds = s;
    if (microseconds) *microseconds = us;
}

double NSClock::monotonic() {
    if (monotonicSourceSet.load(std::memory_order_acquire)) {
        std::shared_ptr<std::function<double()>> s;
        {
            std::lock_guard g(lock());
            s = monotonicSource();
        }
        if (s) return (*s)();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void NSClock::setSource(std::function<double()> s) {
    std::lock_guard g(lock());
    source() = s ? std::make_shared<std::function<double()>>(std::move(s)) : nullptr;
    // Set after the pointer and under the same lock, so the flag and the source agree whenever the
    // lock is free.
    sourceSet.store(source() != nullptr, std::memory_order_release);
}

void NSClock::setMonotonicSource(std::function<double()> s) {
    std::lock_guard g(lock());
    monotonicSource() = s ? std::make_shared<std::function<double()>>(std::move(s)) : nullptr;
    monotonicSourceSet.store(monotonicSource() != nullptr, std::memory_order_release);
}

NSManualClock::NSManualClock(double start) : now_(std::make_shared<std::atomic<double>>(start)) {
    NSClock::setSource([now = now_] { return now->load(); });
}

// Goes back to the system clock, not to a source that was installed before this one.
NSManualClock::~NSManualClock() { NSClock::setSource(nullptr); }

NSManualMonotonicClock::NSManualMonotonicClock(double start)
    : now_(std::make_shared<std::atomic<double>>(start)) {
    NSClock::setMonotonicSource([now = now_] { return now->load(); });
}

NSManualMonotonicClock::~NSManualMonotonicClock() { NSClock::setMonotonicSource(nullptr); }
