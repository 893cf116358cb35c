// The game on its own bundle, which names no social server, from a first
// start on a new home: no approval is offered (the client says once in the
// log that it stays offline), and the main menu's trophy and the summary's
// Scores open the offline dashboard on "This Game" at once, with no alert
// offering another try that could never work. With BIRD_WRITE_REVIEW set the
// last frames go to tests/app/review/no-server-*.png.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ImageFixtures.h"
#include "TestPaths.h"

namespace {

const char kNoServerOffline[] = "no social server configured: the client stays offline";

// The main menu's trophy (y up).
const char* const kNoServerTapTrophy = "400 b 1 56 72\n402 e 1 56 72\n";
// "Play", "Fly!", the tutorial's three taps, a run that ends at once, then
// the summary's Scores button.
const char* const kNoServerRunThenScores =
    "80 b 1 240 186\n82 e 1 240 186\n"
    "110 b 1 396 34\n112 e 1 396 34\n"
    "170 b 1 240 160\n172 e 1 240 160\n"
    "190 b 1 240 160\n192 e 1 240 160\n"
    "210 b 1 240 160\n212 e 1 240 160\n"
    "240 b 2 400 160\n242 e 2 400 160\n"
    "540 b 3 330 66\n542 e 3 330 66\n";

size_t noServerCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}


}  // namespace

TEST(NoServerFirstStart, TheTrophyAndScoresOpenTheOfflineDashboardWithoutAskingForTheNetwork) {
    struct Case {
        const char* name;
        const char* touches;
        int frames;
    };
    for (const Case& c : {Case{"trophy", kNoServerTapTrophy, 900}, Case{"scores", kNoServerRunThenScores, 1000}}) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const std::string script = scratch.file("touches");
        std::ofstream(script) << c.touches;
        const std::string picture = scratch.file("last.png");
        ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--seed", "4242", "--home",
                           scratch.file("home"), "--touches", script, "--frames", std::to_string(c.frames),
                           "--screenshot", picture},
                          {.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"}});
        ASSERT_TRUE(game.wait(180)) << "still runs\n" << game.err();
        EXPECT_EQ(game.status(), 0) << game.err();
        const std::string log = game.err();
        EXPECT_EQ(noServerCount(log, kNoServerOffline), 1u) << log;
        // Nothing was tried and nothing failed: no login, no request.
        EXPECT_EQ(log.find("a request failed"), std::string::npos) << log;

        // The dashboard over the game: the tab bar along the bottom with
        // "This Game", the middle tab, chosen (green).
        png_image image;
        const std::vector<uint8_t> rgba = fixtures::readPNGFileRGBA(picture, image);
        ASSERT_FALSE(rgba.empty());
        ASSERT_EQ(image.width, 480u);
        ASSERT_EQ(image.height, 320u);
        const uint8_t* chosen = &rgba[(static_cast<size_t>(300) * image.width + 190) * 4];
        EXPECT_GT(chosen[1], chosen[0] + 20) << int(chosen[0]) << "," << int(chosen[1]) << "," << int(chosen[2]);
        if (std::getenv("BIRD_WRITE_REVIEW")) {
            const std::filesystem::path dir = std::filesystem::path(BIRD_SOURCE_DIR) / "tests/app/review";
            std::filesystem::create_directories(dir);
            std::filesystem::copy_file(picture, dir / (std::string("no-server-") + c.name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}
