// The loopback social-network server as a program, to run beside the game:
//   social_test_server --data DIR [--port 8765] [--consumer-key K] [--consumer-secret S]
// The state (users, tokens, scores, achievements) is kept in DIR/social-server.sqlite;
// every request is printed with whether its signature verified.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "SocialTestServer.h"

namespace {
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: social_test_server --data DIR [--port N] [--consumer-key KEY] [--consumer-secret SECRET]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    SocialTestServer::Options options;
    options.port = 8765;
    std::string data;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--data") data = value;
        else if (arg == "--port") options.port = std::atoi(value.c_str());
        else if (arg == "--consumer-key") options.consumerKey = value;
        else if (arg == "--consumer-secret") options.consumerSecret = value;
        else return usage();
    }
    if (data.empty()) return usage();
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    options.databasePath = (std::filesystem::path(data) / "social-server.sqlite").string();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    SocialTestServer server(options);
    if (server.users().empty()) server.addUser({"1", "First Player", 0});
    std::printf("Social server at %s (consumer key \"%s\"), state in %s\n", server.url().c_str(),
                options.consumerKey.c_str(), options.databasePath.c_str());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto log = server.requestLog();
        for (; shown < log.size(); ++shown) {
            const auto& r = log[shown];
            std::printf("%s %s -> %d %s%s\n", r.method.c_str(), r.path.c_str(), r.status,
                        r.verified ? ("verified (" + r.rule + ")").c_str() : "refused: ", r.refusal.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
