#pragma once
// The home tab as the player reaches it: the dashboard opened by the game's
// Scores button over a frame of the game, then a tap on the "Me" tab. The
// client's services talk to the loopback server as the signed-in player "77".
#include <chrono>
#include <ctime>
#include <string>

#include "OFMyRivorController.h"
#include "OFOAuthAPI.h"
#include "OFProfileService.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFUser.h"
#include "OFUserSettingService.h"
#include "SocialTestServer.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

class HomeOverGame {
public:
    explicit HomeOverGame(const std::string& profile) : game_(profile, {.approved = true, .loggedIn = true, .online = true}) {
        // Signed requests carry the wall clock's time, which the server checks against its own.
        driver().wallClock().set(static_cast<double>(std::time(nullptr)));
        server_.addUser({"77", "Robin", 4100});
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_.options().consumerKey, server_.options().consumerSecret, server_.url());
        }));
        provider_->setHost(&host_);
        const SocialTestServer::Token token = server_.issueAccessToken("77");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_.get());
        OFUserSettingService::initializeService();
        OFProfileService::initializeService();
        VuzoVedev::setClientApplicationId("4242");
        VuzoVedev::setApplicationDisplayName("Bird Cave");
        // The banner's player, as the bootstrap names the local user.
        if (OFUser* me = VuzoVedev::localUser()) {
            me->setName("Robin");
            me->setLastPlayedGameName("Bird Cave");
            me->setGamerScore(4100);
        }
        clearCounts();
    }
    ~HomeOverGame() {
        clearCounts();
        VuzoVedev::setClientApplicationId(savedApplicationId_);
        VuzoVedev::setLoggedInUserHasHttpBasicCredential(false);
        OFProfileService::shutdownService();
        OFUserSettingService::shutdownService();
        provider_->shutdown();
        OFService::setProviderForActions(nullptr);
        provider_->setHost(nullptr);
    }
    HomeOverGame(const HomeOverGame&) = delete;
    HomeOverGame& operator=(const HomeOverGame&) = delete;

    bool ok() const { return game_.ok(); }
    DashboardOverGame& game() { return game_; }
    UITestDriver& driver() { return game_.driver(); }
    SocialTestServer& server() { return server_; }

    OFTabBarItem* meTab() const {
        OFTabbedDashboardController* dash = game_.dashboard();
        if (!dash || !dash->tabBar()) return nullptr;
        for (const Ref<OFTabBarItem>& item : dash->tabBar()->items())
            if (item->viewControllerName() == "MyRivor") return item.get();
        return nullptr;
    }
    UINavigationController* meStack() const {
        OFTabBarItem* tab = meTab();
        return tab ? dynamic_cast<UINavigationController*>(tab->viewController()) : nullptr;
    }
    // Opened from the game, then the "Me" tab tapped; the home screen at the
    // stack's root, or nullptr.
    OFMyRivorController* openMeTab() {
        game_.openFromScores();
        OFTabBarItem* tab = meTab();
        if (!tab) return nullptr;
        driver().tap(tab);
        driver().advance(0.7);
        UINavigationController* stack = meStack();
        if (!stack || stack->viewControllers().empty()) return nullptr;
        return dynamic_cast<OFMyRivorController*>(stack->viewControllers().front());
    }

    // Runs the main loop on the test's clock until `done`; the wall clock only
    // bounds a reply that never comes.
    template <class F>
    bool spinUntil(F done, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver().advance(0.02);
        }
        return true;
    }

    static void clearCounts() {
        VuzoVedev::setPendingFriendsCount(0);
        VuzoVedev::setUnreadIMCount(0, 0, 0);
    }

private:
    class ConnectedHost : public OFProviderHost {
    public:
        bool hasUserApprovedRivor() override { return true; }
        bool isConnectedToInternet() override { return true; }
    };

    SocialTestServer server_;
    ConnectedHost host_;
    DashboardOverGame game_;
    Ref<OFProvider> provider_;
    std::string savedApplicationId_ = VuzoVedev::clientApplicationId();
};
