// The game's frames in a window beside a plain SDL2 window, in one run on a
// private Xvfb server (Mesa's software rasteriser draws both):
// - `birdgame` in a 960 x 640 window for a number of frames, its buffer
//   swaps timed from the outside (the swap timer is preloaded into it), once
//   presenting the way it chooses (GLX where the driver makes an ES context
//   there) and once made to present through EGL (BIRD_GL_PRESENT=egl);
// - a plain SDL2 window of the same size drawing a full-window background
//   and 34 blended sprites (the game's mean) with SDL's renderer, paced at
//   60 Hz the simple way (draw, swap, sleep to the next refresh);
// - the same plain window paced as the game paces its frames (drawing
//   finished, then the swap at the display clock's refresh, CADisplayClock),
//   so that what is left of the intervals' spread is seen to be the X
//   server's and not the pacing's.
// Rounds are interleaved (the order turns every round) so that the load of
// the machine falls on all of them alike. For each: the intervals between
// the swaps' returns (the frame is with the server then) with their median
// and 99th percentile, the share over 16.7 ms (and over 25 ms: a refresh
// missed), the same share for the intervals between the swap calls (the
// frame handed over), the time inside the swap call, the processor time per
// frame (user and system, all threads), the pacing's spin per frame where
// the program reports it, the start-up to the first frame's swap and to the
// tenth's, and the longest interval of the run (the first frames included:
// a shader compiled for something new on the screen shows there);
// medians over the rounds with their spread.
//
// With --baseline PATH another build of birdgame (the one before a change)
// runs in the same rounds as "birdgame (baseline)".
//
// With --cold-cache every run starts with an empty shader cache (Mesa's on
// disk), as a first run on a machine does; otherwise the runs share one.
//
//   ./build/rel/bench/bench_window_frames [--rounds 5] [--frames 600] [--baseline PATH] [--cold-cache]
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "QuartzCore/CADisplayClock.h"

extern char** environ;

namespace {

constexpr int kWidth = 960, kHeight = 640, kSprites = 34;
constexpr double kPeriodNs = 1e9 / 60.0;

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ---- the plain window ---------------------------------------------------------

using GLFinish = void (*)();

int runPlain(int frames, const char* logPath, bool paced) {
    const int64_t started = nowNs();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::fprintf(stderr, "plain: %s\n", SDL_GetError()), 1;
    SDL_Window* window = SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return std::fprintf(stderr, "plain: %s\n", SDL_GetError()), 1;
    // A background gradient and a round sprite with soft (premultiplied-looking) edges.
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(y) * kWidth + x] = 0xff000000u | (static_cast<uint32_t>(y * 255 / kHeight) << 16) |
                                                         (static_cast<uint32_t>(x * 255 / kWidth) << 8) | 0x60u;
    SDL_Texture* background =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    SDL_UpdateTexture(background, nullptr, pixels.data(), kWidth * 4);
    constexpr int kSide = 64;
    std::vector<uint32_t> sprite(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - kSide / 2 + 0.5, y - kSide / 2 + 0.5) / (kSide / 2);
            const auto a = static_cast<uint32_t>(std::clamp((1.0 - d) * 2, 0.0, 1.0) * 255);
            sprite[static_cast<size_t>(y) * kSide + x] = (a << 24) | 0xffd040u;
        }
    SDL_Texture* spriteTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_UpdateTexture(spriteTexture, nullptr, sprite.data(), kSide * 4);
    SDL_SetTextureBlendMode(spriteTexture, SDL_BLENDMODE_BLEND);
    SDL_ShowWindow(window);
    // SDL's renderer draws with GL here; its context is current on this thread.
    auto glFinish = reinterpret_cast<GLFinish>(SDL_GL_GetProcAddress("glFinish"));
    if (paced && !glFinish) return std::fprintf(stderr, "plain: no glFinish\n"), 1;
    CADisplayClock& clock = CADisplayClock::shared();

    std::vector<int64_t> called, returned;
    called.reserve(frames);
    returned.reserve(frames);
    const int64_t origin = nowNs();
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderCopy(renderer, background, nullptr, nullptr);
        for (int i = 0; i < kSprites; ++i) {
            const double phase = f * 0.02 + i * 0.7;
            SDL_Rect r{static_cast<int>(kWidth / 2 + std::cos(phase) * (kWidth / 2 - kSide)) - kSide / 2,
                       static_cast<int>(kHeight / 2 + std::sin(phase * 1.3) * (kHeight / 2 - kSide)) - kSide / 2, kSide,
                       kSide};
            SDL_RenderCopy(renderer, spriteTexture, nullptr, &r);
        }
        if (paced) {
            // As the game: the drawing done, then the swap at the refresh.
            SDL_RenderFlush(renderer);
            glFinish();
            clock.waitForNextRefresh();
        }
        called.push_back(nowNs());
        SDL_RenderPresent(renderer);
        returned.push_back(nowNs());
        if (paced) continue;
        // The next refresh of a 60 Hz grid, as a display link would wake.
        const int64_t next = origin + static_cast<int64_t>(std::ceil((nowNs() - origin) / kPeriodNs) * kPeriodNs);
        timespec t{static_cast<time_t>(next / 1000000000), static_cast<long>(next % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
    }
    std::ofstream log(logPath);
    log << "start " << started << "\n";
    if (paced) {
        const CADisplayClock::Statistics stats = clock.statistics();
        log << "pacing " << stats.waits << " " << stats.spunNs << " " << stats.missedRefreshes << " " << stats.lateWakes
            << "\n";
    }
    for (size_t i = 0; i < returned.size(); ++i) log << called[i] << " " << returned[i] << "\n";
    SDL_DestroyTexture(spriteTexture);
    SDL_DestroyTexture(background);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// ---- the driver -----------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's standard output, when asked for
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool captureOut) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        bool overridden = false;
        for (auto& o : env) overridden = overridden || s.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!overridden) envStrings.push_back(s);
    }
    for (auto& o : env) envStrings.push_back(o);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOut && pipe(pipeFds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    c.out = pipeFds[0];
    return c;
}

int waitFor(pid_t pid, double* cpuSeconds = nullptr) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return -1;
    if (cpuSeconds)
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Round {
    double medianMs = 0, p99Ms = 0, over16 = 0, over25 = 0, callOver16 = 0, swapMedianMs = 0, swapP99Ms = 0,
           startupMs = 0, tenthMs = 0, longestMs = 0, cpuMsPerFrame = 0, spinUsPerFrame = -1;
    size_t frames = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())) - 1));
    return v[i];
}

// Reads a swap log; the first frames (the first of every texture and label
// is drawn then) are left out of the intervals but not of the start-up.
bool readRound(const std::string& path, int64_t spawned, Round& r) {
    std::ifstream in(path);
    std::string first;
    std::vector<std::pair<int64_t, int64_t>> swaps;
    std::string line;
    while (std::getline(in, line)) {
        long long a = 0, b = 0;
        if (line.rfind("start ", 0) == 0) continue;
        if (line.rfind("pacing ", 0) == 0) {
            long long waits = 0, spun = 0;
            if (std::sscanf(line.c_str(), "pacing %lld %lld", &waits, &spun) == 2 && waits > 0)
                r.spinUsPerFrame = static_cast<double>(spun) / static_cast<double>(waits) / 1e3;
            continue;
        }
        if (std::sscanf(line.c_str(), "%lld %lld", &a, &b) == 2) swaps.emplace_back(a, b);
    }
    constexpr size_t kSkip = 10;
    if (swaps.size() < kSkip + 10) return false;
    r.startupMs = (swaps[0].second - spawned) / 1e6;
    r.tenthMs = (swaps[9].second - spawned) / 1e6;
    for (size_t i = 1; i < swaps.size(); ++i)
        r.longestMs = std::max(r.longestMs, (swaps[i].second - swaps[i - 1].second) / 1e6);
    std::vector<double> intervals, callIntervals, inSwap;
    for (size_t i = kSkip + 1; i < swaps.size(); ++i) {
        intervals.push_back((swaps[i].second - swaps[i - 1].second) / 1e6);
        callIntervals.push_back((swaps[i].first - swaps[i - 1].first) / 1e6);
        inSwap.push_back((swaps[i].second - swaps[i].first) / 1e6);
    }
    r.frames = intervals.size();
    r.medianMs = percentile(intervals, 0.5);
    r.p99Ms = percentile(intervals, 0.99);
    r.over16 = 100.0 * std::count_if(intervals.begin(), intervals.end(), [](double d) { return d > 16.7; }) / intervals.size();
    r.over25 = 100.0 * std::count_if(intervals.begin(), intervals.end(), [](double d) { return d > 25.0; }) / intervals.size();
    r.callOver16 = 100.0 * std::count_if(callIntervals.begin(), callIntervals.end(), [](double d) { return d > 16.7; }) /
                   callIntervals.size();
    r.swapMedianMs = percentile(inSwap, 0.5);
    r.swapP99Ms = percentile(inSwap, 0.99);
    return true;
}

std::string startXvfb(pid_t& pid) {
    Child server = spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                         true);
    pid = server.pid;
    if (server.pid < 0) return "";
    std::string number;
    char c = 0;
    while (read(server.out, &c, 1) == 1 && c != '\n') number += c;
    close(server.out);
    return number.empty() ? "" : ":" + number;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, frames = 600;
    std::string baseline;
    bool coldCache = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--plain") && i + 2 < argc) return runPlain(std::atoi(argv[i + 1]), argv[i + 2], false);
        if (!std::strcmp(argv[i], "--plain-paced") && i + 2 < argc)
            return runPlain(std::atoi(argv[i + 1]), argv[i + 2], true);
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(30, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--baseline") && i + 1 < argc) baseline = argv[++i];
        else if (!std::strcmp(argv[i], "--cold-cache")) coldCache = true;
    }
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        std::fprintf(stderr, "Xvfb is not installed (scripts/install-deps installs xvfb)\n");
        return 1;
    }
    pid_t xvfb = -1;
    const std::string display = startXvfb(xvfb);
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    namespace fs = std::filesystem;
    char scratchTemplate[] = "/tmp/bench_window_frames.XXXXXX";
    const fs::path scratch = mkdtemp(scratchTemplate);
    fs::create_directories(scratch / "home");
    const std::string self = fs::canonical("/proc/self/exe").string();

    struct System {
        std::string name;
        std::vector<std::string> args, env;
    };
    const std::vector<std::string> common = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LP_NUM_THREADS=0",
                                             "ALSOFT_DRIVERS=null", "MESA_SHADER_CACHE_DIR=" + (scratch / "cache").string()};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> env = common;
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    };
    const std::string game = BIRDGAME_PATH, timer = SWAP_TIMER_PATH;
    const std::vector<std::string> gameArgs = {game, "--frames", std::to_string(frames), "--home", (scratch / "home").string(),
                                               "--resources", BIRD_SOURCE_DIR "/resources"};
    std::vector<System> systems = {
        {"birdgame", gameArgs, with({"LD_PRELOAD=" + timer})},
        {"birdgame (EGL)", gameArgs, with({"LD_PRELOAD=" + timer, "BIRD_GL_PRESENT=egl"})},
        {"plain SDL2 window", {self, "--plain", std::to_string(frames), ""}, with({})},
        {"plain, paced", {self, "--plain-paced", std::to_string(frames), ""}, with({})},
    };
    if (!baseline.empty()) {
        std::vector<std::string> args = gameArgs;
        args[0] = baseline;
        systems.insert(systems.begin() + 1, {"birdgame (baseline)", args, with({"LD_PRELOAD=" + timer})});
    }
    std::map<std::string, std::vector<Round>> results;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < systems.size(); ++k) {
            const System& s = systems[(k + static_cast<size_t>(round)) % systems.size()];
            const std::string log = (scratch / "swaps.log").string();
            fs::remove(log);
            std::vector<std::string> args = s.args, env = s.env;
            if (args.back().empty()) args.back() = log;
            env.push_back("BIRD_SWAP_LOG=" + log);
            if (coldCache) fs::remove_all(scratch / "cache");
            const int64_t spawned = nowNs();
            Child c = spawn(args, env, false);
            double cpu = 0;
            const int status = c.pid < 0 ? -1 : waitFor(c.pid, &cpu);
            Round r;
            if (status != 0 || !readRound(log, spawned, r)) {
                std::fprintf(stderr, "%s: no frames (exit %d)\n", s.name.c_str(), status);
                continue;
            }
            // The whole run's processor time (start-up included) over its frames.
            r.cpuMsPerFrame = cpu * 1e3 / frames;
            std::printf("round %d  %-20s  interval median %6.2f ms  p99 %6.2f ms  >16.7 ms %5.1f%%  >25 ms %5.1f%%  "
                        "calls >16.7 ms %5.1f%%  in swap %5.2f / p99 %5.2f ms  cpu %5.2f ms/frame  first frame %6.0f ms  "
                        "10th %6.0f ms  longest %6.1f ms",
                        round + 1, s.name.c_str(), r.medianMs, r.p99Ms, r.over16, r.over25, r.callOver16, r.swapMedianMs,
                        r.swapP99Ms, r.cpuMsPerFrame, r.startupMs, r.tenthMs, r.longestMs);
            if (r.spinUsPerFrame >= 0) std::printf("  spin %5.1f us/frame", r.spinUsPerFrame);
            std::printf("\n");
            std::fflush(stdout);
            results[s.name].push_back(r);
        }
    }
    kill(xvfb, SIGTERM);
    waitFor(xvfb);
    fs::remove_all(scratch);

    std::printf("\nmedian over %d rounds (min - max), %d frames each, %d x %d window:\n", rounds, frames, kWidth, kHeight);
    auto summary = [](const std::vector<Round>& rs, double Round::*field) {
        std::vector<double> v;
        for (auto& r : rs) v.push_back(r.*field);
        char text[64];
        std::snprintf(text, sizeof text, "%.2f (%.2f - %.2f)", percentile(v, 0.5), *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    for (auto& s : systems) {
        const auto& rs = results[s.name];
        if (rs.empty()) continue;
        std::printf("%-20s interval median %s ms, p99 %s ms, >16.7 ms %s %%, >25 ms %s %%, calls >16.7 ms %s %%, "
                    "in swap %s ms, cpu %s ms/frame, first frame %s ms, 10th frame %s ms, longest %s ms",
                    s.name.c_str(), summary(rs, &Round::medianMs).c_str(), summary(rs, &Round::p99Ms).c_str(),
                    summary(rs, &Round::over16).c_str(), summary(rs, &Round::over25).c_str(),
                    summary(rs, &Round::callOver16).c_str(), summary(rs, &Round::swapMedianMs).c_str(),
                    summary(rs, &Round::cpuMsPerFrame).c_str(), summary(rs, &Round::startupMs).c_str(),
                    summary(rs, &Round::tenthMs).c_str(), summary(rs, &Round::longestMs).c_str());
        if (rs.front().spinUsPerFrame >= 0) std::printf(", spin %s us/frame", summary(rs, &Round::spinUsPerFrame).c_str());
        std::printf("\n");
    }
    return 0;
}
