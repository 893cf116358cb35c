#pragma once
// The display's refreshes where nothing signals them (a window on an X server
// without a vertical blank): a grid of refreshes at origin + n / rate seconds
// on the monotonic clock, in nanoseconds. Frames are paced against the grid,
// so they never drift, a late frame does not push the later ones, and a frame
// that misses its refresh is shown at the next one instead of bunching up
// with the frame after it.
//
// Waiting for a refresh sleeps with the thread's timer slack at its least and
// spins out only the last part, as long as the sleeps of the last frames
// showed they may overrun; the statistics say what the spinning cost.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

class CADisplayClock {
public:
    // The display's clock (60 refreshes a second), for every thread.
    static CADisplayClock& shared();
    explicit CADisplayClock(int refreshesPerSecond = 60);
    CADisplayClock(const CADisplayClock&) = delete;
    CADisplayClock& operator=(const CADisplayClock&) = delete;

    // The monotonic clock of the machine, in nanoseconds (the clock that
    // steady_clock and NSClock::monotonic read unless a test replaced it).
    static int64_t now();

    int refreshesPerSecond() const { return rate_; }
    // Places refresh 0 at `originNs`. Until set, the grid starts at the
    // first question asked of it.
    void setOrigin(int64_t originNs);
    int64_t origin();

    // The time of refresh n, counted from the origin (negative n before it).
    int64_t refreshTime(int64_t n);
    // The latest refresh at or before `t`, and the first one after `t`.
    int64_t refreshAtOrBefore(int64_t t);
    int64_t refreshAfter(int64_t t);

    // Waits for the first refresh after now and answers its time. Refreshes
    // that passed since the last wait without a frame waiting for them count
    // as missed (a frame that ran late skips them). The first wait (and the
    // first after setOrigin) does not wait: the grid starts anew with it, so
    // the first frame is shown at once.
    int64_t waitForNextRefresh();
    // The refresh the last waitForNextRefresh waited for; INT64_MIN before any.
    int64_t lastRefreshWaitedFor() const;
    // Waits until the monotonic time `deadline`: a sleep to a margin before
    // it, then a spin. Answers how late it returned (0 when on time).
    int64_t waitUntil(int64_t deadline);

    struct Statistics {
        uint64_t waits = 0;            // waits for a refresh (waitForNextRefresh)
        uint64_t missedRefreshes = 0;  // refreshes between two waits that nobody waited for
        uint64_t lateWakes = 0;        // waits that returned after their deadline
        int64_t worstLateNs = 0;       // the latest of them
        int64_t spunNs = 0;            // time spent spinning, on the processor
        int64_t sleptNs = 0;           // time spent asleep
    };
    Statistics statistics() const;
    void resetStatistics();
    // How long before a deadline the sleep ends and the spin begins now.
    int64_t spinMarginNs() const;

    // Sets the calling thread's timer slack to its least (1 ns), so that its
    // sleeps end when asked instead of up to 50 us later; once per thread.
    static void useFineTimerSlack();

private:
    int64_t originLocked(int64_t now);
    int64_t refreshIndexAtOrBefore(int64_t t, int64_t origin) const;
    void noteOverrun(int64_t overrunNs);  // under the lock

    const int rate_;
    mutable std::mutex lock_;
    bool started_ = false;
    int64_t origin_ = 0;
    int64_t lastWaited_ = -1;  // the index of the refresh last waited for; -1 before any
    int64_t lastWaitedTime_ = INT64_MIN;
    // How far the last sleeps overran their end, newest at overrunNext_ - 1.
    // The margin covers most of them, not the worst: one stall of the machine
    // would otherwise keep the processor spinning for the frames after it.
    std::array<int64_t, 64> overruns_{};
    size_t overrunCount_ = 0, overrunNext_ = 0;
    int64_t marginNs_ = 0;
    Statistics stats_;
};
