/*
 * Starts the loopback server and the broker on first request and keeps both in namespace globals.
 * The broker depends on the server: shared() takes each player's password from playerToken(),
 * which runs server() first, so the tokens exist before the user list is built. The registered
 * environment then ends both once the tests are over.
 */
#include "PresenceBroker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {
std::unique_ptr<SocialTestServer> g_server;
// Filled by server() in player order, so index i belongs to playerId(i).
std::vector<SocialTestServer::Token> g_tokens;
std::unique_ptr<RabbitTestBroker> g_broker;

// Ends the broker with the program's tests, before static destruction.
class BrokerEnvironment : public testing::Environment {
public:
    void TearDown() override {
        // Reverse of the order in which shared() brings them up.
        g_broker.reset();
        g_server.reset();
    }
};
// googletest takes ownership of the environment and deletes it.
[[maybe_unused]] testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new BrokerEnvironment);
}  // namespace

std::string PresenceBroker::playerId(int i) { return std::to_string(2001 + i); }

SocialTestServer& PresenceBroker::server() {
    if (!g_server) {
        g_server = std::make_unique<SocialTestServer>();
        for (int i = 0; i < kPlayers; ++i) {
            g_server->addUser({playerId(i), "Player " + playerId(i), 0});
            g_tokens.push_back(g_server->issueAccessToken(playerId(i)));
        }
    }
    return *g_server;
}

std::string PresenceBroker::playerToken(int i) {
    server();
    // at() throws for an index outside the players; a negative i becomes a huge size_t and throws
    // too.
    return g_tokens.at(static_cast<std::size_t>(i)).token;
}

std::string PresenceBroker::playerSecret(int i) {
    server();
    return g_tokens.at(static_cast<std::size_t>(i)).secret;
}

RabbitTestBroker& PresenceBroker::shared() {
    if (!g_broker) {
        std::vector<RabbitTestBroker::User> users;
        for (int i = 0; i < kPlayers; ++i) users.push_back({playerId(i), playerToken(i)});
        users.push_back({bootstrapPlayerId(), bootstrapToken()});
        g_broker = std::make_unique<RabbitTestBroker>(users);
    }
    return *g_broker;
}

std::string PresenceBroker::bootstrapToken() { return "bt-" + std::to_string(getpid()) + "-presence"; }

std::string PresenceBroker::freshQueue() {
    static std::atomic<int> n{0};
    // The process id separates test programs running at once, the atomic counter the calls within
    // one; the first name ends in "-1".
    return "presence-" + std::to_string(getpid()) + "-" + std::to_string(++n);
}
