// The social server beside the game, as README's recipe starts it: the
// program social_test_server on a fresh data folder seeded with the
// project's world, asked through its real socket with the product key and
// secret the game's bundle carries (nothing passed to the server about
// them). Every route family the client uses answers; the definitions and
// the world are in its SQLite file and are still there when it is started
// again on the same folder without the seed.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LoopbackSocket.h"
#include "Foundation/NSDictionary.h"
#include "ScratchGameBundle.h"
#include "SocialTestServer.h"
#include "TestPaths.h"

namespace {

struct BesideReply {
    int status = 0;
    std::string body;
};

// One request over a fresh connection, read to its end.
BesideReply besideExchange(int port, const std::string& request) {
    BesideReply reply;
    const int fd = connectToLoopback(port);
    if (fd < 0) return reply;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buf[8192];
    long n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) raw.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if (raw.size() > 12) reply.status = std::atoi(raw.c_str() + 9);
    const size_t head = raw.find("\r\n\r\n");
    if (head != std::string::npos) reply.body = raw.substr(head + 4);
    return reply;
}

// The product's key and secret as the game's bundle holds them.
struct BesideProduct {
    std::string key, secret;
    static BesideProduct ofBundle() {
        NSDictionary* deployment =
            NSDictionary::dictionaryWithContentsOfFile((ScratchGameBundle::resources() / "Deployment.plist").string());
        if (!deployment) return {};
        return {deployment->stringForKey("SocialProductKey"), deployment->stringForKey("SocialProductSecret")};
    }
};

// A request signed as the client signs (OAuth 1.0, HMAC-SHA1).
BesideReply besideSigned(int port, const BesideProduct& product, const SocialTestServer::Token& token,
                         const std::string& method, const std::string& path, SocialTestServer::Params params) {
    static int nonce = 0;
    params.emplace_back("oauth_consumer_key", product.key);
    if (!token.token.empty()) params.emplace_back("oauth_token", token.token);
    params.emplace_back("oauth_signature_method", "HMAC-SHA1");
    params.emplace_back("oauth_timestamp", std::to_string(std::time(nullptr)));
    params.emplace_back("oauth_nonce", "beside-" + std::to_string(getpid()) + "-" + std::to_string(++nonce));
    params.emplace_back("oauth_version", "1.0");
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string base = SocialTestServer::baseString(method, "http://" + host + path, params, true);
    const std::string key =
        SocialTestServer::percentEncode(product.secret) + "&" + SocialTestServer::percentEncode(token.secret);
    params.emplace_back("oauth_signature", SocialTestServer::hmacSha1Base64(base, key));
    std::string query;
    for (auto& [n, v] : params)
        query += (query.empty() ? "" : "&") + SocialTestServer::percentEncode(n) + "=" + SocialTestServer::percentEncode(v);
    if (method == "POST")
        return besideExchange(port, "POST " + path + " HTTP/1.1\r\nHost: " + host +
                                        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                        std::to_string(query.size()) + "\r\nConnection: close\r\n\r\n" + query);
    return besideExchange(port, method + " " + path + "?" + query + " HTTP/1.1\r\nHost: " + host +
                                    "\r\nConnection: close\r\n\r\n");
}

std::string besideElement(const std::string& xml, const std::string& name) {
    std::smatch m;
    return std::regex_search(xml, m, std::regex("<" + name + ">([^<]*)</" + name + ">")) ? std::string(m[1]) : "";
}

// The program started on a data folder; its port once it prints its address.
struct BesideServer {
    BesideServer(const std::string& data, bool seed) {
        std::vector<std::string> args = {SOCIAL_SERVER_PATH, "--data", data, "--port", "0"};
        if (seed) {
            args.push_back("--seed");
            args.push_back((std::filesystem::path(BIRD_SOURCE_DIR) / "tests/fixtures/social-world/world.json").string());
        }
        process = std::make_unique<ChildProcess>(args);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::smatch m;
        static const std::regex address("Social server at http://127\\.0\\.0\\.1:([0-9]+)/");
        while (std::chrono::steady_clock::now() < deadline && !process->wait(0)) {
            const std::string out = process->out();
            if (std::regex_search(out, m, address)) {
                port = std::stoi(m[1]);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void stop() {
        process->signal(SIGTERM);
        process->wait(30);
    }
    std::unique_ptr<ChildProcess> process;
    int port = 0;
};

}  // namespace

TEST(SocialServerBesideTheGame, ServesEveryFamilyWithTheBundlesKeyAndKeepsItsWorldWhenStartedAgain) {
    const BesideProduct product = BesideProduct::ofBundle();
    ASSERT_FALSE(product.key.empty());
    ScratchDir scratch;
    const std::string data = scratch.file("social");

    BesideServer first(data, true);
    ASSERT_GT(first.port, 0) << first.process->out() << first.process->err();
    EXPECT_NE(first.process->out().find("127.0.0.1 only"), std::string::npos) << first.process->out();

    // A device's first start: the bootstrap makes its player, who gets the
    // world's part for a player.
    const BesideReply boot = besideSigned(first.port, product, {}, "POST", "/bootstrap.xml",
                                          {{"udid", "beside-device"}, {"create_new_account", "1"}});
    ASSERT_EQ(boot.status, 200) << boot.body;
    const SocialTestServer::Token player{besideElement(boot.body, "access_token"),
                                         besideElement(boot.body, "access_token_secret")};
    ASSERT_FALSE(player.token.empty()) << boot.body;
    // ... and tells the game which of its features the dashboard shows.
    EXPECT_NE(boot.body.find("<has_challenges>true</has_challenges>"), std::string::npos) << boot.body;

    struct Case {
        const char* family;
        const char* path;
        SocialTestServer::Params params;
        const char* holds;  // in the answer
    };
    const std::vector<Case> cases = {
        {"device accounts", "/users/for_device.xml", {{"udid", "beside-device"}}, "<users>"},
        {"leaderboards", "/client_applications/100000/leaderboards.xml", {}, "Distance: very easy cave"},
        {"scores", "/client_applications/@me/high_scores.xml", {{"leaderboard_id", "834956"}}, "Mira"},
        {"achievements", "/client_applications/@me/achievement_definitions.xml", {}, "Deep in the dark"},
        {"game page", "/apps/100000.xml", {}, "<has_challenges>true</has_challenges>"},
        {"challenge types", "/challenge_definitions/cd-distance.xml", {}, "Beat my distance"},
        // A picture of the server's own, whole as served: the client loads http(s) addresses only.
        {"challenge type's icon", "/challenge_definitions/cd-distance.xml", {}, "<image_url>http://127.0.0.1:"},
        {"challenges to the player", "/challenges_users.xml", {{"incomplete", "true"}}, "Bet you can&apos;t pass me!"},
        {"friends", "/users.xml", {{"scope", "people-of-interest"}, {"user_id", "me"}}, "Juno"},
        {"friend requests", "/users.xml", {{"scope", "followers"}, {"user_id", "me"}, {"im-not-following", "1"}}, "Tova"},
        {"players by name", "/users.xml", {{"name", "ezr"}}, "Ezra"},
        {"forums", "/client_applications/100000/forums.xml", {}, "Tips and tricks"},
        {"forum threads", "/topics/t-general/discussions.xml", {}, "Which bird is your favourite?"},
        {"forum posts", "/discussions/d-favourite/posts.xml", {}, "Houdini every time."},
        {"announcements", "/client_applications/100000/forums/announcements.xml", {}, "The night cave is open"},
        {"chat", "/chat_room_definitions.xml", {{"include_global_rooms", "1"}}, "Lobby"},
        {"inbox", "/subscriptions.xml", {}, "Mira"},
        {"inbox's pictures", "/subscriptions.xml", {}, "/pictures/mira.png"},
        {"invitations", "/invites.xml", {}, "Come sing with the whales!"},
        {"sending invitations", "/invite_definitions/primary", {}, "Come fly with me"},
        {"discovery", "/game_discovery_categories", {}, "Friends play"},
        {"discovery page", "/game_discovery_categories/featured.xml", {}, "/pictures/game-star.png"},
        {"played games", "/profiles/me/list_games", {}, "Bird Game"},
        // Mira has scores on the game's boards: one game played (her three friends are the other count).
        {"a player's games", "/profiles/101/", {}, "<total_entries>1</total_entries>"},
        {"settings", "/users/@me/settings.xml", {}, "Forum replies"},
        {"profile pictures", "/profile_picture", {}, "/pictures/kai.png"},
        {"help", "/help.iphone", {}, "<h1>Help</h1>"},
        {"game description", "/client_applications/100000/application_descriptions.iphone", {}, "dusky cave"},
        {"ticker", "/tickers.xml", {}, "night cave"},
    };
    for (const Case& c : cases) {
        const BesideReply r = besideSigned(first.port, product, player, "GET", c.path, c.params);
        EXPECT_EQ(r.status, 200) << c.family << ": " << c.path << "\n" << r.body;
        EXPECT_NE(r.body.find(c.holds), std::string::npos) << c.family << ": " << c.path << "\n" << r.body;
    }
    // What a browser opens: the terms and the pictures, without a signature.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(first.port) + "\r\nConnection: close\r\n\r\n";
    const BesideReply terms = besideExchange(first.port, "GET /tos.iphone HTTP/1.1\r\n" + host);
    EXPECT_EQ(terms.status, 200);
    EXPECT_NE(terms.body.find("<html>"), std::string::npos);
    const BesideReply picture = besideExchange(first.port, "GET /pictures/mira.png HTTP/1.1\r\n" + host);
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG");
    // Every signed request verified, and the log says so request by request.
    first.stop();
    const std::string firstLog = first.process->out();
    EXPECT_EQ(firstLog.find("refused"), std::string::npos) << firstLog;
    EXPECT_NE(firstLog.find("GET /apps/100000.xml -> 200 verified (rfc5849)"), std::string::npos) << firstLog;

    // Started again on the same folder, with no seed: the definitions, the
    // world and the player's part are the file's.
    BesideServer again(data, false);
    ASSERT_GT(again.port, 0) << again.process->out() << again.process->err();
    for (const Case& c : cases) {
        const BesideReply r = besideSigned(again.port, product, player, "GET", c.path, c.params);
        EXPECT_EQ(r.status, 200) << "again: " << c.family << ": " << c.path << "\n" << r.body;
        EXPECT_NE(r.body.find(c.holds), std::string::npos) << "again: " << c.family << ": " << c.path << "\n" << r.body;
    }
    again.stop();
}

// ---- README's recipe, with the game as a new player ------------------------------------------

namespace {

namespace fs = std::filesystem;

std::string besideTap(int frame, int x, int y) {
    const std::string at = " 1 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " b" + at + std::to_string(frame + 2) + " e" + at;
}

// A finger from a row near the bottom dragged `points` up, then held still
// before it lifts: the list scrolls down by that much and stops there, with
// no momentum left to carry it on.
std::string besideDrag(int frame, int points) {
    std::string s = std::to_string(frame) + " b 2 240 60\n";
    for (int i = 1; i <= 20; ++i)
        s += std::to_string(frame + i) + " m 2 240 " + std::to_string(60 + points * i / 20) + "\n";
    return s + std::to_string(frame + 40) + " e 2 240 " + std::to_string(60 + points) + "\n";
}

// The first command README's section "The social server beside the game" shows.
std::string besideReadmeCommand() {
    std::ifstream in(fs::path(BIRD_SOURCE_DIR) / "README.md");
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## The social server beside the game";
        else if (inSection && line.rfind("    ", 0) == 0) return line.substr(4);
    }
    return "";
}

// One play as README says, with the game's options after the command; the
// server's lines in `serverLog`.
std::unique_ptr<ChildProcess> besidePlay(const std::string& command, const std::string& data, const std::string& home,
                                         const std::string& serverLog, const std::string& touches, int frames,
                                         const std::string& picture) {
    std::vector<std::string> args = {"/bin/bash", "-c", command + " \"$@\"", "play",
                                     "--data", data, "--server-log", serverLog,
                                     "--home", home, "--headless", "--fixed-step", "--seed", "4242",
                                     "--touches", touches, "--frames", std::to_string(frames), "--screenshot", picture};
    return std::make_unique<ChildProcess>(
        args, ChildOptions{.cwd = BIRD_SOURCE_DIR,
                           .set = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                   std::string("BIRD_PLAY_GAME=") + BIRDGAME_PATH,
                                   std::string("BIRD_PLAY_SERVER=") + SOCIAL_SERVER_PATH}});
}

std::string besideRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// A first start through README's command: the approval answered, the
// account looked up and named, a run whose score the summary's Scores
// button shows among the seeded players; then, from that home, the dashboard
// screens each in a start of its own (the game writes its last frame only):
// This Game, the achievements, the challenges and one's detail, My Friends,
// the forums down to a thread, the inbox's conversations and More Games. The
// server's log has every request verified and none refused or missing.
// With BIRD_WRITE_REVIEW set the pictures go to tests/app/review/beside-*.png.
TEST(SocialServerBesideTheGame, ReadmesRecipeTakesANewPlayerAroundTheDashboard) {
    const std::string command = besideReadmeCommand();
    ASSERT_EQ(command.rfind("scripts/play-with-server", 0), 0u) << command;
    ScratchDir scratch;
    const std::string data = scratch.file("social"), home = scratch.file("home");

    struct Play {
        std::string name, touches;
        int frames;
        std::vector<std::string> asked;  // requests ("METHOD /path") the screens make
        std::unique_ptr<ChildProcess> game;
        std::string picture() const { return name + ".png"; }
    };
    auto start = [&](Play& p, const std::string& dataDir, const std::string& homeDir) {
        const std::string touches = scratch.file(p.name + ".touches");
        std::ofstream(touches) << p.touches;
        p.game = besidePlay(command, dataDir, homeDir, scratch.file(p.name + ".server.log"), touches, p.frames,
                            scratch.file(p.picture()));
    };
    auto finish = [&](Play& p) {
        ASSERT_TRUE(p.game->wait(900)) << p.name << ": still runs\n" << p.game->err();
        EXPECT_EQ(p.game->status(), 0) << p.name << "\n" << p.game->err();
        const std::string log = besideRead(scratch.file(p.name + ".server.log"));
        EXPECT_NE(log.find("127.0.0.1 only"), std::string::npos) << p.name << "\n" << log;
        std::istringstream lines(log);
        std::string line;
        int requests = 0;
        while (std::getline(lines, line)) {
            if (line.find(" -> ") == std::string::npos) continue;
            ++requests;
            EXPECT_NE(line.find(" -> 200 "), std::string::npos) << p.name << ": " << line;
            EXPECT_EQ(line.find("refused"), std::string::npos) << p.name << ": " << line;
        }
        EXPECT_GT(requests, 0) << p.name;
        for (const std::string& asked : p.asked)
            EXPECT_NE(log.find(asked + " -> 200 "), std::string::npos) << p.name << " never asked " << asked << "\n" << log;
        EXPECT_GT(fs::exists(scratch.file(p.picture())) ? fs::file_size(scratch.file(p.picture())) : 0u, 0u) << p.name;
        if (std::getenv("BIRD_WRITE_REVIEW")) {
            const fs::path dir = fs::path(BIRD_SOURCE_DIR) / "tests/app/review";
            fs::create_directories(dir);
            fs::copy_file(scratch.file(p.picture()), dir / ("beside-" + p.picture()), fs::copy_options::overwrite_existing);
        }
    };

    // A fresh home meets the approval first (a server of its own: it makes no player).
    Play approval{"approval", "", 90, {}, nullptr};
    // The first start: "Use VuzoVedev", the name offered ("OK"), "Continue"
    // past the networks, then "Play", "Fly!", the tutorial's taps and a run
    // that ends at once, and the summary's Scores; its "Today" tab dragged
    // down in two held drags until everyone's scores of the day head the
    // list, the run's among the seeded ones, and left to rest there.
    const int o = 600;
    Play first{"first-start",
               besideTap(36, 240, 149) + besideTap(500, 340, 130) + besideTap(600, 240, 100) + besideTap(o + 80, 240, 186) +
                   besideTap(o + 110, 396, 34) + besideTap(o + 170, 240, 160) + besideTap(o + 190, 240, 160) +
                   besideTap(o + 210, 240, 160) + besideTap(o + 240, 400, 160) + besideTap(1400, 330, 66) +
                   besideTap(1600, 240, 221) + besideDrag(1700, 180) + besideDrag(1760, 138),
               2000,
               {"GET /users/for_device.xml", "POST /bootstrap.xml", "POST /client_applications/@me/high_scores.xml",
                "GET /client_applications/@me/high_scores.xml"},
               nullptr};
    {
        // The approval run without the world: seeding twice at once is no part of the recipe.
        const std::string touches = scratch.file("approval.touches");
        std::ofstream(touches) << "";
        approval.game = besidePlay(command, scratch.file("social-approval"), scratch.file("home-approval"),
                                   scratch.file("approval.server.log"), touches, approval.frames,
                                   scratch.file(approval.picture()));
    }
    start(first, data, home);
    finish(approval);
    finish(first);
    EXPECT_NE(first.game->err().find("LrGame: the bird died"), std::string::npos) << first.game->err();
    ASSERT_FALSE(HasFatalFailure());

    // From the home the first start left: the main menu's trophy opens the
    // dashboard on "This Game" (the achievements pushed over it); the tabs
    // are Me, This Game and More Games along the bottom.
    const std::string trophy = besideTap(250, 56, 72);
    const std::string me = trophy + besideTap(450, 80, 16), game = trophy + besideTap(450, 240, 16);
    std::vector<Play> plays;
    plays.push_back({"achievements", trophy, 600, {}, nullptr});
    plays.push_back({"this-game", game, 700, {}, nullptr});
    plays.push_back({"challenges", game + besideTap(550, 396, 230), 800, {"GET /challenges_users.xml"}, nullptr});
    plays.push_back({"challenge-detail", game + besideTap(550, 396, 230) + besideTap(700, 240, 130), 1000,
                     {"GET /challenges_users.xml"}, nullptr});
    // Forums: the rules' alert, the topic "General", its second thread.
    plays.push_back({"forum-thread",
                     game + besideTap(550, 83, 110) + besideTap(650, 240, 107) + besideTap(750, 240, 220) +
                         besideTap(900, 240, 170),
                     1200,
                     {"GET /client_applications/100000/forums.xml", "GET /topics/t-general/discussions.xml",
                      "GET /discussions/d-favourite/posts.xml"},
                     nullptr});
    plays.push_back({"my-friends", me + besideTap(550, 77, 210), 850, {"GET /users.xml"}, nullptr});
    plays.push_back({"inbox", me + besideTap(550, 77, 152) + besideTap(700, 240, 166), 1000, {}, nullptr});
    plays.push_back({"more-games", trophy + besideTap(450, 400, 16), 700, {"GET /game_discovery_categories"}, nullptr});
    for (Play& p : plays) {
        // Each start from a copy of the first start's home and the server's folder.
        const std::string h = scratch.file("home-" + p.name), d = scratch.file("social-" + p.name);
        fs::copy(home, h, fs::copy_options::recursive);
        fs::copy(data, d, fs::copy_options::recursive);
        start(p, d, h);
    }
    for (Play& p : plays) finish(p);
}
