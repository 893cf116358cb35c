#include "QuartzCore/CADisplayClock.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

constexpr int64_t kSecond = 1'000'000'000;
// The spin begins at least this long before a deadline: the last stretch of
// a sleep is where the kernel and the scheduler are late.
constexpr int64_t kLeastMargin = 40'000;
// However late sleeps were lately, the processor spins for at most this long
// in a frame; a machine that late misses refreshes whatever is spun.
constexpr int64_t kMostMargin = 2'000'000;
// Beyond the sleeps' usual overrun, the spin begins this much earlier.
constexpr int64_t kSpinStart = 50'000;
// A return this far past the deadline counts as late (the spin itself ends
// within a microsecond).
constexpr int64_t kLate = 20'000;

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

CADisplayClock& CADisplayClock::shared() {
    static CADisplayClock* clock = new CADisplayClock();  // lives as long as the process
    return *clock;
}

CADisplayClock::CADisplayClock(int refreshesPerSecond) : rate_(std::max(1, refreshesPerSecond)) {
    // Until sleeps have been measured, assume they overrun as on a busy machine.
    marginNs_ = 300'000;
}

int64_t CADisplayClock::now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
}

void CADisplayClock::setTimeSource(std::function<int64_t()> nowFn, std::function<void(int64_t)> waitFn) {
    std::lock_guard g(lock_);
    timeSource_ = std::move(nowFn);
    waitSource_ = std::move(waitFn);
}

int64_t CADisplayClock::currentTime() const { return timeSource_ ? timeSource_() : now(); }

void CADisplayClock::useFineTimerSlack() {
    thread_local bool done = false;
    if (done) return;
    done = true;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void CADisplayClock::setOrigin(int64_t originNs) {
    std::lock_guard g(lock_);
    started_ = true;
    origin_ = originNs;
    lastWaited_ = -1;
    lastWaitedTime_ = INT64_MIN;
}

int64_t CADisplayClock::originLocked(int64_t t) {
    if (!started_) {
        started_ = true;
        origin_ = t;
    }
    return origin_;
}

int64_t CADisplayClock::origin() {
    const int64_t t = currentTime();
    std::lock_guard g(lock_);
    return originLocked(t);
}

int64_t CADisplayClock::refreshTime(int64_t n) {
    const int64_t t = currentTime();
    std::lock_guard g(lock_);
    // Each refresh from the origin, not from the last one: no error accumulates.
    return originLocked(t) + floorDiv(n * kSecond, rate_);
}

int64_t CADisplayClock::refreshIndexAtOrBefore(int64_t t, int64_t origin) const {
    const int64_t d = t - origin;
    int64_t n = floorDiv(d * rate_, kSecond);
    // The division above rounds once more than refreshTime does: settle on
    // the index whose time is at or before t.
    while (origin + floorDiv((n + 1) * kSecond, rate_) <= t) ++n;
    while (origin + floorDiv(n * kSecond, rate_) > t) --n;
    return n;
}

int64_t CADisplayClock::refreshAtOrBefore(int64_t t) {
    const int64_t current = currentTime();
    std::lock_guard g(lock_);
    const int64_t o = originLocked(current);
    return o + floorDiv(refreshIndexAtOrBefore(t, o) * kSecond, rate_);
}

int64_t CADisplayClock::refreshAfter(int64_t t) {
    const int64_t current = currentTime();
    std::lock_guard g(lock_);
    const int64_t o = originLocked(current);
    return o + floorDiv((refreshIndexAtOrBefore(t, o) + 1) * kSecond, rate_);
}

int64_t CADisplayClock::waitForNextRefresh() {
    const int64_t t = currentTime();
    int64_t target = 0;
    {
        std::lock_guard g(lock_);
        ++stats_.waits;
        if (lastWaited_ < 0) {
            // The first frame is shown at once, and the grid starts with it.
            started_ = true;
            origin_ = t;
            lastWaited_ = 0;
            lastWaitedTime_ = t;
            return t;
        }
        const int64_t due = lastWaited_ + 1;
        target = origin_ + floorDiv(due * kSecond, rate_);
        if (t >= target) {
            // Late: shown now rather than a refresh later, and the grid moves
            // to it so that the next frame does not follow it closely.
            ++stats_.lateFrames;
            const int64_t passed = refreshIndexAtOrBefore(t, origin_) - due;
            if (passed > 0) stats_.missedRefreshes += static_cast<uint64_t>(passed);
            origin_ = t;
            lastWaited_ = 0;
            lastWaitedTime_ = t;
            return t;
        }
        lastWaited_ = due;
        lastWaitedTime_ = target;
    }
    waitUntil(target);
    return target;
}

int64_t CADisplayClock::lastRefreshWaitedFor() const {
    std::lock_guard g(lock_);
    return lastWaitedTime_;
}

int64_t CADisplayClock::spinMarginNs() const {
    std::lock_guard g(lock_);
    return marginNs_;
}

void CADisplayClock::noteSleepOverrun(int64_t overrunNs) {
    std::lock_guard g(lock_);
    noteOverrun(std::max<int64_t>(0, overrunNs));
}

void CADisplayClock::noteOverrun(int64_t overrun) {
    overruns_[overrunNext_] = overrun;
    overrunNext_ = (overrunNext_ + 1) % overruns_.size();
    overrunCount_ = std::min(overrunCount_ + 1, overruns_.size());
    if (overrunCount_ < 8) return;
    // Forty-nine sleeps in fifty end within the margin, with room for the
    // spin to begin. A frame counts as late once its wake-up is a few tens of
    // microseconds behind, and the wake-ups of a virtual machine straggle by
    // a few hundred microseconds once in twenty or thirty sleeps: covering
    // nineteen in twenty left one frame in seventy late, this one in a
    // hundred and twenty, for a tenth of a millisecond more spinning a frame.
    std::array<int64_t, kOverrunsKept> sorted = overruns_;
    auto end = sorted.begin() + static_cast<std::ptrdiff_t>(overrunCount_);
    auto at = sorted.begin() + static_cast<std::ptrdiff_t>(overrunCount_ * 49 / 50);
    std::nth_element(sorted.begin(), at, end);
    marginNs_ = std::clamp(*at + kSpinStart, kLeastMargin, kMostMargin);
}

int64_t CADisplayClock::waitUntil(int64_t deadline) {
    if (waitSource_) {
        waitSource_(deadline);
        return std::max<int64_t>(0, currentTime() - deadline);
    }
    useFineTimerSlack();
    const int64_t margin = spinMarginNs();
    int64_t t = now();
    int64_t slept = 0;
    if (deadline - t > margin) {
        const int64_t wake = deadline - margin;
        const timespec until{static_cast<time_t>(wake / kSecond), static_cast<long>(wake % kSecond)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        const int64_t woke = now();
        slept = woke - t;
        std::lock_guard g(lock_);
        noteOverrun(std::max<int64_t>(0, woke - wake));
        t = woke;
    }
    const int64_t spinFrom = t;
    while (t < deadline) {
        relax();
        t = now();
    }
    const int64_t late = t - deadline;
    std::lock_guard g(lock_);
    stats_.sleptNs += slept;
    stats_.spunNs += t - spinFrom;
    if (late > kLate) {
        ++stats_.lateWakes;
        stats_.worstLateNs = std::max(stats_.worstLateNs, late);
    }
    return late > kLate ? late : 0;
}

CADisplayClock::Statistics CADisplayClock::statistics() const {
    std::lock_guard g(lock_);
    return stats_;
}

void CADisplayClock::resetStatistics() {
    std::lock_guard g(lock_);
    stats_ = {};
}
