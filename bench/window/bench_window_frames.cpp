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
// The dashboard over the game: rounds of the game's own build with one more
// dashboard tab, a list of 10,000 players (birdgame_long_list), against a
// loopback social server (social_test_server, named in a scratch bundle's
// settings, the player's approval in the home): through the menus into a
// run that ends at once, then on the summary the Scores button opens the
// dashboard (move-in), every tab is switched to, the long list is flicked
// for 5 s (scroll) and the close button closes it (close). Interleaved with
// them, rounds of the same program on the same script without the Scores
// tap and what follows it ("the game alone"). For each phase, the frames of
// the same numbers are set side by side: the share of swap intervals over
// 25 ms, their 99th percentile and the processor time per frame, and the
// resident size (at most 20 MB above the game alone's while the list
// scrolls). These rounds run on the phone and on the large screen (the
// ipad profile, where the dashboard is a frame over the dimmed game), each
// screen's figures beside its own game alone; --device iphone|ipad runs one.
// A round whose dashboard did not show the list counts as failed; without
// every round of both, no ratio is printed and the program exits 1.
// --dashboard-only runs these rounds alone.
//
// Start-up: beside `birdgame`, the same game with the social client started
// only once its first frame is shown (BIRD_SOCIAL_START=late, "birdgame,
// client late"); each round's two start-ups to the first frame are set side
// by side and the median of those ratios taken (the client's files, offline
// store and keychain may delay the first frame by at most 10%); the medians
// of the two sides are printed beside it. The closed dashboard: `birdgame`
// (its client started, the dashboard never opened, so the view layer has
// nothing to draw) beside the same game whose client never starts
// (BIRD_SOCIAL_START=off, "birdgame, no client"): their processor time per
// frame once started (from the 120th frame; the client's start-up is the
// start-up figure's), each round's two neighbouring runs set side by side
// and the median of those ratios taken (at most 1.02); the whole runs'
// medians are printed beside it. The same pair runs headless on the game's
// fixed step too ("headless", "headless, no client"), where no swap interval
// hides a frame's cost, and is held to the same 1.02. --closed-only runs
// these figures alone (the three games and the two headless), so that many
// rounds fit in a short run.
//
// With --open-close N the game runs alone, headless on a fixed step: on the
// summary the dashboard is opened, its long list shown and closed, N times;
// the resident size after the last close is set beside the one after the
// first (on the phone, or the screen --device names).
//
// With --baseline PATH another build of birdgame (the one before a change)
// runs in the same rounds as "birdgame (baseline)"; with --dashboard-baseline
// PATH another build of birdgame_long_list runs the dashboard script in the
// same rounds as "dashboard (baseline)", its phases set beside the game alone
// as well.
//
// With --cold-cache every run starts with an empty shader cache (Mesa's on
// disk), as a first run on a machine does; otherwise the runs share one.
//
//   ./build/rel/bench/bench_window_frames [--rounds 5] [--frames 600] [--baseline PATH] [--cold-cache] [--dashboard-only]
//       [--closed-only] [--dashboard-baseline PATH] [--open-close 100] [--device iphone|ipad]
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
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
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

// Standard output to a pipe when asked for, else to `outPath` (or nowhere);
// standard error to `errPath` (or nowhere).
Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool captureOut,
            const std::string& outPath = "", const std::string& errPath = "") {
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
        posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.empty() ? "/dev/null" : errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// One phase of a round: frames [first, end) of the run.
struct Phase {
    double over25 = 0, p99Ms = 0, cpuMsPerFrame = 0, residentMB = 0;
    // The frames over 25 ms: their numbers and intervals, to tell which step of a phase is late.
    std::vector<std::pair<size_t, double>> late;
};

struct Round {
    std::vector<Phase> phases;
    double medianMs = 0, p99Ms = 0, over16 = 0, over25 = 0, callOver16 = 0, swapMedianMs = 0, swapP99Ms = 0,
           startupMs = 0, tenthMs = 0, longestMs = 0, cpuMsPerFrame = 0, spinUsPerFrame = -1;
    // Processor time per frame once started (from frame kSteadyFrom on), -1
    // where the log has no processor times.
    double steadyCpuMsPerFrame = -1;
    size_t frames = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())) - 1));
    return v[i];
}

double medianOf(const std::vector<Round>& rs, double Round::*field) {
    std::vector<double> v;
    for (auto& r : rs) v.push_back(r.*field);
    return percentile(v, 0.5);
}

// Each round's ratio of `field` in two sides' runs, which were neighbours:
// their median leaves out most of the machine's drift between rounds. Empty
// when a run of either side logged no value.
std::vector<double> pairedRatios(const std::vector<Round>& side, const std::vector<Round>& peer, double Round::*field) {
    std::vector<double> ratios;
    for (size_t k = 0; k < side.size() && k < peer.size(); ++k) {
        if (side[k].*field <= 0 || peer[k].*field <= 0) return {};
        ratios.push_back(side[k].*field / peer[k].*field);
    }
    return ratios;
}

// Reads a swap log; the first frames (the first of every texture and label
// is drawn then) are left out of the intervals but not of the start-up.
struct PhaseRange {
    const char* name;
    size_t first, end;
};

bool readRound(const std::string& path, int64_t spawned, Round& r, const std::vector<PhaseRange>& phases = {}) {
    std::ifstream in(path);
    std::string first;
    std::vector<std::pair<int64_t, int64_t>> swaps;
    std::vector<int64_t> cpu, resident;
    std::string line;
    while (std::getline(in, line)) {
        long long a = 0, b = 0, c = -1, d = -1;
        if (line.rfind("start ", 0) == 0) continue;
        if (line.rfind("pacing ", 0) == 0) {
            long long waits = 0, spun = 0;
            if (std::sscanf(line.c_str(), "pacing %lld %lld", &waits, &spun) == 2 && waits > 0)
                r.spinUsPerFrame = static_cast<double>(spun) / static_cast<double>(waits) / 1e3;
            continue;
        }
        if (std::sscanf(line.c_str(), "%lld %lld %lld %lld", &a, &b, &c, &d) >= 2) {
            swaps.emplace_back(a, b);
            cpu.push_back(c);
            resident.push_back(d);
        }
    }
    // Swap k ends frame k. Each phase: its intervals (into each of its
    // frames), the processor time over its frames and the largest resident size.
    for (const PhaseRange& p : phases) {
        if (p.first < 1 || p.end > swaps.size() || p.first >= p.end) return false;
        std::vector<double> v;
        int64_t largest = 0;
        for (size_t k = p.first; k < p.end; ++k) {
            v.push_back((swaps[k].second - swaps[k - 1].second) / 1e6);
            largest = std::max(largest, resident[k]);
        }
        Phase ph;
        for (size_t k = p.first; k < p.end; ++k)
            if (v[k - p.first] > 25.0) ph.late.emplace_back(k, v[k - p.first]);
        ph.over25 = 100.0 * std::count_if(v.begin(), v.end(), [](double d) { return d > 25.0; }) / v.size();
        ph.p99Ms = percentile(v, 0.99);
        if (cpu[p.end - 1] < 0 || cpu[p.first - 1] < 0 || largest <= 0) return false;
        ph.cpuMsPerFrame = (cpu[p.end - 1] - cpu[p.first - 1]) / 1e6 / static_cast<double>(p.end - p.first);
        ph.residentMB = static_cast<double>(largest) / (1 << 20);
        r.phases.push_back(ph);
    }
    constexpr size_t kSkip = 10, kSteadyFrom = 120;
    if (swaps.size() < kSkip + 10) return false;
    if (swaps.size() > kSteadyFrom + 60 && cpu[kSteadyFrom] >= 0 && cpu.back() >= 0)
        r.steadyCpuMsPerFrame =
            (cpu.back() - cpu[kSteadyFrom]) / 1e6 / static_cast<double>(swaps.size() - 1 - kSteadyFrom);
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


// ---- the dashboard rounds ---------------------------------------------------------

// Frames of the script (swap k ends frame k). The Scores tap comes long after
// the summary's buttons have flown in: the game's clock is the wall's, so a
// slow start only brings the summary sooner in frames.
constexpr int kScoresTap = 600, kDashboardFrames = 1200;
const std::vector<PhaseRange> kPhases = {
    {"move-in", kScoresTap + 2, kScoresTap + 62},
    {"tab switch", kScoresTap + 62, kScoresTap + 222},
    {"scroll", kScoresTap + 222, kScoresTap + 522},
    {"close", kScoresTap + 522, kScoresTap + 582},
};

std::string tap(int frame, int x, int y) {
    const std::string at = " 1 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " b" + at + std::to_string(frame + 2) + " e" + at;
}

// Where the script touches on one screen (landscape points, y up).
struct ScreenPoint {
    int x, y;
};
struct DashboardScreen {
    std::string name;    // in the printed figures
    std::string device;  // the game's --device, empty for its default (the phone)
    ScreenPoint play, fly, tutorial, startRun, scores;
    ScreenPoint tabs[4];  // Me, the long list, This Game, the long list again
    ScreenPoint flick;    // where each flick of the list starts
    int flickStep;        // points a frame, upwards
    ScreenPoint close;
};
// The phone: the dashboard fills the screen. The large screen: the game's
// buttons lie 2.133 and 2.4 times as far from the corner (its 1024 x 768
// points over the phone's 480 x 320), and the dashboard is a 640 x 480
// frame in the middle, the game dimmed round it.
const std::vector<DashboardScreen> kScreens = {
    {"phone", "", {240, 186}, {396, 34}, {240, 160}, {400, 160}, {330, 66},
     {{80, 16}, {400, 16}, {240, 16}, {400, 16}}, {240, 70}, 15, {468, 308}},
    {"large screen", "ipad", {512, 446}, {845, 82}, {512, 384}, {853, 384}, {704, 158},
     {{299, 171}, {725, 171}, {512, 171}, {725, 171}}, {512, 225}, 15, {820, 623}},
};

// "Play", "Fly!", the tutorial's three taps and the tap that starts the run;
// the bird falls at once and the summary follows.
std::string intoTheSummary(const DashboardScreen& d) {
    return tap(80, d.play.x, d.play.y) + tap(110, d.fly.x, d.fly.y) + tap(170, d.tutorial.x, d.tutorial.y) +
           tap(190, d.tutorial.x, d.tutorial.y) + tap(210, d.tutorial.x, d.tutorial.y) +
           tap(240, d.startRun.x, d.startRun.y);
}

// On the summary: Scores, then the tabs (Me, the long list, This Game, the
// long list again), 5 s of flicks up the list (a finger 15 points a frame for
// 12 frames, lifted, a new one 8 frames later), and the close button.
std::string dashboardScript(const DashboardScreen& d) {
    std::string s = intoTheSummary(d) + tap(kScoresTap, d.scores.x, d.scores.y);
    const int tabs = kScoresTap + 62;
    for (int k = 0; k < 4; ++k) s += tap(tabs + 40 * k, d.tabs[k].x, d.tabs[k].y);
    const std::string x = " 2 " + std::to_string(d.flick.x) + " ";
    for (int f = kScoresTap + 222; f + 20 <= kScoresTap + 522; f += 20) {
        s += std::to_string(f) + " b" + x + std::to_string(d.flick.y) + "\n";
        for (int i = 1; i <= 12; ++i)
            s += std::to_string(f + i) + " m" + x + std::to_string(d.flick.y + d.flickStep * i) + "\n";
        s += std::to_string(f + 13) + " e" + x + std::to_string(d.flick.y + d.flickStep * 12) + "\n";
    }
    return s + tap(kScoresTap + 522, d.close.x, d.close.y);
}

// The dashboard opened from the summary, its long list shown, and closed,
// `cycles` times, a cycle every kCycleFrames frames from the Scores tap.
constexpr int kCycleFrames = 130;
std::string openCloseScript(int cycles, const DashboardScreen& d) {
    std::string s = intoTheSummary(d);
    for (int k = 0; k < cycles; ++k) {
        const int at = kScoresTap + k * kCycleFrames;
        s += tap(at, d.scores.x, d.scores.y) + tap(at + 50, d.tabs[1].x, d.tabs[1].y) + tap(at + 80, d.close.x, d.close.y);
    }
    return s;
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The loopback social server with the product key and secret the game's
// bundle carries; answers its address, empty when it did not start.
std::string startSocialServer(const std::filesystem::path& scratch, pid_t& pid) {
    std::string key, secret;
    {
        NSAutoreleasePool pool;
        NSDictionary* deployment = NSDictionary::dictionaryWithContentsOfFile(std::string(BIRD_SOURCE_DIR) + "/resources/Deployment.plist");
        if (!deployment) return "";
        key = deployment->stringForKey("SocialProductKey");
        secret = deployment->stringForKey("SocialProductSecret");
    }
    const auto log = scratch / "social-server.log";
    Child c = spawn({SOCIAL_SERVER_PATH, "--data", (scratch / "social").string(), "--port", "0", "--consumer-key", key,
                     "--consumer-secret", secret},
                    {}, false, log.string());
    pid = c.pid;
    if (pid < 0) return "";
    const std::string marker = "Social server at ";
    for (int i = 0; i < 200; ++i) {
        const std::string text = readText(log);
        if (const size_t at = text.find(marker); at != std::string::npos) {
            const size_t end = text.find(' ', at + marker.size());
            if (end != std::string::npos) return text.substr(at + marker.size(), end - at - marker.size());
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return pid = -1, "";
        usleep(50000);
    }
    return "";
}

// The game's bundle linked into `bundle`, its tab file naming the long list
// in place of game discovery and its settings naming the server.
bool makeDashboardBundle(const std::filesystem::path& bundle, const std::string& serverUrl) {
    namespace fs = std::filesystem;
    const fs::path resources = fs::path(BIRD_SOURCE_DIR) / "resources", client = "OFResources_Universal.bundle";
    std::error_code ec;
    fs::create_directories(bundle / client, ec);
    // Without its manifest the bundle is not checked against the changed tab file.
    for (const auto& e : fs::directory_iterator(resources))
        if (e.path().filename() != client && e.path().filename() != "bundle.manifest")
            fs::create_symlink(e.path(), bundle / e.path().filename(), ec);
    for (const auto& e : fs::directory_iterator(resources / client))
        if (e.path().filename() != "TabBar.plist") fs::create_symlink(e.path(), bundle / client / e.path().filename(), ec);
    std::string tabs = readText(resources / client / "TabBar.plist");
    const std::string from = "<string>GameDiscovery</string>";
    const size_t at = tabs.find(from);
    if (ec || at == std::string::npos) return false;
    tabs.replace(at, from.size(), "<string>LongList</string>");
    std::ofstream(bundle / client / "TabBar.plist") << tabs;
    std::ofstream(bundle / "vuzovedev_internal_settings.xml")
        << "<config><environment-release><server-url>" << serverUrl << "</server-url></environment-release></config>\n";
    return fs::exists(bundle / "vuzovedev_internal_settings.xml");
}

// A home whose player approved the network on an earlier start.
void freshApprovedHome(const std::filesystem::path& home) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "Library/Preferences");
    std::ofstream(home / "Library/Preferences/BirdGame.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>VuzoVedevUserOptionUserRivorApproval</key><string>YES</string></dict></plist>\n";
}

std::string loadAverage() {
    std::string text = readText("/proc/loadavg");
    std::istringstream in(text);
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, frames = 600;
    std::string baseline, dashboardBaseline;
    std::string device;
    bool coldCache = false, dashboardOnly = false, closedOnly = false;
    int openClose = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--plain") && i + 2 < argc) return runPlain(std::atoi(argv[i + 1]), argv[i + 2], false);
        if (!std::strcmp(argv[i], "--plain-paced") && i + 2 < argc)
            return runPlain(std::atoi(argv[i + 1]), argv[i + 2], true);
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(30, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--baseline") && i + 1 < argc) baseline = argv[++i];
        else if (!std::strcmp(argv[i], "--cold-cache")) coldCache = true;
        else if (!std::strcmp(argv[i], "--dashboard-only")) dashboardOnly = true;
        else if (!std::strcmp(argv[i], "--closed-only")) closedOnly = true;
        else if (!std::strcmp(argv[i], "--dashboard-baseline") && i + 1 < argc) dashboardBaseline = argv[++i];
        else if (!std::strcmp(argv[i], "--open-close") && i + 1 < argc) openClose = std::max(2, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--device") && i + 1 < argc) device = argv[++i];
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

    // The social server and the bundle that names it, for the dashboard rounds.
    pid_t socialServer = -1;
    const std::string serverUrl = startSocialServer(scratch, socialServer);
    auto stopServers = [&] {
        if (socialServer > 0) kill(socialServer, SIGTERM), waitFor(socialServer);
        kill(xvfb, SIGTERM);
        waitFor(xvfb);
    };
    if (serverUrl.empty() || !makeDashboardBundle(scratch / "bundle", serverUrl)) {
        std::fprintf(stderr, "%s\n", serverUrl.empty() ? "the social server did not start"
                                                       : "the dashboard's bundle could not be made");
        stopServers();
        fs::remove_all(scratch);
        return 1;
    }
    // The screens whose dashboard rounds run (--device picks one).
    std::vector<DashboardScreen> screens;
    for (const DashboardScreen& d : kScreens)
        if (device.empty() || device == (d.device.empty() ? "iphone" : d.device)) screens.push_back(d);
    if (screens.empty()) {
        std::fprintf(stderr, "--device: iphone or ipad\n");
        stopServers();
        fs::remove_all(scratch);
        return 1;
    }
    for (size_t i = 0; i < screens.size(); ++i) {
        std::ofstream(scratch / ("dashboard-" + std::to_string(i) + ".touches")) << dashboardScript(screens[i]);
        std::ofstream(scratch / ("alone-" + std::to_string(i) + ".touches")) << intoTheSummary(screens[i]);
    }
    const std::string loadBefore = loadAverage();
    if (openClose > 0) {
        // The memory the dashboard leaves behind: the game headless on a
        // fixed step (nothing here is timed), its resident size at every frame.
        const int total = kScoresTap + openClose * kCycleFrames + 60;
        std::ofstream(scratch / "open-close.touches") << openCloseScript(openClose, screens.front());
        freshApprovedHome(scratch / "dashboard-home");
        const std::string log = (scratch / "swaps.log").string(), errLog = (scratch / "game.err").string();
        std::vector<std::string> args = {LONG_LIST_GAME_PATH, "--headless", "--fixed-step", "--frames", std::to_string(total),
                                         "--home", (scratch / "dashboard-home").string(), "--resources",
                                         (scratch / "bundle").string(), "--touches", (scratch / "open-close.touches").string()};
        if (!screens.front().device.empty()) args.insert(args.begin() + 1, {"--device", screens.front().device});
        Child c = spawn(args,
                        {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=0", "ALSOFT_DRIVERS=null", "BIRD_NETWORK=loopback",
                         "LD_PRELOAD=" + std::string(SWAP_TIMER_PATH), "BIRD_SWAP_LOG=" + log},
                        false, "", errLog);
        const int status = c.pid < 0 ? -1 : waitFor(c.pid);
        stopServers();
        std::vector<double> resident;
        for (std::istringstream in(readText(log)); in;) {
            long long a = 0, b = 0, cpu = 0, rss = -1;
            if (in >> a >> b >> cpu >> rss) resident.push_back(static_cast<double>(rss) / (1 << 20));
        }
        const std::string said = readText(errLog);
        size_t shown = 0;
        for (size_t at = said.find("LongList: 10000 rows shown"); at != std::string::npos; at = said.find("LongList", at + 1))
            ++shown;
        fs::remove_all(scratch);
        // Each cycle shows the list once (made anew with its dashboard) or the run says nothing.
        if (status != 0 || resident.size() < static_cast<size_t>(total) || shown != static_cast<size_t>(openClose)) {
            std::fprintf(stderr, "open and close: the run failed (exit %d, %zu frames of %d, the list shown %zu of %d times)\n",
                         status, resident.size(), total, shown, openClose);
            return 1;
        }
        // Just before the next Scores tap: the dashboard closed and its move-out done.
        auto closedAt = [&](int cycle) { return resident[static_cast<size_t>(kScoresTap + cycle * kCycleFrames - 1)]; };
        const double before = closedAt(0), first = closedAt(1), last = resident[static_cast<size_t>(total - 1)];
        const double open = *std::max_element(resident.begin() + kScoresTap, resident.begin() + kScoresTap + kCycleFrames);
        std::printf("open and close %d times on the %s, load average %s: resident before the first open %.1f MB, open on the "
                    "10,000-row list at most %.1f MB (%+.1f MB), after the first close %.1f MB, after the last %.1f MB: "
                    "%+.1f MB (at most +2) %s\n",
                    openClose, screens.front().name.c_str(), loadBefore.c_str(), before, open, open - before, first, last, last - first,
                    last - first <= 2.0 ? "met" : "MISSED");
        return 0;
    }

    struct System {
        std::string name;
        std::vector<std::string> args, env;
        bool dashboardRound = false, opensDashboard = false;
    };
    auto extended = [](std::vector<std::string> env, const std::vector<std::string>& extra) {
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    };
    // The drivers every game run shares, in a window or headless.
    const std::vector<std::string> drivers = {"LP_NUM_THREADS=0", "ALSOFT_DRIVERS=null",
                                              "MESA_SHADER_CACHE_DIR=" + (scratch / "cache").string()};
    const std::vector<std::string> common = extended(drivers, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
    auto with = [&](const std::vector<std::string>& extra) { return extended(common, extra); };
    const std::string game = BIRDGAME_PATH, timer = SWAP_TIMER_PATH;
    // The game's own rounds start as a player who answered before: a fresh
    // home's first start shows the approval screen over the game.
    freshApprovedHome(scratch / "home");
    const std::vector<std::string> gameArgs = {game, "--frames", std::to_string(frames), "--home", (scratch / "home").string(),
                                               "--resources", std::string(BIRD_SOURCE_DIR) + "/resources"};
    const std::string kDeferred = "birdgame, client late", kNoClient = "birdgame, no client";
    // The same game headless on its fixed step, as fast as it goes: no swap
    // interval hides a frame's cost there.
    const std::string kHeadless = "headless", kHeadlessNoClient = "headless, no client";
    std::vector<std::string> headlessArgs = gameArgs;
    headlessArgs.insert(headlessArgs.begin() + 1, {"--headless", "--fixed-step"});
    const std::vector<std::string> headlessEnv = extended(drivers, {"SDL_VIDEODRIVER=offscreen", "LD_PRELOAD=" + timer});
    std::vector<System> systems = {
        {"birdgame", gameArgs, with({"LD_PRELOAD=" + timer})},
        {"birdgame (EGL)", gameArgs, with({"LD_PRELOAD=" + timer, "BIRD_GL_PRESENT=egl"})},
        {kDeferred, gameArgs, with({"LD_PRELOAD=" + timer, "BIRD_SOCIAL_START=late"})},
        {kNoClient, gameArgs, with({"LD_PRELOAD=" + timer, "BIRD_SOCIAL_START=off"})},
        {kHeadless, headlessArgs, headlessEnv},
        {kHeadlessNoClient, headlessArgs, extended(headlessEnv, {"BIRD_SOCIAL_START=off"})},
        {"plain SDL2 window", {self, "--plain", std::to_string(frames), ""}, with({})},
        {"plain, paced", {self, "--plain-paced", std::to_string(frames), ""}, with({})},
    };
    if (!baseline.empty()) {
        std::vector<std::string> args = gameArgs;
        args[0] = baseline;
        systems.insert(systems.begin() + 1, {"birdgame (baseline)", args, with({"LD_PRELOAD=" + timer})});
    }
    if (dashboardOnly) systems.clear();
    if (closedOnly) {
        // The start-up and the closed dashboard alone: the three games in a
        // window and the two headless, many rounds side by side.
        std::vector<System> closed;
        for (auto& s : systems)
            if (s.name == "birdgame" || s.name == kDeferred || s.name == kNoClient || s.name == kHeadless ||
                s.name == kHeadlessNoClient)
                closed.push_back(s);
        systems = closed;
    }
    const std::string dashHome = (scratch / "dashboard-home").string();
    auto dashboardArgs = [&](size_t screen, const char* script, const std::string& program = LONG_LIST_GAME_PATH) {
        std::vector<std::string> args = {program, "--frames", std::to_string(kDashboardFrames), "--home",
                                         dashHome, "--resources", (scratch / "bundle").string(), "--touches",
                                         (scratch / (script + std::string("-") + std::to_string(screen) + ".touches")).string()};
        if (!screens[screen].device.empty()) args.insert(args.begin() + 1, {"--device", screens[screen].device});
        return args;
    };
    // Each screen's three sides of the dashboard rounds.
    auto aloneName = [&](size_t i) { return "game alone, " + screens[i].name; };
    auto dashboardName = [&](size_t i) { return "dashboard, " + screens[i].name; };
    auto baselineName = [&](size_t i) { return "dashboard (baseline), " + screens[i].name; };
    if (!closedOnly) {
        for (size_t i = 0; i < screens.size(); ++i) {
            systems.push_back({aloneName(i), dashboardArgs(i, "alone"),
                               with({"LD_PRELOAD=" + timer, "BIRD_NETWORK=loopback"}), true, false});
            systems.push_back({dashboardName(i), dashboardArgs(i, "dashboard"),
                               with({"LD_PRELOAD=" + timer, "BIRD_NETWORK=loopback"}), true, true});
            if (!dashboardBaseline.empty())
                systems.push_back({baselineName(i), dashboardArgs(i, "dashboard", dashboardBaseline),
                                   with({"LD_PRELOAD=" + timer, "BIRD_NETWORK=loopback"}), true, true});
        }
    }
    int dashboardFailures = 0;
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
            // Every dashboard round starts as the first after the approval: the same script fits them all.
            if (s.dashboardRound) freshApprovedHome(dashHome);
            const std::string errLog = (scratch / "game.err").string();
            const int64_t spawned = nowNs();
            Child c = spawn(args, env, false, "", s.dashboardRound ? errLog : "");
            double cpu = 0;
            const int status = c.pid < 0 ? -1 : waitFor(c.pid, &cpu);
            Round r;
            if (status != 0 || !readRound(log, spawned, r, s.dashboardRound ? kPhases : std::vector<PhaseRange>{})) {
                std::fprintf(stderr, "%s: no frames (exit %d)\n", s.name.c_str(), status);
                if (s.dashboardRound) {
                    // What the game said last tells why.
                    const std::string said = readText(errLog);
                    std::fprintf(stderr, "%s\n", said.substr(said.size() > 2000 ? said.size() - 2000 : 0).c_str());
                    ++dashboardFailures;
                }
                continue;
            }
            if (s.dashboardRound) {
                // The list's rows arrive once its tab shows: the dashboard opened and its tabs answered.
                const bool listShown = readText(errLog).find("LongList: 10000 rows shown") != std::string::npos;
                if (listShown != s.opensDashboard) {
                    std::fprintf(stderr, "%s: the dashboard's list %s\n", s.name.c_str(),
                                 listShown ? "showed without the Scores tap" : "never showed (the dashboard did not open)");
                    ++dashboardFailures;
                    continue;
                }
            }
            // The whole run's processor time (start-up included) over its frames.
            r.cpuMsPerFrame = cpu * 1e3 / (s.dashboardRound ? kDashboardFrames : frames);
            std::printf("round %d  %-20s  interval median %6.2f ms  p99 %6.2f ms  >16.7 ms %5.1f%%  >25 ms %5.1f%%  "
                        "calls >16.7 ms %5.1f%%  in swap %5.2f / p99 %5.2f ms  cpu %5.2f ms/frame  first frame %6.0f ms  "
                        "10th %6.0f ms  longest %6.1f ms",
                        round + 1, s.name.c_str(), r.medianMs, r.p99Ms, r.over16, r.over25, r.callOver16, r.swapMedianMs,
                        r.swapP99Ms, r.cpuMsPerFrame, r.startupMs, r.tenthMs, r.longestMs);
            if (r.spinUsPerFrame >= 0) std::printf("  spin %5.1f us/frame", r.spinUsPerFrame);
            if (r.steadyCpuMsPerFrame >= 0) std::printf("  cpu once started %5.2f ms/frame", r.steadyCpuMsPerFrame);
            for (size_t i = 0; i < r.phases.size(); ++i) {
                std::printf("\n    %-10s >25 ms %5.1f%%  p99 %6.2f ms  cpu %5.2f ms/frame  resident %6.1f MB", kPhases[i].name,
                            r.phases[i].over25, r.phases[i].p99Ms, r.phases[i].cpuMsPerFrame, r.phases[i].residentMB);
                if (!r.phases[i].late.empty()) std::printf("  late:");
                for (const auto& [frame, ms] : r.phases[i].late) std::printf(" %zu (%.0f ms)", frame, ms);
            }
            std::printf("\n");
            std::fflush(stdout);
            results[s.name].push_back(r);
        }
    }
    stopServers();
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

    // The client's start-up (its files, offline store and keychain) against
    // the same game starting it only once the first frame is shown.
    bool startupFailed = false;
    if (!dashboardOnly) {
        const auto& now = results["birdgame"];
        const auto& late = results[kDeferred];
        if (now.size() != static_cast<size_t>(rounds) || late.size() != static_cast<size_t>(rounds)) {
            std::printf("\nstart-up: rounds failed, no ratio from a partial run\n");
            startupFailed = true;
        } else {
            const double a = medianOf(now, &Round::startupMs), b = medianOf(late, &Round::startupMs);
            // Paired by round: the machine's drift between rounds moves a
            // first frame by more than the client does.
            const std::vector<double> ratios = pairedRatios(now, late, &Round::startupMs);
            if (ratios.empty()) {
                std::printf("\nstart-up: a run logged no first frame, no ratio from a partial run\n");
                startupFailed = true;
            } else {
                const double ratio = percentile(ratios, 0.5);
                std::printf("\nstart-up to the first frame, load average %s: with the client's start-up %.0f ms, with "
                            "it after the first frame %.0f ms (x%.3f); the rounds' ratios x%.3f (x%.3f - x%.3f) (at "
                            "most 1.10) %s\n",
                            loadAverage().c_str(), a, b, a / b, ratio, *std::min_element(ratios.begin(), ratios.end()),
                            *std::max_element(ratios.begin(), ratios.end()), ratio > 1.1 ? "MISSED" : "met");
            }
        }
    }

    // A started client with its dashboard closed against no client at all,
    // in a window and headless.
    auto closedFigure = [&](const char* what, const std::string& side, const std::string& peer) {
        const auto& now = results[side];
        const auto& none = results[peer];
        if (now.size() != static_cast<size_t>(rounds) || none.size() != static_cast<size_t>(rounds)) {
            std::printf("%s: rounds failed, no ratio from a partial run\n", what);
            startupFailed = true;
            return;
        }
        const double a = medianOf(now, &Round::cpuMsPerFrame), b = medianOf(none, &Round::cpuMsPerFrame);
        // Once started (the client's start-up is the start-up figure's),
        // paired by round.
        const std::vector<double> ratios = pairedRatios(now, none, &Round::steadyCpuMsPerFrame);
        if (ratios.empty()) {
            std::printf("%s: a run logged no processor times, no ratio from a partial run\n", what);
            startupFailed = true;
            return;
        }
        const double ratio = percentile(ratios, 0.5);
        std::printf("%s, load average %s, %d rounds: whole runs' cpu per frame with the client started %.2f ms, "
                    "without a client %.2f ms (x%.3f); once started %.2f and %.2f ms, the rounds' ratios x%.3f "
                    "(x%.3f - x%.3f) (at most 1.02) %s\n",
                    what, loadAverage().c_str(), rounds, a, b, a / b, medianOf(now, &Round::steadyCpuMsPerFrame),
                    medianOf(none, &Round::steadyCpuMsPerFrame), ratio, *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), ratio <= 1.02 ? "met" : "MISSED");
    };
    if (!dashboardOnly) {
        closedFigure("closed dashboard", "birdgame", kNoClient);
        closedFigure("closed dashboard, headless", kHeadless, kHeadlessNoClient);
    }

    if (closedOnly) return startupFailed ? 1 : 0;

    // The dashboard's phases beside the game alone over the same frames.
    // The dashboard's phases beside the game alone over the same frames, screen by screen.
    const int dashboardRounds = static_cast<int>(screens.size()) * (dashboardBaseline.empty() ? 2 : 3) * rounds;
    if (dashboardFailures > 0) {
        std::printf("\n%d of %d dashboard rounds failed: no ratio from a partial run\n", dashboardFailures, dashboardRounds);
        return 1;
    }
    auto median = [](const std::vector<Round>& rs, size_t phase, double Phase::*field) {
        std::vector<double> v;
        for (auto& r : rs) v.push_back(r.phases[phase].*field);
        return percentile(v, 0.5);
    };
    bool met = true;
    for (size_t screen = 0; screen < screens.size(); ++screen) {
        std::printf("\nthe dashboard over the game on the %s, load average %s before and %s after:\n",
                    screens[screen].name.c_str(), loadBefore.c_str(), loadAverage().c_str());
        const auto& alone = results[aloneName(screen)];
        const auto& dash = results[dashboardName(screen)];
        const auto& base = results[baselineName(screen)];
        if (alone.size() != static_cast<size_t>(rounds) || dash.size() != static_cast<size_t>(rounds) ||
            (!dashboardBaseline.empty() && base.size() != static_cast<size_t>(rounds))) {
            std::printf("rounds failed: no ratio from a partial run\n");
            return 1;
        }
        for (size_t i = 0; i < kPhases.size(); ++i) {
            const double o25a = median(alone, i, &Phase::over25), o25d = median(dash, i, &Phase::over25);
            const double cpua = median(alone, i, &Phase::cpuMsPerFrame), cpud = median(dash, i, &Phase::cpuMsPerFrame);
            const bool ok = o25d - o25a <= 1.0 && cpud <= 1.5 * cpua;
            met = met && ok;
            std::printf("%-10s game alone >25 ms %5.2f %%, p99 %6.2f ms, cpu %5.2f ms/frame | dashboard >25 ms %5.2f %%, "
                        "p99 %6.2f ms, cpu %5.2f ms/frame | >25 ms %+5.2f points (at most +1), cpu x%.2f (at most 1.5) %s\n",
                        kPhases[i].name, o25a, median(alone, i, &Phase::p99Ms), cpua, o25d, median(dash, i, &Phase::p99Ms),
                        cpud, o25d - o25a, cpud / cpua, ok ? "met" : "MISSED");
            if (!dashboardBaseline.empty()) {
                const double o25b = median(base, i, &Phase::over25), cpub = median(base, i, &Phase::cpuMsPerFrame);
                std::printf("%-10s baseline  >25 ms %5.2f %%, p99 %6.2f ms, cpu %5.2f ms/frame | >25 ms %+5.2f points, "
                            "cpu x%.2f against the game alone\n",
                            "", o25b, median(base, i, &Phase::p99Ms), cpub, o25b - o25a, cpub / cpua);
            }
        }
        const size_t scroll = 2;
        const double grown = median(dash, scroll, &Phase::residentMB) - median(alone, scroll, &Phase::residentMB);
        std::printf("resident while the 10,000-row list scrolls: %.1f MB, the game alone %.1f MB: %+.1f MB (at most +20) %s\n",
                    median(dash, scroll, &Phase::residentMB), median(alone, scroll, &Phase::residentMB), grown,
                    grown <= 20 ? "met" : "MISSED");
        met = met && grown <= 20;
        if (!dashboardBaseline.empty())
            std::printf("the baseline's resident: %+.1f MB\n",
                        median(base, scroll, &Phase::residentMB) - median(alone, scroll, &Phase::residentMB));
    }
    std::printf("the dashboard's targets %s\n", met ? "met" : "MISSED");
    return startupFailed ? 1 : 0;
}
