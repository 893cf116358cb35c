// The random player: touches a person could make, in answer to what the game
// shows. It reads the game's "controls" lines (BIRD_CONTROLS_EVERY=N, see
// libs/GameEngine/GameEngineControlsDump.h) on its standard input and, for
// each, writes the touches of the next N frames to its standard output, which
// is the game's touch script read through a pipe. Every line it writes is also
// kept in the record file, an ordinary touch script: the same game and the
// same seed give the same touches, and with --fixed-step the record replays
// the run exactly without the player.
//
//   bird_random_player --seed S --every N [--frames N] [--device iphone|ipad] [--record FILE] [--log FILE]
//
// With --frames (the game's) it ends once it has written touches up to the
// last frame, rather than waiting for the game's output to close, which the
// game's children (its web view's processes) may hold open a while longer.
//
// Taps aim at the controls on screen, the ones not yet tried on that screen
// first; now and then a drag, a flick, a long press, a tap anywhere, typing
// on the keyboard when it is up, a hold on the right half during a run, and
// the back (top left) and close (top right) corners, more often the longer
// one screen stays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rng {
    uint64_t s;
    uint64_t next() {
        // splitmix64: small, and the same everywhere.
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Dump {
    long frame = 0;
    double cpuMs = 0;
    std::string screen;
    bool keyboard = false;
    Rect keyboardRect;
    std::vector<Rect> controls;
};

bool parseDump(const std::string& line, Dump& d) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "controls") return false;
    if (!(in >> d.frame >> d.cpuMs >> d.screen)) return false;
    std::string token;
    std::vector<int> numbers;
    while (in >> token) {
        if (token == "keyboard") {
            d.keyboard = true;
            in >> d.keyboardRect.x >> d.keyboardRect.y >> d.keyboardRect.w >> d.keyboardRect.h;
            continue;
        }
        numbers.push_back(std::atoi(token.c_str()));
    }
    for (std::size_t i = 0; i + 3 < numbers.size(); i += 4)
        d.controls.push_back({numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3]});
    return true;
}

struct Player {
    Player(uint64_t seed, int w, int h, long n) : rng{seed}, width(w), height(h), every(n) {}
    Rng rng;
    int width, height;
    long every;
    std::ostream* record = nullptr;
    std::map<std::string, int> tapped;  // screen and control -> taps
    std::map<std::string, long> screens;
    std::map<std::string, long> gestures;
    std::string lastScreen;
    int sameScreenChunks = 0;
    long frames = 0;
    double longestFrameMs = 0;
    std::string out;

    void emit(long frame, const char* phase, int finger, double x, double y) {
        x = std::fmin(std::fmax(x, 0.0), width - 1.0);
        y = std::fmin(std::fmax(y, 0.0), height - 1.0);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%ld %s %d %.1f %.1f\n", frame, phase, finger, x, y);
        out += buf;
    }
    void tapAt(long f, double x, double y, int hold = 2) {
        emit(f, "b", 1, x, y);
        emit(f + hold, "e", 1, x, y);
    }
    void stroke(long f, double x0, double y0, double x1, double y1, int steps, int framesPerStep) {
        emit(f, "b", 1, x0, y0);
        for (int i = 1; i <= steps; ++i)
            emit(f + i * framesPerStep, "m", 1, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        emit(f + steps * framesPerStep + 1, "e", 1, x1, y1);
    }
    // A point well inside the rectangle, as a finger lands on a button.
    void inside(const Rect& r, double& x, double& y) {
        x = r.x + r.w * (0.25 + 0.5 * rng.unit());
        y = r.y + r.h * (0.25 + 0.5 * rng.unit());
    }
    std::string key(const std::string& screen, const Rect& r) {
        return screen + " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
               std::to_string(r.h);
    }
    // The control least tapped on this screen wins most often.
    int pickControl(const Dump& d) {
        std::vector<double> weights;
        double total = 0;
        for (const Rect& r : d.controls) {
            const int n = tapped[key(d.screen, r)];
            const double w = 1.0 / ((1.0 + n) * (1.0 + n));
            weights.push_back(w);
            total += w;
        }
        double pick = rng.unit() * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (pick < weights[i]) return static_cast<int>(i);
            pick -= weights[i];
        }
        return static_cast<int>(weights.size()) - 1;
    }
    // The control nearest a corner (top left for back, top right for close).
    int cornerControl(const Dump& d, bool right) {
        int best = -1;
        double bestDistance = 1e9;
        for (std::size_t i = 0; i < d.controls.size(); ++i) {
            const Rect& r = d.controls[i];
            const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
            const double dx = right ? width - cx : cx, dy = height - cy;
            if (dy > 80 || dx > width / 4.0) continue;
            const double distance = dx + dy;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    void chunk(const Dump& d) {
        frames = d.frame;
        longestFrameMs = std::fmax(longestFrameMs, d.cpuMs);
        ++screens[d.screen];
        sameScreenChunks = d.screen == lastScreen ? sameScreenChunks + 1 : 0;
        lastScreen = d.screen;
        const long f = d.frame + rng.below(3);
        const long end = d.frame + every;  // every touch of this chunk ends before it
        // The main menu fades in first: nothing before frame 80.
        if (d.frame >= 80) {
            const bool playing = d.screen.find("Game") != std::string::npos && d.controls.size() <= 1;
            // The longer one screen stays, the likelier a way out.
            const double stuck = sameScreenChunks > 8 ? std::min(200.0, 10.0 * (sameScreenChunks - 8)) : 0;
            struct Choice {
                const char* name;
                double weight;
            } choices[] = {
                {"tap", d.controls.empty() ? 0.0 : 55.0},
                {"tap-anywhere", 8},
                {"drag", 10},
                {"flick", 5},
                {"long-press", d.controls.empty() ? 0.0 : 4.0},
                {"back", 6 + stuck},
                {"close", 4 + stuck},
                {"type", d.keyboard ? 30.0 : 0.0},
                {"hold", playing ? 15.0 : 0.0},
                {"idle", 8},
            };
            double total = 0;
            for (auto& c : choices) total += c.weight;
            double pick = rng.unit() * total;
            std::string chosen = "idle";
            for (auto& c : choices) {
                if (pick < c.weight) {
                    chosen = c.name;
                    break;
                }
                pick -= c.weight;
            }
            double x = 0, y = 0;
            if (chosen == "tap" || chosen == "long-press") {
                const Rect& r = d.controls[pickControl(d)];
                ++tapped[key(d.screen, r)];
                inside(r, x, y);
                tapAt(f, x, y, chosen == "tap" ? 2 : static_cast<int>(std::min<long>(36, end - f - 2)));
            } else if (chosen == "tap-anywhere") {
                tapAt(f, rng.below(width), rng.below(height));
            } else if (chosen == "drag" || chosen == "flick") {
                const bool flick = chosen == "flick";
                const double x0 = width * (0.2 + 0.6 * rng.unit()), y0 = height * (0.2 + 0.6 * rng.unit());
                const bool vertical = rng.below(4) != 0;
                const double distance = (flick ? 0.5 : 0.35) * (vertical ? height : width) * (rng.below(2) ? 1 : -1);
                // The whole stroke ends inside this stretch of frames.
                const int steps = flick ? 4 : 12;
                const int perStep = static_cast<int>(std::max<long>(1, std::min<long>(flick ? 1 : 2, (end - f - 2) / steps)));
                const int fit = static_cast<int>(std::min<long>(steps, (end - f - 2) / perStep));
                stroke(f, x0, y0, vertical ? x0 : x0 + distance, vertical ? y0 + distance : y0, std::max(1, fit), perStep);
            } else if (chosen == "back" || chosen == "close") {
                const int i = cornerControl(d, chosen == "close");
                if (i >= 0) inside(d.controls[i], x, y);
                else if (chosen == "back" && rng.below(2)) {
                    // The game's own screens keep their back button in the bottom right corner.
                    x = width - 40;
                    y = 22;
                } else {
                    // A navigation bar's back button or a close box where the screen keeps it.
                    x = chosen == "close" ? width - 30 : 30;
                    y = height - 22;
                }
                tapAt(f, x, y);
            } else if (chosen == "type") {
                inside(d.keyboardRect, x, y);
                tapAt(f, x, y);
            } else if (chosen == "hold") {
                tapAt(f, width * (0.55 + 0.4 * rng.unit()), height * rng.unit(),
                      static_cast<int>(std::min<long>(5 + rng.below(30), end - f - 2)));
            }
            ++gestures[chosen];
        }
        // A move of a finger that is not down: dropped by the game, it tells
        // it that this chunk is whole.
        out += std::to_string(end) + " m 9 0 0\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        if (record) {
            *record << out;
            record->flush();
        }
        out.clear();
    }
};

int usage() {
    std::fprintf(stderr, "usage: bird_random_player --seed S --every N [--frames N] [--device iphone|ipad] [--record FILE] [--log FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 0;
    long every = 0, lastFrame = 0;
    std::string device = "iphone", recordPath, logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string v = argv[++i];
        if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--every") every = std::atol(v.c_str());
        else if (a == "--frames") lastFrame = std::atol(v.c_str());
        else if (a == "--device") device = v;
        else if (a == "--record") recordPath = v;
        else if (a == "--log") logPath = v;
        else return usage();
    }
    if (every < 8) return usage();
    Player p(seed * 0x2545F4914F6CDD1Dull + 1, device == "ipad" ? 1024 : 480, device == "ipad" ? 768 : 320, every);
    std::ofstream record;
    if (!recordPath.empty()) {
        record.open(recordPath);
        record << "# bird_random_player --seed " << seed << " --every " << every << " --device " << device << "\n";
        p.record = &record;
    }
    std::ofstream log;
    if (!logPath.empty()) log.open(logPath);
    std::string line;
    while (std::getline(std::cin, line)) {
        Dump d;
        if (!parseDump(line, d)) continue;
        if (log) log << "frame " << d.frame << " cpu " << d.cpuMs << " screen " << d.screen << std::endl;
        p.chunk(d);
        if (lastFrame > 0 && d.frame + every >= lastFrame) break;
    }
    long taps = 0;
    for (auto& [name, n] : p.gestures)
        if (name == "tap" || name == "tap-anywhere" || name == "back" || name == "close" || name == "type") taps += n;
    if (log) {
        log << "summary frames " << p.frames << " taps " << taps << " screens " << p.screens.size()
            << " longest-frame-cpu-ms " << p.longestFrameMs << "\n";
        for (auto& [name, n] : p.gestures) log << "gesture " << name << " " << n << "\n";
        for (auto& [name, n] : p.screens) log << "screen " << name << " " << n << "\n";
    }
    return 0;
}
