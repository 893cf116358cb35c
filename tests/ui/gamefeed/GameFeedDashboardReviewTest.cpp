// The real dashboard opened from the feed strip's badge button, over a frame
// of the game, on the phone and the large screen: a tap on the badge through
// the touch input reaches the dashboard launcher, and the dashboard's shell
// covers the game. With BIRD_WRITE_REVIEW set the pictures are written to
// tests/ui/review/gamefeed-dashboard-from-badge-*.png.
#include "../support/DashboardOverGame.h"
#include "OFGameFeedView.h"
#include "UIKit/UIButton.h"

namespace {

bool gameFeedDashboardIsSky(const uint8_t* p) { return std::abs(p[0] - 107) < 3 && std::abs(p[1] - 170) < 3 && std::abs(p[2] - 230) < 3; }

TEST(GameFeedDashboardReview, TheBadgeOpensTheDashboardOverTheGame) {
    for (const char* profile : {"iphone", "ipad"}) {
        DashboardOverGame g(profile, {.approved = true, .loggedIn = true, .online = true});
        ASSERT_TRUE(g.ok()) << profile;
        OFGameFeedView* strip = OFGameFeedView::gameFeedView();
        ASSERT_NE(strip, nullptr) << profile;
        UIWindow::keyWindow()->addSubview(strip);
        g.driver().advance(1.0);  // the badge fades in
        const UprightFrame before = g.picture();
        EXPECT_GT(before.count(0, 0, before.w, before.h / 2, gameFeedDashboardIsSky), before.w * before.h / 8) << profile;
        EXPECT_FALSE(VuzoVedev::isDashboardHubOpen()) << profile;

        g.driver().tap(strip->badgeButton());
        g.driver().advance(0.7);
        EXPECT_TRUE(VuzoVedev::isDashboardHubOpen()) << profile;
        const UprightFrame open = g.picture(std::string("gamefeed-dashboard-from-badge-") + profile + ".png");
        // The dashboard covers the game's sky.
        EXPECT_LT(open.count(0, 0, open.w, open.h / 2, gameFeedDashboardIsSky), before.count(0, 0, before.w, before.h / 2, gameFeedDashboardIsSky) / 4) << profile;
        g.close();
        strip->removeFromSuperview();
    }
}

}  // namespace
