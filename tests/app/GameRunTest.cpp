// Whole runs of the game as a player plays them, headless with the fixed
// step, a fixed seed and scripted touches: through the main menu and the bird
// selection into the tutorial, then the run itself.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestPaths.h"

namespace {

// A fresh home's first start asks about the network first: "No Thanks" on
// the approval screen once it has moved in (it has moved out again before
// the menu takes taps). The menus: "Play" on the main menu once the opening
// fade is over, "Fly!" on the bird selection, then three taps through the
// tutorial (the first only arms page turning), which leads into the run
// waiting in the tree.
const char* const kIntoTheRun =
    "36 b 1 240 101\n"
    "38 e 1 240 101\n"
    "80 b 1 240 186\n"
    "82 e 1 240 186\n"
    "110 b 1 396 34\n"
    "112 e 1 396 34\n"
    "170 b 1 240 160\n"
    "172 e 1 240 160\n"
    "190 b 1 240 160\n"
    "192 e 1 240 160\n"
    "210 b 1 240 160\n"
    "212 e 1 240 160\n";

constexpr int kFirstFlap = 240;

// One tap on the right half that starts the run, nothing after it.
std::string tapOnly() {
    return std::string(kIntoTheRun) + std::to_string(kFirstFlap) + " b 2 400 160\n" +
           std::to_string(kFirstFlap + 2) + " e 2 400 160\n";
}

// The start, then a flap held 9 of every 20 frames: about level flight.
std::string flapping(int until) {
    std::string script = kIntoTheRun;
    for (int f = kFirstFlap; f < until; f += 20)
        script += std::to_string(f) + " b 2 400 160\n" + std::to_string(f + 9) + " e 2 400 160\n";
    return script;
}

class ScriptedRun : public testing::Test {
protected:
    // Runs the game on a fresh home; answers its log.
    std::string play(const std::string& name, const std::string& script, int frames, const std::string& shot = "") {
        const std::string touches = scratch.file(name + ".touches");
        std::ofstream(touches) << script;
        std::vector<std::string> args = {BIRDGAME_PATH,     "--headless", "--fixed-step", "--seed", "4242",
                                         "--frames",        std::to_string(frames),       "--home",
                                         scratch.file(name), "--touches",  touches};
        if (!shot.empty()) {
            args.push_back("--screenshot");
            args.push_back(shot);
        }
        ChildProcess game(args, {.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"}});
        EXPECT_TRUE(game.wait(300)) << name << " still runs";
        EXPECT_EQ(game.status(), 0) << game.err();
        return game.err();
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The steps the bird flew before it died, -1 when it did not die.
    static long stepsFlown(const std::string& log) {
        std::smatch m;
        static const std::regex died("died at frame [0-9]+ after ([0-9]+) steps of flight");
        return std::regex_search(log, m, died) ? std::stol(m[1]) : -1;
    }
    ScratchDir scratch;
};

TEST_F(ScriptedRun, AScriptedRunReplaysFrameForFrame) {
    // Frame 330 is in flight, among spikes.
    const std::string script = flapping(420);
    const std::string log1 = play("first", script, 330, scratch.file("first.png"));
    const std::string log2 = play("second", script, 330, scratch.file("second.png"));
    EXPECT_NE(log1.find("LrGame: run 1 started at frame"), std::string::npos) << log1;
    EXPECT_NE(log1.find("seed 4242"), std::string::npos) << log1;
    EXPECT_EQ(log1.find("died"), std::string::npos) << log1;
    const std::string a = readFile(scratch.file("first.png")), b = readFile(scratch.file("second.png"));
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "the two runs' last frames differ";
}

// The sample script the README points to still leads into a run.
TEST_F(ScriptedRun, TheShippedSampleScriptStartsARun) {
    const std::string log =
        play("sample", readFile(std::string(BIRD_SOURCE_DIR) + "/examples/first-run.touches"), 300);
    EXPECT_NE(log.find("LrGame: run 1 started at frame"), std::string::npos) << log;
}

TEST_F(ScriptedRun, FlappingLivesLongerThanFalling) {
    const std::string fell = play("falling", tapOnly(), 400);
    const long falling = stepsFlown(fell);
    ASSERT_GT(falling, 0) << "the bird that never flaps must hit the ground";
    // The tap is held two steps (+0.6 each), then the speed drops 0.75 a step
    // to the floor of -11.5 on step 19 at y 104.75, and 5.75 a step pass the
    // ground at 10 on step 36: a free fall, which kills in the first cave.
    EXPECT_EQ(falling, 36) << fell;
    EXPECT_NE(fell.find("Hit ground too hard!"), std::string::npos) << fell;
    const std::string log = play("flapping", flapping(900), 900);
    const long flapped = stepsFlown(log);
    EXPECT_TRUE(flapped == -1 || flapped > falling + 30) << log;
}

}  // namespace
