// The dashboard as the game's Scores button opens it (the high-score
// launcher) over a frame of the game, on the landscape phone and on the large
// screen, online and offline, and what the button shows a player without a
// login: the client's own root, tabbed dashboard, tab file and art, with the
// game's page on "This Game". Online, the loopback server answers the cave's
// leaderboards and scores, so the high scores show over the list; offline the
// launcher pushes nothing. The pixels are checked; with BIRD_WRITE_REVIEW set
// they are written to tests/ui/review/dashboard-from-scores-*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFFriendsService.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScoreController.h"
#include "OFPaginatedSeries.h"
#include "OFRootController.h"
#include "OFSettings.h"
#include "OFTableSectionDescription.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"
#include "../support/LocalLeaderboards.h"
#include "../support/ServedScores.h"

namespace {

bool dashboardFromGameIsSky(const uint8_t* p) { return std::abs(p[0] - 107) < 4 && std::abs(p[1] - 170) < 4 && std::abs(p[2] - 230) < 4; }
int level(const uint8_t* p) { return p[0] + p[1] + p[2]; }

std::string dashboardFromGameSectionsOf(OFTableControllerHelper* list) {
    std::string out;
    if (!list || !list->sections()) return "<none>";
    for (NSObject* o : *list->sections()) {
        auto* s = static_cast<OFTableSectionDescription*>(o);
        out += (out.empty() ? "" : " ") + s->title() + ":" + std::to_string(s->page() ? s->page()->count() : 0);
    }
    return out;
}

}  // namespace

TEST(DashboardFromGameReview, TheScoresButtonOpensTheDashboardOverTheGameOnlineAndOffline) {
    NSAutoreleasePool pool;
    struct Case {
        const char* profile;
        bool online;
        const char* picture;
    };
    for (const Case& k : {Case{"iphone", true, "dashboard-from-scores-online.png"},
                          Case{"iphone", false, "dashboard-from-scores-offline.png"},
                          Case{"ipad", true, "dashboard-from-scores-online-large.png"}}) {
        SCOPED_TRACE(k.picture);
        DashboardOverGame g(k.profile, {.approved = true, .loggedIn = true, .online = k.online});
        ASSERT_TRUE(g.ok());
        // Online the server knows the game's leaderboards, its scores and the
        // player's friend; the game's profile is the one stored with the client.
        std::optional<LocalLeaderboards> boards;
        std::optional<ServedScores> served;
        if (k.online) {
            boards.emplace(std::initializer_list<std::pair<std::string, std::string>>{{ServedScores::kBoard, "Cave Run"},
                                                                                      {"741557", "Deep Dive"}});
            ASSERT_TRUE(boards->ok());
            served.emplace(g.driver());
            OFFriendsService::makeLocalUserFollow("2", nullptr, nullptr);
            ASSERT_TRUE(waitUntil(g.driver(), [&] { return served->server().follows().count({"77", "2"}) == 1; }));
            OFGameProfilePageInfo* game = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
            game->setResourceId("5");
            game->setHasLeaderboards(true);
            VuzoVedev::setLocalGameProfileInfo(game);
            g.openFromScores(ServedScores::kBoard);
            UINavigationController* nav = VuzoVedev::getActiveNavigationController();
            ASSERT_TRUE(nav);
            auto* scores = dynamic_cast<OFHighScoreController*>(nav->topViewController());
            ASSERT_TRUE(scores);
            ASSERT_TRUE(waitUntil(g.driver(), [&] { return scores->sections() && !scores->loadingInProcess(); }));
            g.driver().settle(3);
            EXPECT_EQ(dashboardFromGameSectionsOf(scores), "My Score:1 Friends:2 Everyone:25");
        } else {
            g.openFromScores();
        }
        // Offline the game's page tells first that nothing of the game works
        // offline (its offline store is not opened here); answered, the panel shows.
        if (!k.online) {
            EXPECT_TRUE(g.driver().answerAlert("OK"));
            g.driver().advance(0.5);
        }
        OFTabbedDashboardController* dash = g.dashboard();
        ASSERT_NE(dash, nullptr);
        EXPECT_TRUE(VuzoVedev::dashboardVisible());
        OFTabBar* bar = dash->tabBar();
        ASSERT_EQ(bar->items().size(), 3u);
        EXPECT_EQ(bar->selectedTab()->viewControllerName(), "GameProfile");
        // Offline, only the offline tab can be chosen.
        EXPECT_EQ(bar->items()[0]->isDisabled(), !k.online);
        const UprightFrame f = g.picture(k.picture);
        CGRect d = VuzoVedev::getDashboardBounds();
        // On the large screen the root's container sets the dashboard in the
        // middle of the screen, its bounds inside the container.
        if (auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController())) {
            d.origin.x += root->containerView()->frame().origin.x;
            d.origin.y += root->containerView()->frame().origin.y;
        }
        const int x0 = static_cast<int>(d.origin.x), y0 = static_cast<int>(d.origin.y);
        const int x1 = static_cast<int>(CGRectGetMaxX(d)), y1 = static_cast<int>(CGRectGetMaxY(d));
        // The root's overlay darkens the whole game (the game's page shows on
        // "This Game", and through it the game, dimmed);
        // the ticker's strip runs along the top and the tab bar along the bottom.
        int sky = 0;
        for (int y = 0; y < f.h; y += 4)
            for (int x = 0; x < f.w; x += 4) sky += dashboardFromGameIsSky(f.at(x, y));
        EXPECT_EQ(sky, 0);
        EXPECT_FALSE(dashboardFromGameIsSky(f.at((x0 + x1) / 2, y0 + 10)));
        EXPECT_GT(level(f.at(x1 - 80, y1 - 15)), 450) << "the light grey of an inactive tab";
        if (VuzoVedev::isLargeScreen()) {
            // Not against the screen's edges: in its middle.
            EXPECT_GT(x0, 100);
            EXPECT_GT(y0, 100);
            // The large screen's shadow: the band round the dashboard is
            // darker than the dimmed game further out.
            const int out = level(f.at(x1 + 40, (y0 + y1) / 2));
            EXPECT_LT(level(f.at(x0 - 2, (y0 + y1) / 2)), out);
            EXPECT_LT(level(f.at(x1 + 1, (y0 + y1) / 2)), out * 7 / 10);
            EXPECT_LT(level(f.at((x0 + x1) / 2, y1 + 1)), level(f.at(x1 + 40, y1 + 1)) * 7 / 10);
        }
        g.close();
        EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
        const UprightFrame after = g.picture();
        EXPECT_TRUE(dashboardFromGameIsSky(after.at(f.w / 2, f.h / 2))) << "the game again once it has closed";
    }
}

// A player who approved but never logged in, with no network: the button
// answers with what is missing and another try, over the game.
TEST(DashboardFromGameReview, TheScoresButtonTellsAPlayerWithoutALoginWhatIsMissing) {
    NSAutoreleasePool pool;
    DashboardOverGame g("iphone", {.approved = true, .loggedIn = false, .online = false});
    ASSERT_TRUE(g.ok());
    // The game names its server; the network is what is missing.
    OFSettings::instance()->setDefaultTag("server-url", "http://127.0.0.1:9/");
    g.openFromScores();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->buttonTitles(), (std::vector<std::string>{"OK", "Try Again"}));
    const UprightFrame f = g.picture("dashboard-from-scores-no-login.png");
    // The alert's panel in the middle of the screen, over the game.
    EXPECT_FALSE(dashboardFromGameIsSky(f.at(f.w / 2, f.h / 2)));
    UIAlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    g.driver().advance(0.5);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}
