#pragma once
// What the fixtures of the score screens run outside the dashboard share: a
// started client signed in as player 77 of the loopback server, online,
// with the leaderboard "Cave Run" in its local store, and a landscape
// "dashboard" view in a window that a test's stack is put on. A fixture adds
// its own players and settings after SetUp and undoes them before TearDown.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "../../social/core/FreshClientHome.h"
#include "ReviewPictures.h"
#include "Foundation/NSMutableArray.h"
#include "OFLeaderboardService.h"
#include "OFLeaderboard_Sync.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

class ScoreScreensOnLoopback : public ::testing::Test {
protected:
    static constexpr const char* kBoard = "834956";

    explicit ScoreScreensOnLoopback(std::string playerName) : playerName_(std::move(playerName)) {}

    void SetUp() override {
        // Requests are signed with the time of day, which the server checks.
        driver_.wallClock().set(static_cast<double>(std::time(nullptr)));
        FreshClientHome::start();
        server_ = std::make_unique<SocialTestServer>();
        server_->addUser({"77", playerName_});
        server_->defineLeaderboard({kBoard, "Cave Run"});
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_->options().consumerKey, server_->options().consumerSecret,
                                         server_->url());
        }));
        ASSERT_TRUE(provider_);
        const SocialTestServer::Token token = server_->issueAccessToken("77");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_.get());
        VuzoVedev::setUserApprovedRivor();
        OFUser* me = NSCreate<OFUser>();
        me->setResourceId("77");
        me->setName(playerName_);
        VuzoVedev::setLocalUser(me);
        VuzoVedev::setSuccessfullyBootstrapped(true);
        OFLeaderboard_Sync* board = NSCreate<OFLeaderboard_Sync>();
        board->setResourceId(kBoard);
        board->name = "Cave Run";
        board->descendingSortOrder = true;
        board->active = board->visible = true;
        board->startVersion = "0000.00.00";
        board->endVersion = "9999.99.99";
        NSMutableArray* boards = NSMutableArray::array();
        boards->addObject(board);
        ASSERT_TRUE(OFLeaderboardService::synchLeaderboardsList(boards, NSMutableArray::array(), {}, false));

        window_ = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window_->makeVisible();
        window_->makeKeyWindow();
        dashboard_ = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        dashboard_->setCenter(CGPointMake(160, 240));
        dashboard_->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window_->addSubview(dashboard_);
    }
    void TearDown() override {
        window_->setHidden(true);
        // Replies still on their way end before the server goes.
        waitUntil([] { return false; }, 0.2);
        VuzoVedev::setSuccessfullyBootstrapped(false);
        VuzoVedev::setLocalUser(nullptr);
        provider_->shutdown();
        OFService::setProviderForActions(nullptr);
        server_.reset();
    }

    // Runs the replies that came in until `done` or `seconds` of real time.
    template <class F>
    bool waitUntil(F done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // A frame at a time: some requests start from a timer.
            driver_.advance(UITestDriver::kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    UITestDriver driver_{"iphone", 3};
    review::ClientBundle bundle_;
    FreshClientHome home_;
    std::unique_ptr<SocialTestServer> server_;
    Ref<OFProvider> provider_;
    Ref<UIWindow> window_;
    Ref<UIView> dashboard_;

private:
    std::string playerName_;
};
