#pragma once
// The wall clock that dates and the frame loop read, replaceable by tests.
// Timers of the run loop use the machine's monotonic clock instead.
#include <functional>

class NSClock {
public:
    // Seconds since 1970-01-01 UTC.
    static double now();
    // The same split into whole seconds and microseconds (gettimeofday's form).
    static void timeOfDay(long* seconds, long* microseconds);
    // Seconds of the machine's monotonic clock.
    static double monotonic();

    // Installs a source of `now`; an empty function restores the system clock.
    static void setSource(std::function<double()> source);
};

// A manual clock for tests: installs itself on construction, restores on destruction.
class NSManualClock {
public:
    explicit NSManualClock(double start = 1000000.0);
    ~NSManualClock();
    NSManualClock(const NSManualClock&) = delete;
    NSManualClock& operator=(const NSManualClock&) = delete;

    void set(double t) { now_ = t; }
    void advance(double dt) { now_ += dt; }
    double now() const { return now_; }

private:
    double now_;
};
