// Pictures of the dashboard over a game frame: settled, halfway through its
// move-in, offline with greyed tabs, and on the large screen with its shadow.
// The pixels are checked; with BIRD_WRITE_REVIEW set they are written to
// tests/ui/review/dashboard-*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFBadgeView.h"
#include "OFBannerProvider.h"
#include "OFColors.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFRootController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "OFTickerProxy.h"
#include "OFUser.h"
#include "OFViewController.h"
#include "QuartzCore/CATransition.h"
#include "UITestDriver.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"
#include "WebUICacheHome.h"
#include "../support/ReviewPictures.h"

namespace {

// Whether the scene shows the dashboard online; offline, the banner's player is too.
bool gSceneOnline = true;

// A page with a title and a light panel, standing in for the tabs' screens,
// with a banner about a player who is in the cave right now.
class OFReviewPageController : public OFViewController, public OFBannerProvider {
    NS_CLASS(OFReviewPageController, OFViewController)
    void viewDidLoad() override {
        OFViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::colorWithRed(0.93f, 0.95f, 0.93f, 1));
        auto* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(20, 20, 400, 30)); });
        label->setText("Bird Cave: your best run 12,480");
        label->setFont(UIFont::boldSystemFontOfSize(18));
        label->setTextColor(UIColor::colorWithRed(0.15f, 0.35f, 0.15f, 1));
        label->setBackgroundColor(UIColor::clearColor());
        view()->addSubview(label);
    }
    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    OFResource* getBannerResource() override {
        if (!player_) {
            player_ = NSCreate<OFUser>();
            player_->setResourceId("12");
            player_->setName("Mira");
            player_->setOnline(gSceneOnline);
            player_->setLastPlayedGameName("Bird Cave");
            player_->setGamerScore(1250);
        }
        return player_.get();
    }
    void onBannerClicked() override {}

private:
    Ref<OFUser> player_;
};
class OFReviewGameController : public OFReviewPageController {
    NS_CLASS(OFReviewGameController, OFReviewPageController)
};

UIView* dashboardBox(UIView* parent, CGRect r, float red, float green, float blue) {
    auto* v = NSMakeAutoreleased<UIView>([&](UIView* b) { return b->initWithFrame(r); });
    v->setBackgroundColor(UIColor::colorWithRed(red / 255, green / 255, blue / 255, 1));
    parent->addSubview(v);
    return v;
}

// The game's look in plain boxes: sky, cave walls, ground and the bird.
UIView* gameFrame(CGSize s) {
    UIView* game = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, s.width, s.height)); });
    game->setBackgroundColor(UIColor::colorWithRed(107.f / 255, 170.f / 255, 230.f / 255, 1));
    const float sx = s.width / 480, sy = s.height / 320;
    dashboardBox(game, CGRectMake(0, 260 * sy, s.width, 60 * sy), 60, 150, 60);
    for (int i = 0; i < 6; ++i) {
        dashboardBox(game, CGRectMake((20 + i * 80) * sx, 0, 60 * sx, (60 + (i % 3) * 12) * sy), 95, 80, 70);
        dashboardBox(game, CGRectMake((40 + i * 80) * sx, (230 - (i % 2) * 25) * sy, 30 * sx, (30 + (i % 2) * 25) * sy), 95, 80, 70);
    }
    dashboardBox(game, CGRectMake(300 * sx, 154 * sy, 22 * sx, 16 * sy), 240, 200, 40);
    return game;
}

// The bundle's tab file, copied into the web-UI cache with the tabs' screens
// replaced by the pages above (the real ones are not part of these pictures).
struct ReviewTabs : WebUICacheHome {
    ReviewTabs() {
        std::ifstream in(VuzoVedev::getResourceBundle()->pathForResource("TabBar", "plist"));
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [from, to] : {std::pair<std::string, std::string>{">MyRivor<", ">ReviewPage<"},
                                       {">GameProfile<", ">ReviewGame<"}, {">GameDiscovery<", ">ReviewPage<"}}) {
            for (size_t at = file.find(from); at != std::string::npos; at = file.find(from, at + to.size()))
                file.replace(at, from.size(), to);
        }
        write("tabbar/TabBar.plist", file);
    }
};

using review::ArtBundle;
using review::near;

// The game and the dashboard's root in a landscape holder turned into the
// portrait window, as the player holds the device.
struct DashboardScene {
    UITestDriver driver;
    ArtBundle art;
    ReviewTabs tabs;
    Ref<UIWindow> window;
    Ref<UIView> holder;
    Ref<OFRootController> root;
    Ref<OFTabbedDashboardController> dash;
    CGSize land;

    DashboardScene(const char* profile, bool online) : driver(profile, 3) {
        VuzoVedev::setDashboardOrientation(3);
        const bool large = VuzoVedev::isLargeScreen();
        land = large ? CGSizeMake(1024, 768) : CGSizeMake(480, 320);
        window = NSMakeAutoreleased<UIWindow>(
            [&](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, land.height, land.width)); });
        window->makeVisible();
        window->makeKeyWindow();
        holder = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, land.width, land.height)); });
        holder->setCenter(CGPointMake(land.height / 2, land.width / 2));
        holder->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window->addSubview(holder.get());
        holder->addSubview(gameFrame(land));
        root = NSCreate<OFRootController>();
        root->setTransitionIn(kCATransitionFromTop);
        root->setTransitionOut(kCATransitionFromBottom);
        holder->addSubview(root->view());
        root->view()->setFrame(holder->bounds());
        root->viewWillAppear(false);
        OFTickerProxy::instance()->reset();
        OFTickerProxy::instance()->_tickerMessagesReceived({"Mira flew 12,480 m through the cave. Can you beat her?"});
        // Two friend requests wait, one challenge is new: the tabs' badges show them.
        gSceneOnline = online;
        VuzoVedev::setPendingFriendsCount(2);
        VuzoVedev::setUnviewedChallengesCount(1);
        dash = NSCreate<OFTabbedDashboardController>();
        dash->view();
        if (online) OFTabbedDashboardController::setOnlineMode(dash.get());
        dash->showTabAtIndex(online ? 0 : 1);
        root->showController(dash.get());
    }
    ~DashboardScene() {
        root->viewWillDisappear(false);
        root->cleanupSubviews();
        root->view()->removeFromSuperview();
        window->setHidden(true);
        OFTickerProxy::instance()->reset();
        VuzoVedev::setPendingFriendsCount(0);
        VuzoVedev::setUnviewedChallengesCount(0);
    }
    bool shoot(const char* name) { return review::shoot(driver, window.get(), name); }
    // Every shown badge lies across no border between two tabs.
    void expectBadgesWithinTheirTabs() const {
        int shown = 0;
        for (const auto& item : dash->tabBar()->items()) {
            OFBadgeView* badge = item->badgeView();
            if (!badge || badge->isHidden()) continue;
            ++shown;
            const CGRect f = badge->frame();
            EXPECT_GE(f.origin.x, 0.0f) << item->viewControllerName();
            EXPECT_LE(CGRectGetMaxX(f), item->bounds().size.width) << item->viewControllerName();
        }
        EXPECT_EQ(shown, 2);
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(OFReviewPageController, OFViewController)
NS_IMPLEMENT_CLASS(OFReviewGameController, OFReviewPageController)

TEST(DashboardReview, OverTheGameOnThePhoneHalfwayAndOffline) {
    NSAutoreleasePool pool;
    {
        DashboardScene s("iphone", true);
        s.driver.advance(0.25);
        ASSERT_TRUE(s.shoot("dashboard-move-in-halfway.png"));
        // The page has come down part of the way: its panel shows high up, the game still low down.
        EXPECT_TRUE(near(s.driver.screenshotPixel(240, 40), 237, 242, 237)) << "top";
        EXPECT_FALSE(near(s.driver.screenshotPixel(240, 300), 237, 242, 237)) << "bottom";
        s.driver.advance(3.0);
        ASSERT_TRUE(s.shoot("dashboard-over-game.png"));
        OFTabBarItem* me = s.dash->tabBar()->items()[0].get();
        EXPECT_FALSE(me->badgeView()->isHidden());
        EXPECT_EQ(me->badgeView()->value(), 2);
        EXPECT_TRUE(near(s.driver.screenshotPixel(240, 200), 237, 242, 237));
        s.expectBadgesWithinTheirTabs();
    }
    {
        DashboardScene s("iphone", false);
        s.driver.advance(0.7);
        ASSERT_TRUE(s.shoot("dashboard-offline.png"));
        EXPECT_TRUE(s.dash->tabBar()->items()[0]->isDisabled());
    }
}

TEST(DashboardReview, TheLargeScreenProfileWithItsShadow) {
    NSAutoreleasePool pool;
    DashboardScene s("ipad", true);
    s.driver.advance(0.7);
    ASSERT_TRUE(s.shoot("dashboard-large-screen.png"));
    // Inside the dashboard: the page; far outside it: the game, darkened by the overlay.
    EXPECT_TRUE(near(s.driver.screenshotPixel(320, 240), 237, 242, 237));
    const auto outside = s.driver.screenshotPixel(900, 400);
    EXPECT_LT(outside.b, 200);
    s.expectBadgesWithinTheirTabs();
    // The shadow: the 3 points between the dashboard and the screen's edge on
    // the left and at the top, and as many to its right and below, are
    // clearly darker than the dimmed sky a little further out.
    auto level = [&](int x, int y) {
        const auto p = s.driver.screenshotPixel(x, y);
        return p.r + p.g + p.b;
    };
    const int sky = level(700, 240);
    for (auto [x, y] : {std::pair{1, 240}, {644, 240}, {644, 300}, {360, 1}, {360, 484}, {400, 484}})
        EXPECT_LT(level(x, y), sky * 7 / 10) << x << "," << y;
}
