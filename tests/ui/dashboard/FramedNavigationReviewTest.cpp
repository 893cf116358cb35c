// A picture of a framed screen over a game frame on the landscape phone:
// the bar with its back button, the player banner strip and the bordered content.
// The pixels are checked; with BIRD_WRITE_REVIEW set the picture is written
// to tests/ui/review/framed-navigation.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFBannerProvider.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "../support/ReviewPictures.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFRootController.h"
#include "OFUser.h"
#include "OFViewController.h"
#include "QuartzCore/CATransition.h"
#include "UITestDriver.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

// The parent holds on to the label, as the new object is autoreleased and the callers drop the
// returned pointer. The clear background lets the page's colour show through around the text.
UILabel* label(UIView* parent, CGRect r, const std::string& text, float size, UIColor* colour) {
    auto* l = NSMakeAutoreleased<UILabel>([&](UILabel* v) { return v->initWithFrame(r); });
    l->setText(text);
    l->setFont(UIFont::boldSystemFontOfSize(size));
    l->setTextColor(colour);
    l->setBackgroundColor(UIColor::clearColor());
    parent->addSubview(l);
    return l;
}

// The screen: a light page with a line of text, and a banner about its player.
class FramedReviewScreen : public OFViewController, public OFBannerProvider {
    NS_CLASS(FramedReviewScreen, OFViewController)
public:
    // Left null on the first screen, which then offers no banner. Set on the pushed one before the
    // push, because the stack asks about the banner while it takes the screen in.
    Ref<OFUser> player;
    void viewDidLoad() override {
        OFViewController::viewDidLoad();
        // In the screenshot this reads as about 237, 242, 237 (0.93 * 255 = 237, 0.95 * 255 =
        // 242), the colour the pixel checks below look for.
        view()->setBackgroundColor(UIColor::colorWithRed(0.93f, 0.95f, 0.93f, 1));
        label(view(), CGRectMake(16, 14, 400, 24), "Best run: 12,480 m", 18,
              UIColor::colorWithRed(0.15f, 0.35f, 0.15f, 1));
    }
    bool isBannerAvailableNow() override { return player != nullptr; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    OFResource* getBannerResource() override { return player.get(); }
    void onBannerClicked() override {}
};

// Colours come in as 0 to 255 and are divided down to UIColor's 0 to 1, so a box and the pixel
// check for it can use the same numbers.
UIView* framedBox(UIView* parent, CGRect r, float red, float green, float blue) {
    auto* v = NSMakeAutoreleased<UIView>([&](UIView* b) { return b->initWithFrame(r); });
    v->setBackgroundColor(UIColor::colorWithRed(red / 255, green / 255, blue / 255, 1));
    parent->addSubview(v);
    return v;
}

// The default tolerance of 24 leaves room for blending and rounding, yet keeps page, sky and
// ground apart: the sky's red of 107 is 130 away from the page's 237.
bool framedNear(UITestDriver::Pixel p, int r, int g, int b, int tolerance = 24) { return review::near(p, r, g, b, tolerance); }

}  // namespace

NS_IMPLEMENT_CLASS(FramedReviewScreen, OFViewController)

TEST(FramedNavigationReview, AFramedScreenWithBannerAndBarOverTheGame) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    const int savedOrientation = VuzoVedev::getDashboardOrientation();
    // Set before anything is built, since the dashboard's layout depends on it, and put back once
    // the block below has released the window and the controllers.
    VuzoVedev::setDashboardOrientation(3);
    {
        review::ArtBundle art;
        const CGSize land = CGSizeMake(480, 320);
        Ref<UIWindow> window = NSMakeAutoreleased<UIWindow>(
            [&](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, land.height, land.width)); });
        window->makeVisible();
        window->makeKeyWindow();
        Ref<UIView> holder = NSMakeAutoreleased<UIView>(
            [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, land.width, land.height)); });
        // The 480x320 holder gets its centre at (160, 240) and a quarter turn about it, so it
        // covers the 320x480 window exactly. Setting the centre avoids working out a frame for a
        // rotated view.
        holder->setCenter(CGPointMake(land.height / 2, land.width / 2));
        holder->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window->addSubview(holder.get());
        UIView* game = framedBox(holder.get(), CGRectMake(0, 0, land.width, land.height), 107, 170, 230);
        framedBox(game, CGRectMake(0, 260, 480, 60), 60, 150, 60);

        auto* first = NSCreate<FramedReviewScreen>();
        first->setTitle("Me");
        Ref<OFFramedNavigationController> nav = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(first); });
        Ref<OFUser> mira(NSCreate<OFUser>());
        mira->setResourceId("12");
        mira->setName("Mira");
        mira->setOnline(true);
        mira->setLastPlayedGameName("Bird Cave");
        mira->setGamerScore(1250);
        auto* screen = NSCreate<FramedReviewScreen>();
        screen->setTitle("Mira");
        screen->player = mira.get();
        // Pushed without animation, so the banner and the frame take their places at once, before
        // the root shows the stack.
        nav->pushViewController(screen, false, mira.get());

        Ref<OFRootController> root(NSCreate<OFRootController>());
        root->setTransitionIn(kCATransitionFromTop);
        root->setTransitionOut(kCATransitionFromBottom);
        holder->addSubview(root->view());
        root->view()->setFrame(holder->bounds());
        // The root's view is in the holder, has its size and has been told it will appear before
        // the stack is handed over, and both transitions are set by then, as showController uses
        // them.
        root->viewWillAppear(false);
        root->showController(nav.get());
        // One second on the manual clock takes the picture past the root's move-in.
        driver.advance(1.0);

        window->layoutIfNeeded();
        // The strip keeps the phone's width though the stack was resized after it was laid out.
        EXPECT_EQ(nav->bannerView()->frame().size.width, 480.0f);
        ASSERT_TRUE(review::shoot(driver, window.get(), "framed-navigation.png"));
        // The page inside the border, the border's green at the left edge, the
        // bar at the top and the banner's dark strip under it.
        EXPECT_TRUE(framedNear(driver.screenshotPixel(240, 250), 237, 242, 237)) << "page";
        // Two points from the left lies within the border's 6-point inset. The test asks for a
        // green tint instead of an exact colour, and the limit of 140 rules out both the page (242
        // green) and the sky (170 green).
        const UITestDriver::Pixel edge = driver.screenshotPixel(2, 200);
        EXPECT_TRUE(edge.g > edge.r && edge.g < 140 && edge.b < 140) << "border " << edge.r << "," << edge.g << "," << edge.b;
        EXPECT_FALSE(framedNear(driver.screenshotPixel(240, 20), 107, 170, 230)) << "bar";
        // The strip starts under the 44-point bar, so a point at height 70 lies in it. Together
        // with the next check it shows that neither the page nor the sky is visible there.
        EXPECT_FALSE(framedNear(driver.screenshotPixel(400, 70), 237, 242, 237)) << "banner";
        EXPECT_FALSE(framedNear(driver.screenshotPixel(400, 70), 107, 170, 230)) << "banner";

        // Taken down in reverse: the root leaves and drops its subviews while the window is still
        // there, and the art bundle, declared first in the block, goes last.
        root->viewWillDisappear(false);
        root->cleanupSubviews();
        root->view()->removeFromSuperview();
        window->setHidden(true);
    }
    VuzoVedev::setDashboardOrientation(savedOrientation);
}
