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
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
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
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return reply;
    }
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
        {"invitations", "/invites.xml", {}, "Come sing with the whales!"},
        {"sending invitations", "/invite_definitions/primary", {}, "Come fly with me"},
        {"discovery", "/game_discovery_categories", {}, "Friends play"},
        {"discovery page", "/game_discovery_categories/featured.xml", {}, "/pictures/game-star.png"},
        {"played games", "/profiles/me/list_games", {}, "Bird Game"},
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
