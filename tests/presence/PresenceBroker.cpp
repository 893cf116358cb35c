#include "PresenceBroker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace {
std::unique_ptr<RabbitTestBroker> g_broker;

// Ends the broker with the program's tests, before static destruction.
class BrokerEnvironment : public testing::Environment {
public:
    void TearDown() override { g_broker.reset(); }
};
[[maybe_unused]] testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new BrokerEnvironment);
}  // namespace

std::string PresenceBroker::playerId(int i) { return std::to_string(2001 + i); }

std::string PresenceBroker::playerToken(int i) {
    // Distinct per program run, like the tokens the server issues.
    static const std::string run = std::to_string(getpid());
    return "at-" + run + "-" + std::to_string(i) + "-presence";
}

RabbitTestBroker& PresenceBroker::shared() {
    if (!g_broker) {
        std::vector<RabbitTestBroker::User> users;
        for (int i = 0; i < kPlayers; ++i) users.push_back({playerId(i), playerToken(i)});
        g_broker = std::make_unique<RabbitTestBroker>(users);
    }
    return *g_broker;
}

std::string PresenceBroker::freshQueue() {
    static std::atomic<int> n{0};
    return "presence-" + std::to_string(getpid()) + "-" + std::to_string(++n);
}
