#pragma once
// The display's refreshes where nothing signals them (a window on an X server
// without a vertical blank): a grid of refreshes at origin + n / rate seconds
// on the monotonic clock, in nanoseconds. Frames are paced against the grid,
// so that they never drift while they keep up with it. A frame that is not
// ready by its refresh (its drawing, or the present before it, took longer
// than a refresh) is shown at once, late, rather than held for the refresh
// after: where the present alone takes half a refresh (an X server fed
// through its socket) holding it back would halve the rate. The grid then
// starts anew at the late frame, so the frame after it still comes a whole
// refresh later and the two never bunch up to make up for the lost time.
//
// Waiting for a refresh sleeps with the thread's timer slack at its least and
// spins out only the last part, as long as the sleeps of the last frames
// showed they may overrun; the statistics say what the spinning cost.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // A clock of a test's own for this grid: `now` answers its time, and
    // `waitUntil` is handed each wait instead of sleeping (it advances the
    // test's clock to the deadline). Empty functions restore the machine's.
    void setTimeSource(std::function<int64_t()> now, std::function<void(int64_t)> waitUntil);
    // The time of this grid's clock: the machine's unless a test set one.
    int64_t currentTime() const;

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

    // Waits for the refresh after the one the last wait answered and answers
    // its time. When that refresh has passed already the frame is late: it
    // is not held back but shown at once, and the grid starts anew with it
    // (its time is answered, and the next refresh is a whole period after
    // it). Refreshes that passed entirely while the frame was late count as
    // missed. The first wait (and the first after setOrigin) does not wait
    // either: the grid starts with it, so the first frame is shown at once.
    int64_t waitForNextRefresh();
    // The refresh the last waitForNextRefresh waited for; INT64_MIN before any.
    int64_t lastRefreshWaitedFor() const;
    // Waits until the monotonic time `deadline`: a sleep to a margin before
    // it, then a spin. Answers how late it returned (0 when on time).
    int64_t waitUntil(int64_t deadline);

    struct Statistics {
        uint64_t waits = 0;            // waits for a refresh (waitForNextRefresh)
        uint64_t missedRefreshes = 0;  // refreshes between two waits that nobody waited for
        uint64_t lateFrames = 0;       // waits that came after their refresh and were shown at once
        uint64_t lateWakes = 0;        // waits that returned after their deadline
        int64_t worstLateNs = 0;       // the latest of them
        int64_t spunNs = 0;            // time spent spinning, on the processor
        int64_t sleptNs = 0;           // time spent asleep
    };
    Statistics statistics() const;
    void resetStatistics();
    // How long before a deadline the sleep ends and the spin begins now.
    int64_t spinMarginNs() const;
    // Tells the clock how late a sleep of waitUntil woke (waitUntil tells it
    // of its own sleeps; a test tells it of a machine's): the margin follows
    // the last sleeps' overruns.
    void noteSleepOverrun(int64_t overrunNs);

    // Sets the calling thread's timer slack to its least (1 ns), so that its
    // sleeps end when asked instead of up to 50 us later; once per thread.
    static void useFineTimerSlack();

private:
    int64_t originLocked(int64_t now);
    int64_t refreshIndexAtOrBefore(int64_t t, int64_t origin) const;
    void noteOverrun(int64_t overrunNs);  // under the lock

    const int rate_;
    // Set only by tests, before the grid is used from other threads.
    std::function<int64_t()> timeSource_;
    std::function<void(int64_t)> waitSource_;
    mutable std::mutex lock_;
    bool started_ = false;
    int64_t origin_ = 0;
    int64_t lastWaited_ = -1;  // the index of the refresh last waited for; -1 before any
    int64_t lastWaitedTime_ = INT64_MIN;
    // How far the last sleeps overran their end, newest at overrunNext_ - 1.
    // The margin covers most of them, not the worst: one stall of the machine
    // would otherwise keep the processor spinning for the frames after it.
    static constexpr size_t kOverrunsKept = 128;
    std::array<int64_t, kOverrunsKept> overruns_{};
    size_t overrunCount_ = 0, overrunNext_ = 0;
    int64_t marginNs_ = 0;
    Statistics stats_;
};
