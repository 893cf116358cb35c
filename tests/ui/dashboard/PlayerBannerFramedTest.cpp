// The player banner in the framed stack that holds it: loaded by the
// screen's banner name, handed its screen, framed in the stack's view, fed
// again when the signed-in player changes, tapped through the stack; and a
// picture of it in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFBannerFrame.h"
#include "OFBannerProvider.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFPlayerBannerCell.h"
#include "OFUser.h"
#include "OFViewController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

// A profile-like screen: the player banner over a pale page.
class FramedBannerScreen : public OFViewController, public OFBannerProvider {
    NS_CLASS(FramedBannerScreen, OFViewController)
public:
    void viewDidLoad() override {
        OFViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::colorWithRed(0.93f, 0.95f, 0.93f, 1));
        auto* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(16, 16, 400, 24)); });
        label->setText("Best run in Bird Cave: 12,480 m");
        label->setFont(UIFont::boldSystemFontOfSize(17));
        label->setTextColor(UIColor::colorWithRed(0.15f, 0.35f, 0.15f, 1));
        label->setBackgroundColor(UIColor::clearColor());
        view()->addSubview(label);
    }
    bool isBannerAvailableNow() override { return true; }
    int clicks = 0;
    // The stack asks for its banner by this name. The first assertion of the case checks that an
    // OFPlayerBannerCell comes out of it.
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    // Read from the client at each call, so after a new setLocalUser the same screen answers with
    // the new player.
    OFResource* getBannerResource() override { return VuzoVedev::localUser(); }
    void onBannerClicked() override { ++clicks; }
};

OFUser* signedIn(const std::string& id, const std::string& name, int score) {
    auto* u = NSMakeAutoreleased<OFUser>([&](OFUser* user) { return user->initWithId(id); });
    u->setName(name);
    u->setLastPlayedGameName("Bird Cave");
    u->setGamerScore(score);
    return u;
}

// The saved values are read by their member initialisers, before the constructor body changes the
// client's orientation, suffix and prefix. The destructor puts those three back.
struct FramedBannerScene {
    UITestDriver driver{"iphone", 3};
    int savedOrientation = VuzoVedev::getDashboardOrientation();
    std::string savedSuffix = OFControllerLoaderObjC::assetFileSuffix();
    std::string savedPrefix = OFControllerLoaderObjC::classNamePrefix();
    Ref<UIWindow> window;
    Ref<UIView> holder;
    Ref<FramedBannerScreen> screen;
    Ref<OFFramedNavigationController> nav;

    FramedBannerScene() {
        VuzoVedev::setDashboardOrientation(3);
        OFImageCache::initializeCache();
        NSBundle* bundle =
            NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle");
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        // A client of the test's own, so that there is a signed-in player.
        VuzoVedev::createSharedInstance();
        // The player is signed in before the stack is built, because the screen hands the stack
        // localUser() as the banner's resource.
        VuzoVedev::setLocalUser(signedIn("1", "Robin", 4100));

        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeVisible();
        window->makeKeyWindow();
        holder = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        // A 480 by 320 view centred at (160, 240) and given a quarter turn covers x 0 to 320 and y
        // 0 to 480, which is the whole portrait window. Inside it the stack can keep plain
        // landscape points.
        holder->setCenter(CGPointMake(160, 240));
        holder->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        holder->setBackgroundColor(UIColor::colorWithRed(24.f / 255, 81.f / 255, 80.f / 255, 1));
        window->addSubview(holder.get());
        screen = NSCreate<FramedBannerScreen>();
        nav = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(screen.get()); });
        nav->view()->setFrame(CGRectMake(0, 0, 480, 320));
        // No parent controller sends the appearance calls here, so they are made by hand on either
        // side of addSubview, in the order UIKit would use.
        nav->viewWillAppear(false);
        holder->addSubview(nav->view());
        nav->viewDidAppear(false);
        driver.runReady();
        window->layoutIfNeeded();
    }
    // The stack's view leaves the window and the stack is let go while the client, the bundles and
    // the image cache are still there. Only then are these taken down, so no banner outlives what
    // it was built from.
    ~FramedBannerScene() {
        nav->view()->removeFromSuperview();
        nav = nullptr;
        driver.settle();
        window->setHidden(true);
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::destroySharedInstance();
        VuzoVedev::setDashboardOrientation(savedOrientation);
        OFControllerLoaderObjC::setAssetFileSuffix(savedSuffix);
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix);
        OFImageLoader::resetRegisteredBundles();
        OFControllerLoaderObjC::resetRegisteredResourceBundles();
        OFImageCache::shutdownCache();
    }
    // Null when the stack has no banner view, or when its banner is of another class, so a case
    // has to assert the result before using it.
    OFPlayerBannerCell* banner() const {
        return dynamic_cast<OFPlayerBannerCell*>(nav->bannerView() ? nav->bannerView()->bannerSubview() : nullptr);
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(FramedBannerScreen, OFViewController)

TEST(PlayerBannerFramed, ShowsTheSignedInPlayerFramedAndFollowsAChangeOfPlayer) {
    NSAutoreleasePool pool;
    FramedBannerScene s;
    OFPlayerBannerCell* cell = s.banner();
    ASSERT_NE(cell, nullptr) << "the stack made the real banner by its name";
    EXPECT_EQ(cell->bannerProvider(), s.screen.get());
    EXPECT_EQ(cell->playerNameLabel()->text(), "Robin");
    EXPECT_EQ(cell->nowPlayingLabel()->text(), "Playing Bird Cave");
    // The signed-in player gets no online label of their own; the line under the name alone says
    // what they play.
    EXPECT_EQ(cell->onlineStatusLabel(), nullptr);
    EXPECT_EQ(cell->rivorPtsLabel()->text(), "4100");

    // Two levels deep in the stack's views: the frame hangs round the picture.
    ASSERT_NE(cell->superview(), nullptr);
    UIView* grand = cell->superview()->superview();
    ASSERT_NE(grand, nullptr);
    ASSERT_NE(cell->frameView(), nullptr);
    EXPECT_EQ(cell->frameView()->superview(), grand);
    // The picture's centre is given in the cell's coordinates, while the frame hangs two levels
    // up. Both are compared in the outer view's coordinates, with room for a rounding of half a
    // point.
    const CGPoint picture = cell->convertPointToView(cell->profileView()->center(), grand);
    EXPECT_NEAR(cell->frameView()->center().x, picture.x, 0.51f);
    EXPECT_NEAR(cell->frameView()->center().y, picture.y, 0.51f);

    // The strip spans the stack, points and all.
    EXPECT_LE(CGRectGetMaxX(cell->convertRectToView(cell->bounds(), s.nav->view())), 480.0f);
    EXPECT_LE(CGRectGetMaxX(cell->convertRectToView(cell->rivorPtsLabel()->frame(), s.nav->view())), 480.0f);

    // A tap on the strip or on the picture reaches the screen through the stack's views.
    s.driver.tap(cell->playerNameLabel());
    // A second passes between the taps, so that the tap on the picture is not taken for the second
    // half of a double tap.
    s.driver.advance(1);
    s.driver.tap(cell->profileView());
    s.driver.advance(1);
    EXPECT_EQ(s.screen->clicks, 2);

    const std::string path = std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/player-banner-framed.png";
    // The review path is passed only when BIRD_WRITE_REVIEW is set. Without it the path is empty,
    // and the screenshot call still has to succeed.
    ASSERT_TRUE(s.driver.screenshot(std::getenv("BIRD_WRITE_REVIEW") ? path : std::string()));

    // Another player signs in: the same strip now shows them.
    VuzoVedev::setLocalUser(signedIn("2", "Kit", 77));
    s.driver.runReady();
    // Compared by pointer: a banner built anew for Kit would fail here even with the right name
    // and points in it.
    ASSERT_EQ(s.banner(), cell);
    EXPECT_EQ(cell->playerNameLabel()->text(), "Kit");
    EXPECT_EQ(cell->rivorPtsLabel()->text(), "77");
    int frames = 0;
    // Each comparison adds 0 or 1, so the sum says how often the cell's present frame hangs in the
    // outer view. After the change of player it must still be there once.
    for (UIView* v : grand->subviews()) frames += v == cell->frameView();
    EXPECT_EQ(frames, 1);
}
