// Preloaded into a program (LD_PRELOAD) to time its buffer swaps from the
// outside: every SDL_GL_SwapWindow is timed on the monotonic clock (the
// moment it is called and the moment it returns), and the times are written
// as text to the file named by BIRD_SWAP_LOG when the program ends. Nothing
// else of the program changes.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Log {
    std::vector<int64_t> called, returned;
    Log() {
        called.reserve(1 << 16);
        returned.reserve(1 << 16);
    }
    ~Log() {
        const char* path = std::getenv("BIRD_SWAP_LOG");
        if (!path) return;
        if (FILE* f = std::fopen(path, "w")) {
            for (size_t i = 0; i < returned.size(); ++i)
                std::fprintf(f, "%lld %lld\n", static_cast<long long>(called[i]), static_cast<long long>(returned[i]));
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
    const int64_t before = nowNs();
    if (real) real(window);
    l.called.push_back(before);
    l.returned.push_back(nowNs());
}
