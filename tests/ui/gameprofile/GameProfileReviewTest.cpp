// The game's page as the dashboard opens on it over a frame of the game, on
// the phone and on the large screen, online and offline: the panel's tiles
// and icons from the bundle. With BIRD_WRITE_REVIEW set the pictures go to
// tests/ui/review/game-profile-*.png.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFBadgeButton.h"
#include "OFClientApplicationService.h"
#include "OFGameProfileController.h"
#include "OFGameProfilePageInfo.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

namespace {
bool isGreenTile(const uint8_t* p) { return p[1] > p[0] + 15 && p[1] > p[2]; }
}  // namespace

TEST(GameProfileReview, ThePanelOverTheGameOnlineAndOffline) {
    struct Case {
        const char* profile;
        bool online;
        const char* picture;
    };
    for (const Case& k : {Case{"iphone", true, "game-profile-online.png"},
                          Case{"iphone", false, "game-profile-offline.png"},
                          Case{"ipad", true, "game-profile-large.png"},
                          Case{"ipad", false, "game-profile-large-offline.png"}}) {
        SCOPED_TRACE(k.picture);
        NSAutoreleasePool pool;
        DashboardOverGame g(k.profile, {.approved = true, .loggedIn = true, .online = k.online});
        ASSERT_TRUE(g.ok());
        OFClientApplicationService::initializeService();
        OFGameProfilePageInfo* bird = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        bird->setResourceId("bird");
        bird->setHasLeaderboards(true);
        bird->setHasAchievements(true);
        bird->setHasChallenges(true);
        VuzoVedev::setLocalGameProfileInfo(bird);
        VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
        g.driver().advance(0.7);
        UINavigationController* stack = VuzoVedev::getActiveNavigationController();
        ASSERT_TRUE(stack);
        auto* page = dynamic_cast<OFGameProfileController*>(stack->topViewController());
        ASSERT_TRUE(page);
        // Offline, with nothing of the game in the offline store, the player is told first.
        if (!k.online) {
            EXPECT_TRUE(g.driver().answerAlert("OK"));
        }
        g.driver().advance(0.5);
        const UprightFrame f = g.picture(k.picture);
        // Each shown button sits on its row's green tile; offline they are dimmed, not gone.
        int tiles = 0;
        for (UIButton* b : {page->leaderboardsButton(), page->achievementsButton(),
                            static_cast<UIButton*>(page->fanClubButton())}) {
            ASSERT_TRUE(b && UITestDriver::isShown(b));
            const CGPoint c = UITestDriver::centerOf(b);
            tiles += f.count(static_cast<int>(c.x) - 40, static_cast<int>(c.y) - 4, static_cast<int>(c.x) - 30,
                             static_cast<int>(c.y) + 4, isGreenTile) > 60;
            EXPECT_EQ(b->isEnabled(), k.online);
        }
        EXPECT_EQ(tiles, 3);
        g.close();
        OFClientApplicationService::shutdownService();
    }
}
