// Preloaded into a program (LD_PRELOAD) to time its buffer swaps from the
// outside: every SDL_GL_SwapWindow is timed on the monotonic clock (the
// moment it is called and the moment it returns), with the process's
// processor time (all threads) and its resident size at the return, and the
// lines "called returned cpu-ns resident-bytes" are written as text to the
// file named by BIRD_SWAP_LOG when the program ends. Nothing else of the
// program changes.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int64_t clockNs(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Log {
    std::vector<int64_t> called, returned, cpu, resident;
    int statm = -1;
    long page = 4096;
    Log() {
        called.reserve(1 << 16);
        returned.reserve(1 << 16);
        cpu.reserve(1 << 16);
        resident.reserve(1 << 16);
        statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        page = sysconf(_SC_PAGESIZE);
    }
    // One read of a file kept open: a few microseconds, alike for every program timed.
    int64_t residentBytes() const {
        char text[128];
        const ssize_t n = statm >= 0 ? pread(statm, text, sizeof text - 1, 0) : -1;
        if (n <= 0) return -1;
        text[n] = 0;
        long long size = 0, rss = 0;
        return std::sscanf(text, "%lld %lld", &size, &rss) == 2 ? rss * page : -1;
    }
    ~Log() {
        const char* path = std::getenv("BIRD_SWAP_LOG");
        if (!path) return;
        if (FILE* f = std::fopen(path, "w")) {
            for (size_t i = 0; i < returned.size(); ++i)
                std::fprintf(f, "%lld %lld %lld %lld\n", static_cast<long long>(called[i]),
                             static_cast<long long>(returned[i]), static_cast<long long>(cpu[i]),
                             static_cast<long long>(resident[i]));
            std::fclose(f);
        }
    }
};

Log& log() {
    static Log l;
    return l;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    Log& l = log();
    const int64_t before = clockNs(CLOCK_MONOTONIC);
    if (real) real(window);
    l.called.push_back(before);
    l.returned.push_back(clockNs(CLOCK_MONOTONIC));
    l.cpu.push_back(clockNs(CLOCK_PROCESS_CPUTIME_ID));
    l.resident.push_back(l.residentBytes());
}
