// The game under test never reaches off the machine: the test programs keep
// every connection on loopback (BIRD_NETWORK=loopback, inherited by the game),
// so the news feed's internet host named in the game's own bundle is refused
// before a name is looked up while the game plays on. The social client has
// no server built in: a bundle that names none (the game's own) leaves it
// offline, and it tries no connection at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HTTPTestServer.h"
#include "ScratchGameBundle.h"
#include "TestPaths.h"

namespace {

const char kOffline[] = "no social server configured: the client stays offline";
const char kRefused[] = "NetworkPolicy: not connecting to \"";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The hosts the network policy refused, in the order logged.
std::vector<std::string> refusedHosts(const std::string& log) {
    std::vector<std::string> hosts;
    const std::string marker = kRefused;
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        hosts.push_back(log.substr(start, log.find('"', start) - start));
    }
    return hosts;
}

}  // namespace

TEST(StaysOnTheMachine, TheGameWithItsOwnBundleLooksUpNoInternetHost) {
    ASSERT_STREQ(std::getenv("BIRD_NETWORK"), "loopback") << "the test main keeps connections on this machine";
    ScratchDir scratch;
    // An approved player: a client with a server would log in at start-up.
    ScratchGameBundle::approveNetworkIn(scratch.file("home"));
    ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "240", "--home", scratch.file("home")},
                      {.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"}});
    ASSERT_TRUE(game.wait(120)) << "still runs";
    EXPECT_EQ(game.status(), 0) << game.err();
    const std::string log = game.err();
    EXPECT_EQ(refusedHosts(log), std::vector<std::string>{"news.quillforge.example"}) << log;
    EXPECT_EQ(count(log, kOffline), 1u) << log;
}

// A bundle whose settings name no "server-url" but an ad server and a presence
// host, both a loopback port that counts what connects to it: the approved
// player's client says once that it stays offline and connects nowhere.
TEST(StaysOnTheMachine, ABundleNamingNoServerConnectsNowhere) {
    ScratchDir scratch;
    ScratchGameBundle bundle(scratch);
    HTTPTestServer listener;
    const std::string port = std::to_string(listener.port());
    std::ofstream(bundle.path() + "/vuzovedev_internal_settings.xml")
        << "<config><environment-release><ad-server-url>http://127.0.0.1:" << port
        << "/</ad-server-url><presence-host>127.0.0.1</presence-host><presence-port>" << port
        << "</presence-port></environment-release></config>\n";
    ScratchGameBundle::approveNetworkIn(scratch.file("home"));
    ChildProcess game({BIRDGAME_PATH, "--headless", "--fixed-step", "--frames", "240", "--home", scratch.file("home")},
                      {.set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", bundle.environment()}});
    ASSERT_TRUE(game.wait(120)) << "still runs";
    EXPECT_EQ(game.status(), 0) << game.err();
    const std::string log = game.err();
    EXPECT_EQ(count(log, kOffline), 1u) << log;
    EXPECT_EQ(refusedHosts(log), std::vector<std::string>{"news.quillforge.example"}) << log;
    EXPECT_EQ(listener.connectionsAccepted(), 0);
}
