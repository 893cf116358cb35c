// The game under test never reaches off the machine: its own bundle names the
// social network's and the news feed's internet hosts, and the test programs
// keep every connection on loopback (BIRD_NETWORK=loopback, inherited by the
// game), so both are refused before a name is looked up while the game plays on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "TestPaths.h"

TEST(StaysOnTheMachine, TheGameWithItsOwnBundleLooksUpNoInternetHost) {
    ASSERT_STREQ(std::getenv("BIRD_NETWORK"), "loopback") << "the test main keeps connections on this machine";
    ScratchDir scratch;
    // An approved player: the client logs in at start-up, to its built-in server.
    std::filesystem::create_directories(scratch.file("home/Library/Preferences"));
    std::ofstream(scratch.file("home/Library/Preferences/BirdGame.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>VuzoVedevUserOptionUserRivorApproval</key><string>YES</string></dict></plist>\n";
    ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "240", "--home", scratch.file("home")},
                      {.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"}});
    ASSERT_TRUE(game.wait(120)) << "still runs";
    EXPECT_EQ(game.status(), 0) << game.err();
    const std::string log = game.err();
    for (const char* host : {"api.vuzovedev.com", "news.quillforge.example"})
        EXPECT_NE(log.find(std::string("NetworkPolicy: not connecting to \"") + host + "\""), std::string::npos)
            << host << " was not stopped\n" << log;
}
