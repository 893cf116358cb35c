#pragma once
// Turns the calling thread's run loop until `done` holds or `seconds` of real
// time passed; answers `done()`.
#include <chrono>
#include <functional>

#include "Foundation/NSRunLoop.h"

inline bool runLoopUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        NSRunLoop::currentRunLoop()->runOnce(0.02);
    }
    return true;
}

// Turns the loop for a while whatever happens (to show that nothing does).
inline void runLoopFor(double seconds) {
    runLoopUntil([] { return false; }, seconds);
}
