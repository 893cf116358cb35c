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
//                      [--replay FILE]
//
// With --replay it makes no touches of its own: it hands the game a touch
// script (a run's record, or one cut down from it) a stretch at a time, so
// that a replay is checked, logged and summed up as a run is.
//
// With --frames (the game's) it ends once it has written touches up to the
// last frame, rather than waiting for the game's output to close, which the
// game's children (its web view's processes) may hold open a while longer.
//
// Taps aim at the controls a finger can reach (on the screen, not under the
// keyboard), the ones not yet tried on that screen first; now and then a
// drag, a flick, a long press, a tap anywhere, a hold on the right half during
// a run, and the back (top left) and close (top right) corners. When a form
// brings the keyboard up it types a name as a person would, a few letters and
// then Return. The ways out grow likelier the longer one screen stays, soon
// once every control on it was tried.
//
// A run that cannot leave a screen is a failure too: when one screen stays
// unbroken for 10 minutes at the fixed step (36,000 frames), or for more than
// three quarters of the run, the log says "stuck" (scripts/random-play counts
// it as a failure of that kind).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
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

// A touch script to hand on: its lines by frame, comments left out.
struct Replay {
    std::vector<std::pair<long, std::string>> lines;
    std::size_t next = 0;
    bool load(const std::string& path) {
        std::ifstream in(path);
        if (!in) return false;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            long frame = 0;
            if (line.empty() || line[0] == '#' || !(words >> frame)) continue;
            lines.emplace_back(frame, line);
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return true;
    }
};

// The longest unbroken stay on one screen, from the screens seen at each look.
struct StayWatch {
    // 10 minutes at the fixed step.
    static constexpr long kStuckFrames = 36000;
    std::string screen, longestScreen;
    long since = 0, last = 0, longest = 0, longestFrom = 0;
    void seen(long frame, const std::string& name) {
        if (name != screen) {
            screen = name;
            since = frame;
        }
        last = frame;
        if (last - since > longest) {
            longest = last - since;
            longestScreen = screen;
            longestFrom = since;
        }
    }
    // A run of that many frames that could not leave one screen.
    bool stuck(long runFrames) const { return longest >= kStuckFrames || longest * 4 > runFrames * 3; }
};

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
    long sameScreenSince = 0;  // the frame the player first saw this screen
    int typedOnScreen = 0;  // letters typed since the last Return on this screen
    long frames = 0;
    double longestFrameMs = 0;
    StayWatch stays;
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
    // A control not yet tapped on this screen wins most often; the close
    // box (skip) is left to the way out, else every new screen of the
    // dashboard would close it as often as it offers anything else.
    int pickControl(const Dump& d, int skip) {
        std::vector<double> weights;
        double total = 0;
        for (std::size_t i = 0; i < d.controls.size(); ++i) {
            const int n = tapped[key(d.screen, d.controls[i])];
            const double w = static_cast<int>(i) == skip && d.controls.size() > 1 ? 0.0 : n == 0 ? 1.0 : 0.2 / (n * n);
            weights.push_back(w);
            total += w;
        }
        double pick = rng.unit() * total;
        int last = 0;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (weights[i] <= 0) continue;
            last = static_cast<int>(i);
            if (pick < weights[i]) break;
            pick -= weights[i];
        }
        return last;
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

    // The controls a finger can reach: a dump taken while a screen slides
    // in or out lists controls off the screen, and the keyboard covers the
    // ones under it.
    void reachable(Dump& d) const {
        std::vector<Rect> kept;
        for (const Rect& r : d.controls) {
            const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
            if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
            const Rect& k = d.keyboardRect;
            if (d.keyboard && cx >= k.x && cx < k.x + k.w && cy >= k.y && cy < k.y + k.h) continue;
            kept.push_back(r);
        }
        d.controls = std::move(kept);
    }
    // Controls not yet tapped on this screen, leaving out the close box
    // (skip: -1 for none), which the way out presses.
    int untried(const Dump& d, int skip) {
        int n = 0;
        for (std::size_t i = 0; i < d.controls.size(); ++i)
            if (static_cast<int>(i) != skip && tapped[key(d.screen, d.controls[i])] == 0) ++n;
        return n;
    }
    // A name on the keyboard's letter rows, a key every few frames, then
    // Return at the next turn. The panel lays out four rows of equal height
    // (y up: the bottom one holds Return at its right quarter, the three
    // above it the letters).
    void typeOnKeyboard(long f, long end, const Rect& k) {
        const double row = k.h / 4.0;
        if (typedOnScreen >= 2 + rng.below(4)) {
            tapAt(f, k.x + k.w * (0.80 + 0.15 * rng.unit()), k.y + row * (0.3 + 0.4 * rng.unit()));
            typedOnScreen = 0;
            ++gestures["return"];
            return;
        }
        for (long at = f; at + 3 < end && typedOnScreen < 8; at += 3) {
            // Between Shift and Delete, where every letter row has letters.
            const int r = 1 + rng.below(3);
            tapAt(at, k.x + k.w * (0.17 + 0.66 * rng.unit()), k.y + row * (r + 0.3 + 0.4 * rng.unit()), 1);
            ++typedOnScreen;
        }
    }

    // The script's lines before the end of this stretch, in place of touches of its own.
    void replayChunk(const Dump& d, Replay& replay) {
        frames = d.frame;
        longestFrameMs = std::fmax(longestFrameMs, d.cpuMs);
        ++screens[d.screen];
        stays.seen(d.frame, d.screen);
        const long end = d.frame + every;
        for (; replay.next < replay.lines.size() && replay.lines[replay.next].first < end; ++replay.next) {
            if (replay.lines[replay.next].first < d.frame) continue;  // the game has passed it
            out += replay.lines[replay.next].second + "\n";
        }
        flush(end);
    }
    void flush(long end) {
        // A move of a finger that is not down: dropped by the game, it tells
        // it that this stretch is whole.
        out += std::to_string(end) + " m 9 0 0\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        if (record) {
            *record << out;
            record->flush();
        }
        out.clear();
    }

    void chunk(Dump d) {
        reachable(d);
        frames = d.frame;
        longestFrameMs = std::fmax(longestFrameMs, d.cpuMs);
        ++screens[d.screen];
        stays.seen(d.frame, d.screen);
        if (d.screen != lastScreen) sameScreenSince = d.frame;
        const long held = d.frame - sameScreenSince;
        if (d.screen != lastScreen || !d.keyboard) typedOnScreen = 0;
        lastScreen = d.screen;
        const long f = d.frame + rng.below(3);
        const long end = d.frame + every;  // every touch of this chunk ends before it
        // The main menu fades in first: nothing before frame 80.
        if (d.frame >= 80) {
            const bool playing = d.screen.find("Game") != std::string::npos && d.controls.size() <= 1;
            // The longer one screen stays, the likelier a way out; sooner
            // when nothing on it is left untried.
            const int closeBox = cornerControl(d, true);
            const int fresh = untried(d, closeBox);
            const long patience = fresh > 0 ? 200 : 60;
            const double stuck = held > patience ? std::min(300.0, 0.75 * static_cast<double>(held - patience)) : 0;
            struct Choice {
                const char* name;
                double weight;
            } choices[] = {
                {"tap", d.controls.empty() ? 0.0 : fresh > 0 ? 80.0 : 40.0},
                {"tap-anywhere", 5},
                {"drag", 8},
                {"flick", 4},
                {"long-press", d.controls.empty() ? 0.0 : 3.0},
                {"back", 5 + stuck},
                {"close", 2 + stuck / 2},
                {"type", d.keyboard ? 60.0 : 0.0},
                {"hold", playing ? 15.0 : 0.0},
                {"idle", 5},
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
                const Rect& r = d.controls[pickControl(d, closeBox)];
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
                typeOnKeyboard(f, end, d.keyboardRect);
            } else if (chosen == "hold") {
                tapAt(f, width * (0.55 + 0.4 * rng.unit()), height * rng.unit(),
                      static_cast<int>(std::min<long>(5 + rng.below(30), end - f - 2)));
            }
            ++gestures[chosen];
        }
        flush(end);
    }
};

int usage() {
    std::fprintf(stderr, "usage: bird_random_player --seed S --every N [--frames N] [--device iphone|ipad] [--record FILE] [--log FILE]"
                         " [--replay FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 0;
    long every = 0, lastFrame = 0;
    std::string device = "iphone", recordPath, logPath, replayPath;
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
        else if (a == "--replay") replayPath = v;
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
    std::unique_ptr<Replay> replay;
    if (!replayPath.empty()) {
        replay = std::make_unique<Replay>();
        if (!replay->load(replayPath)) {
            std::fprintf(stderr, "bird_random_player: cannot read %s\n", replayPath.c_str());
            return 2;
        }
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        Dump d;
        if (!parseDump(line, d)) continue;
        if (log) log << "frame " << d.frame << " cpu " << d.cpuMs << " screen " << d.screen << "\n" << line << std::endl;
        if (replay) p.replayChunk(d, *replay);
        else p.chunk(d);
        if (lastFrame > 0 && d.frame + every >= lastFrame) break;
    }
    long taps = 0;
    for (auto& [name, n] : p.gestures)
        if (name == "tap" || name == "tap-anywhere" || name == "back" || name == "close" || name == "type" ||
            name == "return") taps += n;
    if (log) {
        log << "summary frames " << p.frames << " taps " << taps << " screens " << p.screens.size()
            << " longest-frame-cpu-ms " << p.longestFrameMs << "\n";
        for (auto& [name, n] : p.gestures) log << "gesture " << name << " " << n << "\n";
        for (auto& [name, n] : p.screens) log << "screen " << name << " " << n << "\n";
        // Judged against the run's length as asked for, else as far as it went.
        const long runFrames = lastFrame > 0 ? lastFrame : p.frames;
        log << "longest-stay " << p.stays.longest << " frames on " << p.stays.longestScreen << " from frame "
            << p.stays.longestFrom << "\n";
        if (p.stays.stuck(runFrames))
            log << "stuck on " << p.stays.longestScreen << " for " << p.stays.longest << " of " << runFrames
                << " frames, from frame " << p.stays.longestFrom << "\n";
    }
    return 0;
}
