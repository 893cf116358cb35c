// The enable screen inside the dashboard, for a player who declined: the
// game's name; the leaderboards button for a game with leaderboards, and for
// one without the enable button alone in the middle; enabling records the
// approval, asks for the account inside the dashboard and, once that ends,
// reloads the tabs online on the first; the leaderboards button pushes the
// game's leaderboards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "OFControllerLoaderObjC.h"
#include "OFDashboardScreensUI.h"
#include "OFEnableVuzoVedevInDashboardController.h"
#include "OFGameProfilePageInfo.h"
#include "OFInvocation.h"
#include "OFLeaderboardController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev+LoginScreens.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

namespace {

// The dashboard open for a player who said no before, the enable screen
// pushed on its selected tab.
struct EnableInDashboard {
    explicit EnableInDashboard(bool gameHasLeaderboards, const std::string& profile = "iphone")
        : game(profile, {.approved = true, .loggedIn = true, .online = true}) {
        OFDashboardScreensUI::install();
        VuzoVedev::setApplicationDisplayName("Bird Game");
        OFGameProfilePageInfo* info = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        info->setResourceId("5");
        info->setHasLeaderboards(gameHasLeaderboards);
        VuzoVedev::setLocalGameProfileInfo(info);
        game.openFromScores();
        VuzoVedev::setUserDeniedRivor();
        screen = dynamic_cast<OFEnableVuzoVedevInDashboardController*>(
            OFControllerLoaderObjC::loader()->load("EnableVuzoVedevInDashboard"));
        nav = VuzoVedev::getActiveNavigationController();
        if (screen && nav) nav->pushViewController(screen, false);
        game.driver().advance(0.5);
    }
    ~EnableInDashboard() { VuzoVedev::setLoginScreens(saved); }

    VuzoVedev::LoginScreens saved = OFCurrentLoginScreens();
    DashboardOverGame game;
    OFEnableVuzoVedevInDashboardController* screen = nullptr;
    UINavigationController* nav = nullptr;
};

}  // namespace

TEST(EnableVuzoVedevInDashboard, TheLeaderboardsButtonShowsOnlyForAGameWithLeaderboards) {
    NSAutoreleasePool pool;
    struct Case {
        bool leaderboards;
        const char* profile;
        const char* picture;
    };
    for (const Case& k : {Case{true, "iphone", "enable-in-dashboard.png"}, Case{false, "iphone", ""},
                          Case{false, "ipad", "enable-in-dashboard-large.png"}}) {
        const bool leaderboards = k.leaderboards;
        SCOPED_TRACE(std::string(k.profile) + (leaderboards ? " with leaderboards" : " without leaderboards"));
        EnableInDashboard s(leaderboards, k.profile);
        ASSERT_TRUE(s.game.ok());
        ASSERT_NE(s.screen, nullptr);
        ASSERT_EQ(s.nav->topViewController(), s.screen);
        EXPECT_EQ(s.screen->appNameLabel()->text(), "Bird Game is Rivor Enabled!");
        UIButton* enable = s.screen->enableVuzoVedevButton();
        UIButton* board = s.screen->leaderboardsButton();
        ASSERT_TRUE(enable && board);
        EXPECT_TRUE(UITestDriver::isShown(enable));
        EXPECT_EQ(UITestDriver::isShown(board), leaderboards);
        // Side by side about the middle; alone, the enable button takes the middle.
        const float width = enable->superview()->bounds().size.width;
        if (leaderboards) EXPECT_NEAR(enable->center().x + board->center().x, width, 0.5f);
        else EXPECT_NEAR(enable->center().x, width / 2, 0.5f);
        EXPECT_FLOAT_EQ(enable->center().y, board->center().y);
        if (*k.picture) {
            // The screen inside the open dashboard: the enable button's green where the code put it.
            const UprightFrame f = s.game.picture(k.picture);
            const CGPoint c = UITestDriver::centerOf(enable);
            const uint8_t* p = f.at(static_cast<int>(c.x) - 50, static_cast<int>(c.y));
            EXPECT_TRUE(p[1] > p[0] + 30 && p[1] > p[2] + 30) << "green at the enable button";
        }
        if (leaderboards) {
            s.game.driver().tap(board);
            s.game.driver().advance(0.7);
            auto* list = dynamic_cast<OFLeaderboardController*>(s.nav->topViewController());
            ASSERT_NE(list, nullptr) << "the game's leaderboards pushed";
        }
    }
}

TEST(EnableVuzoVedevInDashboard, EnablingApprovesAsksForTheAccountAndReloadsTheTabsOnline) {
    NSAutoreleasePool pool;
    EnableInDashboard s(true);
    ASSERT_TRUE(s.game.ok());
    ASSERT_NE(s.screen, nullptr);
    std::vector<Ref<OFInvocation>> asked;
    VuzoVedev::LoginScreens screens = OFCurrentLoginScreens();
    screens.confirmAccount = [&](OFInvocation* onCompletion) { asked.emplace_back(onCompletion); };
    VuzoVedev::setLoginScreens(screens);
    OFTabBar* bar = s.game.dashboard()->tabBar();
    bar->showTabAtIndex(2);
    s.game.driver().advance(0.5);
    ASSERT_EQ(bar->selectedTab(), bar->items()[2]);

    s.screen->clickedEnableVuzoVedev();
    EXPECT_TRUE(VuzoVedev::hasUserApprovedRivor());
    EXPECT_FALSE(VuzoVedev::areErrorScreensAllowed()) << "while the account is confirmed";
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_TRUE(asked[0]);
    // The account flow ends: the tabs come back online, on the first.
    asked[0]->invoke();
    s.game.driver().advance(0.5);
    EXPECT_TRUE(VuzoVedev::areErrorScreensAllowed());
    EXPECT_EQ(bar->selectedTab(), bar->items()[0]);
}
