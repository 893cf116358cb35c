// The achievements' road, with the game itself as the player's program: a
// first headless run unlocks "First flight" and hands it to the loopback
// server; at the next start the main menu's Achievements button opens the
// dashboard on "This Game" with the achievements list pushed over the game's
// page, counting that achievement from the offline store without asking the
// server anything. With BIRD_WRITE_REVIEW set the last frame is written to
// tests/app/review/.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "ImageFixtures.h"
#include "Foundation/NSDictionary.h"
#include "ScratchGameBundle.h"
#include "SocialTestServer.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// "Play", "Fly!", the tutorial's three taps, then the tap that starts the run
// (which unlocks the first achievement) and nothing after it.
const char* const kAchievementRoadShortRun =
    "80 b 1 240 186\n82 e 1 240 186\n"
    "110 b 1 396 34\n112 e 1 396 34\n"
    "170 b 1 240 160\n172 e 1 240 160\n"
    "190 b 1 240 160\n192 e 1 240 160\n"
    "210 b 1 240 160\n212 e 1 240 160\n"
    "240 b 2 400 160\n242 e 2 400 160\n";

// The main menu's trophy, left of the menu's planks (y up).
const char* const kTapAchievements = "400 b 1 56 72\n402 e 1 56 72\n";

bool achievementRoadWaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

TEST(AchievementRoad, TheMenusAchievementsButtonOpensThePlayersListFromTheStore) {
    ScratchDir scratch;
    ScratchGameBundle bundle{scratch};
    const std::string home = scratch.file("home");
    ScratchGameBundle::approveNetworkIn(home);
    NSDictionary* deployment =
        NSDictionary::dictionaryWithContentsOfFile((ScratchGameBundle::resources() / "Deployment.plist").string());
    ASSERT_NE(deployment, nullptr);
    SocialTestServer::Options options;
    options.consumerKey = deployment->stringForKey("SocialProductKey");
    options.consumerSecret = deployment->stringForKey("SocialProductSecret");
    SocialTestServer server(options);
    bundle.pointClientAt(server.url());
    auto start = [&](const std::string& touches, std::vector<std::string> more) {
        const std::string script = scratch.file("touches" + std::to_string(more.size()));
        std::ofstream(script) << touches;
        std::vector<std::string> args = {BIRDGAME_PATH, "--headless", "--home", home, "--fixed-step", "--seed",
                                         "4242", "--touches", script};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<ChildProcess>(
            args, ChildOptions{.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", bundle.environment()}});
    };

    // The earlier run: its start unlocks the first achievement, which the
    // logged-in player's client hands the server.
    {
        auto game = start(kAchievementRoadShortRun, {"--frames", "100000"});
        ASSERT_TRUE(game->waitForError("LrGame: the bird died", 60)) << game->err();
        const bool sent = achievementRoadWaitFor([&] { return !server.achievements().empty(); }, 40);
        game->signal(SIGTERM);
        ASSERT_TRUE(game->wait(30)) << "still runs";
        EXPECT_EQ(game->status(), 0) << game->err();
        ASSERT_TRUE(sent) << game->err();
    }
    ASSERT_EQ(server.users().size(), 1u);
    ASSERT_EQ(server.achievements().size(), 1u);
    EXPECT_EQ(server.achievements()[0].achievementId, "974032");

    // The next start: the menu's button, and the dashboard a few seconds later.
    server.clearLog();
    const std::string picture = scratch.file("achievements.png");
    auto game = start(kTapAchievements, {"--frames", "900", "--screenshot", picture});
    ASSERT_TRUE(game->wait(180)) << "still runs\n" << game->err();
    EXPECT_EQ(game->status(), 0) << game->err();
    const std::string log = game->err();

    // The game's 16 achievements, the first of them unlocked, in the list
    // pushed over the game's page.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("the player's list reads \"([^\"]*)\" over (\\w+)"))) << log;
    EXPECT_EQ(m[1], "1/16 Achievements Unlocked");
    EXPECT_EQ(m[2], "OFGameProfileController");
    // Read from the store: nothing about achievements was asked of the server.
    for (const auto& r : server.requestLog()) {
        EXPECT_EQ(r.path.find("achievement"), std::string::npos) << r.method << " " << r.path;
        EXPECT_TRUE(r.verified) << r.method << " " << r.path << ": " << r.refusal;
    }

    // Over the menu: the tab bar along the bottom with "This Game", the
    // middle tab, chosen (green) beside the light grey of another.
    png_image image;
    const std::vector<uint8_t> rgba = fixtures::readPNGFileRGBA(picture, image);
    ASSERT_FALSE(rgba.empty());
    ASSERT_EQ(image.width, 480u);
    ASSERT_EQ(image.height, 320u);
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * image.width + x) * 4]; };
    const uint8_t* chosen = at(190, 300);
    const uint8_t* other = at(440, 300);
    EXPECT_GT(chosen[1], chosen[0] + 20) << int(chosen[0]) << "," << int(chosen[1]) << "," << int(chosen[2]);
    EXPECT_GT(other[0] + other[1] + other[2], 450) << int(other[0]) << "," << int(other[1]) << "," << int(other[2]);
    if (std::getenv("BIRD_WRITE_REVIEW")) {
        const fs::path dir = fs::path(BIRD_SOURCE_DIR) / "tests/app/review";
        fs::create_directories(dir);
        fs::copy_file(picture, dir / "achievements-from-menu.png", fs::copy_options::overwrite_existing);
    }
}
