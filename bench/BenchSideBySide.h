#pragma once
// Two (or more) ways of doing the same work, measured side by side in one
// process: each side runs in turn, rounds interleaved (the order alternating),
// so that load from elsewhere on the machine falls on all of them. The medians
// of the thread's CPU time per call are printed with each side's ratio to the
// last side (the peer; above 1 is slower). CPU time, because on a loaded
// machine wall time mostly measures waits for a processor.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Side {
    const char* name;
    std::function<void()> run;
};

inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double secondsOf(const std::function<void()>& f, long reps) {
    const double start = threadSeconds();
    for (long i = 0; i < reps; ++i) f();
    return threadSeconds() - start;
}

// Each round runs every side for about `roundSeconds`. Answers the medians
// (seconds per call), in the sides' order.
inline std::vector<double> compareSides(const std::string& title, std::size_t bytes, const std::vector<Side>& sides,
                                        int rounds = 41, double roundSeconds = 0.005) {
    std::vector<long> reps;
    for (const Side& side : sides) {
        side.run();  // warm up
        long n = 1;
        while (secondsOf(side.run, n) < roundSeconds) n *= 2;
        reps.push_back(n);
    }
    std::vector<std::vector<double>> times(sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const std::size_t k = (r & 1) ? sides.size() - 1 - i : i;
            times[k].push_back(secondsOf(sides[k].run, reps[k]) / double(reps[k]));
        }
    }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    std::printf("%s\n", title.c_str());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const double s = medians[i];
        std::printf("  %-34s %12.3f us %10.1f MB/s", sides[i].name, s * 1e6, double(bytes) / s / 1e6);
        if (i + 1 < sides.size()) std::printf("   ratio %.2f", s / medians.back());
        std::printf("\n");
    }
    std::fflush(stdout);
    return medians;
}

inline std::string sizeName(std::size_t n) {
    if (n >= (std::size_t(1) << 20)) return std::to_string(n >> 20) + " MB";
    if (n >= 1024) return std::to_string(n >> 10) + " KB";
    return std::to_string(n) + " B";
}

}  // namespace bench
