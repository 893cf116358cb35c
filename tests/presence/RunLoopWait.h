#pragma once
// Turns the calling thread's run loop until `done` holds; answers `done()`.
// The wait gives up only on something that never happens: a loaded machine
// can keep a broker's reply or the peer's thread back for many seconds, so
// no wait ends sooner than a minute, whatever `seconds` the caller expects.
#include <algorithm>
#include <chrono>
#include <functional>

#include "Foundation/NSRunLoop.h"

inline constexpr double kLeastPatienceSeconds = 60;

inline bool runLoopUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(seconds, kLeastPatienceSeconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        NSRunLoop::currentRunLoop()->runOnce(0.02);
    }
    return true;
}

// Turns the loop for a while whatever happens (to show that nothing does, or
// to let what is queued on it run): at least `seconds` and at least ten
// turns, so that a thread the machine kept waiting still works its loop.
inline void runLoopFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int turns = 0; turns < 10 || std::chrono::steady_clock::now() < end; ++turns)
        NSRunLoop::currentRunLoop()->runOnce(0.02);
}
