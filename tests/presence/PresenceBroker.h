#pragma once
// The broker shared by this program's tests: started on first use (it takes
// seconds), stopped when the program ends. Its users are the test players
// (ids "2001" to "2008", each with its access token) and "pusher".
#include <string>

#include "RabbitTestBroker.h"

struct PresenceBroker {
    static constexpr int kPlayers = 8;
    static RabbitTestBroker& shared();
    // The id and the access token of test player i (0 to kPlayers - 1).
    static std::string playerId(int i);
    static std::string playerToken(int i);
    // A queue name no other test uses.
    static std::string freshQueue();
};

// Skips the calling test with the reason when the broker is not there.
#define REQUIRE_BROKER()                                                                   \
    do {                                                                                   \
        if (!PresenceBroker::shared().available())                                         \
            GTEST_SKIP() << "no presence broker: " << PresenceBroker::shared().problem();   \
    } while (0)
