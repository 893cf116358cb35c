#pragma once
// The client of the dashboard signed in to the loopback server as player 77,
// its score services running; scores of the player, two followed players and
// thirty others on the cave's leaderboard ("834956", "Cave Run"), and a
// second leaderboard ("741557", "Deep Dive") without scores. Also
// `waitUntil`, which runs the screens until the replies have come.
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Ref.h"
#include "OFFriendsService.h"
#include "OFHighScoreService.h"
#include "OFLeaderboardService.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFUserService.h"
#include "SocialTestServer.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

class ServedScores {
public:
    static constexpr const char* kBoard = "834956";

    explicit ServedScores(UITestDriver& driver) {
        // Requests are signed with the time of day, which the server checks.
        driver.wallClock().set(static_cast<double>(std::time(nullptr)));
        for (const SocialTestServer::User& u :
             std::vector<SocialTestServer::User>{{"77", "Mira"}, {"2", "Ann Lee"}, {"3", "Bo Park"}})
            server_.addUser(u);
        for (int i = 0; i < 30; ++i) server_.addUser({std::to_string(100 + i), "Flyer " + std::to_string(i + 1)});
        server_.defineLeaderboard({kBoard, "Cave Run"});
        server_.defineLeaderboard({"741557", "Deep Dive"});
        server_.addScore({"77", kBoard, 12480, "12,480 m"});
        server_.addScore({"2", kBoard, 13020, "13,020 m"});
        server_.addScore({"3", kBoard, 9120, "9,120 m"});
        for (int i = 0; i < 30; ++i)
            server_.addScore({std::to_string(100 + i), kBoard, 20000 - 250 * i, std::to_string(20 - i / 4) + "," +
                                                                                 std::to_string(100 + 250 * (i % 4)) + " m"});
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_.options().consumerKey, server_.options().consumerSecret, server_.url());
        }));
        const SocialTestServer::Token token = server_.issueAccessToken("77");
        provider_->setAccessToken(token.token, token.secret);
        VuzoVedev::setProvider(provider_.get());
        OFService::setProviderForActions(provider_.get());
        start<OFHighScoreService>();
        start<OFLeaderboardService>();
        start<OFUserService>();
        start<OFFriendsService>();
    }
    ~ServedScores() {
        for (auto& stop : stops_) stop();
        OFService::setProviderForActions(nullptr);
        provider_->shutdown();
    }
    ServedScores(const ServedScores&) = delete;
    ServedScores& operator=(const ServedScores&) = delete;

    SocialTestServer& server() { return server_; }

private:
    template <class S>
    void start() {
        if (S::sharedInstance()) return;
        S::initializeService();
        stops_.push_back([] { S::shutdownService(); });
    }
    SocialTestServer server_;
    Ref<OFProvider> provider_;
    std::vector<std::function<void()>> stops_;
};

// Runs what came in until `done` or `seconds` of real time.
template <class F>
bool waitUntil(UITestDriver& driver, F done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // A frame at a time: some requests start from a timer.
        driver.advance(UITestDriver::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
