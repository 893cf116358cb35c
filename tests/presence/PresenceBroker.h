#pragma once
// What this program's presence tests share, made on first use and ended with
// the program: the loopback social-network server with the test players
// (ids "2001" to "2008") and their access tokens, and the broker, whose users
// are those players with those tokens as passwords, and "pusher".
#include <string>

#include "RabbitTestBroker.h"
#include "SocialTestServer.h"

struct PresenceBroker {
    static constexpr int kPlayers = 8;
    static RabbitTestBroker& shared();
    static SocialTestServer& server();
    // The id and the access token of test player i (0 to kPlayers - 1).
    static std::string playerId(int i);
    static std::string playerToken(int i);
    static std::string playerSecret(int i);
    // The player a fresh loopback server makes at its first bootstrap
    // ("5001"), and the access token a test's bootstrap plan gives it.
    static std::string bootstrapPlayerId() { return "5001"; }
    static std::string bootstrapToken();
    // A queue name no other test uses.
    static std::string freshQueue();
};

// Skips the calling test with the reason when the broker is not there.
#define REQUIRE_BROKER()                                                                   \
    do {                                                                                   \
        if (!PresenceBroker::shared().available())                                         \
            GTEST_SKIP() << "no presence broker: " << PresenceBroker::shared().problem();   \
    } while (0)
