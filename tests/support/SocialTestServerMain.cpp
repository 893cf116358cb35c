// The loopback social-network server as a program, to run beside the game:
//   social_test_server --data DIR [--seed WORLD.json] [--port 8765] [--consumer-key K] [--consumer-secret S]
//                      [--misbehave SEED [--misbehave-one-in N]]
// It listens on 127.0.0.1 only: a server to try the game against, not a
// service. The state (players, tokens, scores, definitions, the seeded
// world) is kept in DIR/social-server.sqlite; --seed fills a new DIR from a
// world file and is passed over when DIR already holds one. Every route
// family the client uses is installed (the list the tests install too), and
// every request is printed with whether its signature verified; a score
// posted is printed with its values ("scores: ..."), so that a run can count
// what arrived. --misbehave makes it fail some requests, from the seed (see
// SocialTestServer::Options). --print-scores prints what the folder's store
// keeps ("board ID descending|ascending", "score USER BOARD VALUE") and ends:
// what a long run's check holds the game to.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

#include "SocialTestServer.h"
#include "SocialTestServerRouteList.h"
#include "SocialTestServerWorld.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// The product key and secret of the game's bundle (resources/Deployment.plist),
// so that the game and this server agree without either being told.
const char* const kBundleProductKey = "birdgame-loopback-key";
const char* const kBundleProductSecret = "birdgame-loopback-secret";

int usage() {
    std::fprintf(stderr,
                 "usage: social_test_server --data DIR [--seed WORLD.json] [--port N (0: any free port)]\n"
                 "                          [--consumer-key KEY] [--consumer-secret SECRET]\n"
                 "                          [--misbehave SEED [--misbehave-one-in N]]\n"
                 "       social_test_server --data DIR --print-scores\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    SocialTestServer::Options options;
    options.port = 8765;
    options.consumerKey = kBundleProductKey;
    options.consumerSecret = kBundleProductSecret;
    std::string data, seed;
    bool printScores = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--print-scores") {
            printScores = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--data") data = value;
        else if (arg == "--seed") seed = value;
        else if (arg == "--port") options.port = std::atoi(value.c_str());
        else if (arg == "--consumer-key") options.consumerKey = value;
        else if (arg == "--consumer-secret") options.consumerSecret = value;
        else if (arg == "--misbehave") options.misbehaveSeed = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--misbehave-one-in") options.misbehaveOneIn = std::atoi(value.c_str());
        else return usage();
    }
    if (data.empty()) return usage();
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    options.databasePath = (std::filesystem::path(data) / "social-server.sqlite").string();
    if (printScores) {
        options.port = 0;
        try {
            SocialTestServer server(options);
            for (const auto& b : server.leaderboardDefinitions())
                std::printf("board %s %s\n", b.id.c_str(), b.descending ? "descending" : "ascending");
            for (const auto& s : server.scores())
                std::printf("score %s %s %lld\n", s.userId.c_str(), s.leaderboardId.c_str(),
                            static_cast<long long>(s.score));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "social_test_server: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        SocialTestServer server(options);
        if (!seed.empty() && !SocialTestServerWorld::seeded(server)) {
            SocialTestServerWorld::seed(server, seed);
            std::printf("Seeded %s from %s\n", data.c_str(), seed.c_str());
        }
        if (server.users().empty()) server.addUser({"1", "First Player", 0});
        SocialTestServerRoutes routes = installEveryRoute(server, SocialTestServerWorld::routeOptions(server));
        SocialTestServerWorld::apply(server, routes);
        std::printf("Social server at %s (consumer key \"%s\"), state in %s\n", server.url().c_str(),
                    options.consumerKey.c_str(), options.databasePath.c_str());
        std::printf("Listening on 127.0.0.1 only: a loopback test server, not a service.\n");
        std::fflush(stdout);
        std::size_t shown = 0;
        while (!gStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto log = server.requestLog();
            for (; shown < log.size(); ++shown) {
                const auto& r = log[shown];
                std::printf("%s %s -> %d %s%s\n", r.method.c_str(), r.path.c_str(), r.status,
                            r.verified ? (r.rule.empty() ? std::string("open (no signature asked)") : "verified (" + r.rule + ")").c_str()
                                       : "refused: ",
                            r.refusal.c_str());
                if (r.method == "POST" && r.path.find("high_scores") != std::string::npos && r.status == 200) {
                    std::string values;
                    for (const auto& [name, value] : r.parameters)
                        if (name.find("[score]") != std::string::npos || name.find("leaderboard_id]") != std::string::npos)
                            values += " " + name + "=" + value;
                    std::printf("scores:%s\n", values.c_str());
                }
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "social_test_server: %s\n", e.what());
        return 1;
    }
    return 0;
}
