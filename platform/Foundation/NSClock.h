#pragma once
// The wall clock that dates and the frame loop read, and the monotonic clock
// that timers, delayed performs and animations read; tests replace either.
#include <atomic>
#include <functional>
#include <memory>

class NSClock {
public:
    // Seconds since 1970-01-01 UTC.
    static double now();
    // The same split into whole seconds and microseconds (gettimeofday's form).
    static void timeOfDay(long* seconds, long* microseconds);
    // Seconds of the monotonic clock: the machine's, unless a source is set.
    static double monotonic();

    // Installs a source of `now`; an empty function restores the system clock.
    static void setSource(std::function<double()> source);
    // Installs a source of `monotonic`; an empty function restores the machine's.
    static void setMonotonicSource(std::function<double()> source);
};

// A manual clock for tests: installs itself on construction, restores on destruction.
class NSManualClock {
public:
    explicit NSManualClock(double start = 1000000.0);
    ~NSManualClock();
    NSManualClock(const NSManualClock&) = delete;
    NSManualClock& operator=(const NSManualClock&) = delete;

    void set(double t) { now_->store(t); }
    void advance(double dt) { now_->fetch_add(dt); }
    double now() const { return now_->load(); }

private:
    // The test moves it while run loops on other threads read it. Shared with
    // the installed source, so that a thread that took the source just before
    // the clock went reads a time that is still there.
    std::shared_ptr<std::atomic<double>> now_;
};

// A manual monotonic clock for tests: timers, delayed performs and animations
// move only when the test advances it. Installs itself on construction,
// restores the machine's clock on destruction.
class NSManualMonotonicClock {
public:
    explicit NSManualMonotonicClock(double start = 1000.0);
    ~NSManualMonotonicClock();
    NSManualMonotonicClock(const NSManualMonotonicClock&) = delete;
    NSManualMonotonicClock& operator=(const NSManualMonotonicClock&) = delete;

    void set(double t) { now_->store(t); }
    void advance(double dt) { now_->fetch_add(dt); }
    double now() const { return now_->load(); }

private:
    // The test moves it while run loops on other threads read it. Shared with
    // the installed source, so that a thread that took the source just before
    // the clock went reads a time that is still there.
    std::shared_ptr<std::atomic<double>> now_;
};
