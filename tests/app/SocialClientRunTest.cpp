// The game with the real social client: it starts and shuts the client down,
// and the next start reads the user options the first one stored.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "ChildProcess.h"
#include "TestPaths.h"

namespace {
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The game sessions the client counted for the signed-out user "0".
long gameSessions(const std::string& preferences) {
    std::smatch m;
    static const std::regex count(
        "<key>VuzoVedevUserStatNumberOfGameSessions\\.0</key>\\s*<integer>([0-9]+)</integer>");
    return std::regex_search(preferences, m, count) ? std::stol(m[1]) : -1;
}
}  // namespace

TEST(SocialClientRun, StartsAndQuitsWithTheRealClientAndTheNextStartReadsItsOptions) {
    ScratchDir scratch;
    const std::string prefs = scratch.file("home/Library/Preferences/BirdGame.plist");
    for (long run = 1; run <= 2; ++run) {
        ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "300", "--home", scratch.file("home")},
                          {.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"}});
        ASSERT_TRUE(game.wait(300)) << "still runs";
        EXPECT_EQ(game.status(), 0) << game.err();
        const std::string log = game.err();
        EXPECT_NE(log.find("Using VuzoVedev version 9202011 (2.12.3). "), std::string::npos) << log;
        EXPECT_EQ(log.find("VuzoVedev call: initializeWithProductKey"), std::string::npos)
            << "start-up is the real client's, not a recorded call";
        const std::string stored = readFile(prefs);
        EXPECT_NE(stored.find("VuzoVedevSettingUnviewedChallengesCount"), std::string::npos) << stored;
        EXPECT_EQ(gameSessions(stored), run) << "the second start counts on from what the first stored";
    }
    // The offline database file beside the game's own files.
    EXPECT_TRUE(std::ifstream(scratch.file("home/Documents/rivor_offline")).good());
}
