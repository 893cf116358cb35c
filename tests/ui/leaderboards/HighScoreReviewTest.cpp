// Review pictures of the leaderboards list and the high scores over the
// game, on the phone and the large screen: the list, All Time with its three
// sections from the loopback server, and the player's own scores offline. With BIRD_WRITE_REVIEW set they are
// written to tests/ui/review/.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "CoreLocation/CLLocation.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFControllerLoaderObjC.h"
#include "OFFriendsService.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScoreController.h"
#include "OFHighScoreService.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardController.h"
#include "OFLeaderboardService.h"
#include "OFLocation.h"
#include "OFOAuthAPI.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFFramedNavigationController.h"
#include "OFTabBar.h"
#include "OFTableSectionDescription.h"
#include "OFUserService.h"
#include "SocialTestServer.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"
#include "../support/LocalLeaderboards.h"
#include "../support/ServedScores.h"

namespace {

constexpr const char* kBoard = ServedScores::kBoard;

std::string highScoreReviewSectionsOf(OFTableControllerHelper* list) {
    std::string out;
    if (!list || !list->sections()) return "<none>";
    for (NSObject* o : *list->sections()) {
        auto* s = static_cast<OFTableSectionDescription*>(o);
        out += (out.empty() ? "" : " ") + s->title() + ":" + std::to_string(s->page() ? s->page()->count() : 0);
    }
    return out;
}

}  // namespace

// A screen in a framed stack where the dashboard sits, over the game: offline
// the launchers push nothing, so the player's own scores are shown this way.
class StackOverGame {
public:
    explicit StackOverGame(UIViewController* root) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        window_ = NSMakeAutoreleased<UIWindow>([&](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, screen.width, screen.height)); });
        window_->makeVisible();
        window_->makeKeyWindow();
        landscape_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, screen.height, screen.width)); });
        landscape_->setCenter(CGPointMake(screen.width / 2, screen.height / 2));
        landscape_->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window_->addSubview(landscape_);
        nav_ = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(root); });
        // The dashboard's size, in the middle of the landscape screen.
        CGRect frame = VuzoVedev::getDashboardBounds();
        if (frame.size.width <= 0) frame = landscape_->bounds();
        frame.origin = CGPointMake((screen.height - frame.size.width) / 2, (screen.width - frame.size.height) / 2);
        landscape_->addSubview(nav_->view());
        nav_->view()->setFrame(frame);
        nav_->viewWillAppear(false);
        nav_->viewDidAppear(false);
    }
    ~StackOverGame() {
        nav_->view()->removeFromSuperview();
        window_->setHidden(true);
    }
    OFFramedNavigationController* nav() const { return nav_; }

private:
    Ref<UIWindow> window_;
    Ref<UIView> landscape_;
    Ref<OFFramedNavigationController> nav_;
};

TEST(HighScoreReview, TheListAndTheScoresOnlineAndOffline) {
    NSAutoreleasePool pool;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        {
            DashboardOverGame g(profile, {.approved = true, .loggedIn = true, .online = true});
            ASSERT_TRUE(g.ok());
            LocalLeaderboards boards({{kBoard, "Cave Run"}, {"741557", "Deep Dive"}});
            ASSERT_TRUE(boards.ok());
            ServedScores served(g.driver());
            // A place, so that the map button shows.
            VuzoVedev::setUserDistanceUnit(2);
            Ref<OFLocation> place = NSCreate<OFLocation>();
            place->locationManagerDidUpdateToLocation(nullptr, CLLocation::locationWithLatitude(51.5, -0.1), nullptr);
            VuzoVedev::setUserLocation(place.get());
            OFFriendsService::makeLocalUserFollow("2", nullptr, nullptr);
            ASSERT_TRUE(waitUntil(g.driver(), [&] { return served.server().follows().count({"77", "2"}) == 1; }));
            OFGameProfilePageInfo* game = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
            game->setResourceId("5");
            VuzoVedev::setLocalGameProfileInfo(game);
            // The game's Scores button: the list and the cave's scores over it.
            g.openFromScores(kBoard);
            UINavigationController* nav = VuzoVedev::getActiveNavigationController();
            ASSERT_TRUE(nav);
            auto* scores = dynamic_cast<OFHighScoreController*>(nav->topViewController());
            ASSERT_TRUE(scores);
            ASSERT_TRUE(waitUntil(g.driver(), [&] { return scores->sections() && !scores->loadingInProcess(); }));
            g.driver().settle(3);
            EXPECT_EQ(highScoreReviewSectionsOf(scores), "My Score:1 Friends:2 Everyone:25");
            EXPECT_TRUE(scores->navigationItem()->rightBarButtonItem());
            g.picture("high-scores" + suffix);

            // Back to the list the launcher pushed under it.
            nav->popViewControllerAnimated(true);
            g.driver().settle(3);
            auto* list = dynamic_cast<OFLeaderboardController*>(nav->topViewController());
            ASSERT_TRUE(list);
            ASSERT_TRUE(waitUntil(g.driver(), [&] { return list->sections() != nullptr; }));
            g.driver().settle(3);
            EXPECT_EQ(highScoreReviewSectionsOf(list), ":2");
            g.picture("leaderboards" + suffix);
            g.close();
            VuzoVedev::setUserLocation(nullptr);
        }
        {
            DashboardOverGame g(profile, {.approved = true, .loggedIn = true, .online = false});
            ASSERT_TRUE(g.ok());
            LocalLeaderboards boards({{kBoard, "Cave Run"}});
            ASSERT_TRUE(OFHighScoreService::localSetHighScore(12480, kBoard, VuzoVedev::lastLoggedInUserId(), "12,480 m",
                                                              {}, nullptr, nullptr, false, nullptr, true));
            ASSERT_TRUE(OFHighScoreService::localSetHighScore(8210, kBoard, VuzoVedev::lastLoggedInUserId(), "8,210 m",
                                                              {}, nullptr, nullptr, false, nullptr, true));
            NSMutableDictionary* params = NSMutableDictionary::dictionary();
            params->setObject(NSString::stringWithString(kBoard), "leaderboard_id");
            auto* scores = dynamic_cast<OFHighScoreController*>(
                OFControllerLoaderObjC::loader()->load("HighScore", params, nullptr));
            ASSERT_TRUE(scores);
            StackOverGame stack(scores);
            g.driver().settle(3);
            EXPECT_EQ(highScoreReviewSectionsOf(scores), ":2");
            g.picture("high-scores-offline" + suffix);
        }
    }
}

// The scores list over the game drawn with what opaque views hide left
// undrawn is the same picture, pixel for pixel, as every view drawn whole,
// with fewer views drawn (at least each row's cell, hidden under its
// background) and fewer pixels (the shade under the panels).
TEST(HighScoreReview, LeavingHiddenViewsUndrawnKeepsThePicture) {
    NSAutoreleasePool pool;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        DashboardOverGame g(profile, {.approved = true, .loggedIn = true, .online = true});
        ASSERT_TRUE(g.ok());
        LocalLeaderboards boards({{kBoard, "Cave Run"}});
        ASSERT_TRUE(boards.ok());
        ServedScores served(g.driver());
        g.openFromScores(kBoard);
        UINavigationController* nav = VuzoVedev::getActiveNavigationController();
        ASSERT_TRUE(nav);
        auto* scores = dynamic_cast<OFHighScoreController*>(nav->topViewController());
        ASSERT_TRUE(scores);
        ASSERT_TRUE(waitUntil(g.driver(), [&] { return scores->sections() && !scores->loadingInProcess(); }));
        g.driver().settle(3);
        EXPECT_EQ(highScoreReviewSectionsOf(scores), "My Score:1 Friends:1 Everyone:25");
        // Down among everyone's rows, a section header cut at the top.
        scores->tableView()->setContentOffset(CGPointMake(0, 330));

        UIViewCompositor& c = UIViewCompositor::shared();
        struct Drawn {
            uint64_t views = 0, pixels = 0;
        };
        auto drawn = [&](bool skipsHidden, Drawn& d) {
            c.setSkipsHidden(skipsHidden);
            g.picture();  // renders what the last frame left hidden
            const Drawn before{c.viewsDrawn(), c.pixelsDrawn()};
            UprightFrame f = g.picture();
            d = {c.viewsDrawn() - before.views, c.pixelsDrawn() - before.pixels};
            return f;
        };
        Drawn all, skipping;
        const UprightFrame whole = drawn(false, all);
        const UprightFrame skipped = drawn(true, skipping);
        const size_t rows = scores->tableView()->visibleCells().size();
        EXPECT_GE(rows, 4u);
        ASSERT_EQ(whole.rgba.size(), skipped.rgba.size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < whole.rgba.size(); i += 4)
            if (!std::equal(&whole.rgba[i], &whole.rgba[i] + 4, &skipped.rgba[i]) && differing++ == 0) first = i / 4;
        EXPECT_EQ(differing, 0u) << "first at " << first % static_cast<size_t>(whole.w) << ", "
                                 << first / static_cast<size_t>(whole.w) << ": " << int(whole.rgba[first * 4]) << " "
                                 << int(whole.rgba[first * 4 + 1]) << " " << int(whole.rgba[first * 4 + 2]) << " against "
                                 << int(skipped.rgba[first * 4]) << " " << int(skipped.rgba[first * 4 + 1]) << " "
                                 << int(skipped.rgba[first * 4 + 2]);
        EXPECT_LE(skipping.views + rows, all.views);
        // The full-screen shade under the dashboard's panels is all but gone.
        EXPECT_LE(skipping.pixels + static_cast<uint64_t>(whole.w * whole.h) * 9 / 10, all.pixels);
        g.close();
    }
}
