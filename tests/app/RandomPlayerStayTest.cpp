// The random player (tools/randomplayer) judges whether a run got stuck: one
// screen kept unbroken for 10 minutes at the fixed step, or for more than
// three quarters of the run. The real program reads the game's "controls"
// lines, here written as the game writes them, one look every 40 frames,
// and says so in its log, which scripts/random-play turns into a failure.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestPaths.h"

namespace {

// From frame `from` on, the screen seen; "turns" takes three screens in turn, 400 frames each.
struct StaySpan {
    long from;
    std::string screen;
};

struct StayCase {
    const char* name;
    long frames;
    std::vector<StaySpan> spans;
    bool stuck;
};

std::string staySeenAt(const std::vector<StaySpan>& spans, long frame) {
    std::string screen = "OFTabBarController";
    long from = 0;
    for (const StaySpan& s : spans)
        if (s.from <= frame) {
            screen = s.screen;
            from = s.from;
        }
    if (screen != "turns") return screen;
    static const char* const turns[] = {"OFHighScoreController", "OFLeaderboardController", "OFPlayedGameController"};
    return turns[((frame - from) / 400) % 3];
}

}  // namespace

TEST(RandomPlayerStay, CountsAScreenKeptForTenMinutesOrMostOfTheRunAsStuck) {
    const std::vector<StayCase> cases = {
        {"one screen the whole run", 7200, {{0, "OFCommonWebViewController"}}, true},
        {"screens in turn", 7200, {{0, "turns"}}, false},
        {"most of a short run on one screen", 7200, {{0, "turns"}, {1200, "OFCommonWebViewController"}}, true},
        {"half of a short run on one screen", 7200, {{0, "OFCommonWebViewController"}, {3600, "turns"}}, false},
        {"the same screen again after another is a new stay", 7200,
         {{0, "OFCommonWebViewController"}, {3000, "UIAlertView"}, {3040, "OFCommonWebViewController"}}, false},
        {"ten minutes on one screen in a long run", 108000,
         {{0, "turns"}, {20000, "OFCommonWebViewController"}, {56040, "turns"}}, true},
        {"a little less in a long run", 108000,
         {{0, "turns"}, {20000, "OFCommonWebViewController"}, {55960, "turns"}}, false},
    };
    for (const StayCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        {
            std::ofstream in(scratch.file("controls"));
            for (long f = 0; f < c.frames; f += 40)
                in << "controls " << f << " 2.5 " << staySeenAt(c.spans, f) << " 200 100 80 40\n";
        }
        ChildProcess player({"/bin/sh", "-c", "exec \"$0\" --seed 3 --every 40 --frames \"$1\" --log \"$2\" <\"$3\" >/dev/null",
                             RANDOM_PLAYER_PATH, std::to_string(c.frames), scratch.file("player.log"),
                             scratch.file("controls")});
        ASSERT_TRUE(player.wait(60));
        ASSERT_EQ(player.status(), 0) << player.err();
        std::ifstream logFile(scratch.file("player.log"));
        std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        ASSERT_NE(log.find("\nsummary frames "), std::string::npos) << log.substr(0, 400);
        const size_t stuck = log.find("\nstuck on ");
        EXPECT_EQ(stuck != std::string::npos, c.stuck) << log.substr(log.find("\nlongest-stay"));
        if (c.stuck && stuck != std::string::npos) {
            EXPECT_EQ(log.compare(stuck, 36, "\nstuck on OFCommonWebViewController "), 0) << log.substr(stuck);
        }
    }
}
