// The banners of the game's own notices on the landscape phone: when they are
// configured, where they sit, how they slide and when they leave; the text,
// request and achievement banners' contents and the background by position.
#include <cmath>

#include "BannerFixture.h"
#include "Foundation/NSRunLoop.h"
#include "OFAchievementNotificationView.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUnlockedAchievementNotificationData.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CALayer.h"
#include "GL/GLDisplay.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"

namespace {

// The banner's corners as the player sees them, landscape points.
CGRect notificationLandscapeRect(const UIView* v) {
    // The window is portrait and the banner is turned inside it, so two opposite corners are
    // converted and the rectangle is rebuilt from their minima and distances. The result does not
    // depend on which corner ends up at the top left.
    const CGRect b = v->bounds();
    const CGPoint a = UITestDriver::landscapePoint(v->convertPointToWindow(b.origin));
    const CGPoint c = UITestDriver::landscapePoint(
        v->convertPointToWindow(CGPointMake(b.origin.x + b.size.width, b.origin.y + b.size.height)));
    return CGRectMake(std::min(a.x, c.x), std::min(a.y, c.y), std::fabs(c.x - a.x), std::fabs(c.y - a.y));
}

// Gives null both when no animation runs under the key and when it is not a basic one. The tests
// use the null to tell that a slide is over, has not begun, or runs along the other axis.
CABasicAnimation* slide(UIView* v, const char* keyPath) {
    return dynamic_cast<CABasicAnimation*>(v->layer()->animationForKey(keyPath));
}

using Banners = BannerFixture;

}  // namespace

TEST_F(Banners, AnUnlockSlidesInFromTheTopOfTheLandscapeScreenStaysFourSecondsAndLeaves) {
    OFNotification::sharedInstance()->showAchievementNotice(achievement("974032", "First flight", 10), 100.0);
    EXPECT_TRUE(banners<OFAchievementNotificationView>().empty()) << "configured on a later run-loop turn";
    // The delegate is told at once, while the view waits for a later turn. It gets the text of the
    // notification's data; the banner itself shows the achievement's title.
    EXPECT_EQ(delegate_.willShow, std::vector<std::string>{"Achievement Unlocked!"});

    // Runs the work that is due, which configures the banner and starts its slide. The times below
    // count from here.
    driver_->runReady();
    auto shown = banners<OFAchievementNotificationView>();
    ASSERT_EQ(shown.size(), 1u);
    OFAchievementNotificationView* banner = shown[0];
    EXPECT_TRUE(banner->parentViewIsRotatedInternally());
    EXPECT_TRUE(banner->isPresenting());

    // Across the top of the landscape screen.
    const CGRect seen = notificationLandscapeRect(banner);
    EXPECT_NEAR(seen.size.width, 480, 0.5);
    EXPECT_NEAR(seen.origin.x, 0, 0.5);
    EXPECT_NEAR(seen.origin.y, 0, 20.5) << "at the top, below the status bar when there is one";
    EXPECT_NEAR(seen.size.height, banner->bounds().size.height, 0.5);

    // From above the screen's top edge, in a quarter second, along the portrait x only.
    CABasicAnimation* in = slide(banner, "position.x");
    // The banner moves vertically for the player, but the window is portrait and the banner
    // turned, so its slide lies on the window's x axis.
    ASSERT_TRUE(in);
    EXPECT_EQ(slide(banner, "position.y"), nullptr);
    const float h = banner->bounds().size.height;
    const CGPoint p = banner->layer()->position();
    // Landscape y falls as portrait x grows, so the start, one banner height further along x, is
    // above the top edge. A banner 50 high resting at x 295 starts from 345.
    EXPECT_FLOAT_EQ(in->fromValue().numberValue(), p.x + h);
    EXPECT_FLOAT_EQ(in->toValue().numberValue(), p.x);
    EXPECT_DOUBLE_EQ(in->duration(), 0.25);
    // With this fill mode the animation has no effect once it ends, and the layer shows its own
    // position. That position equals the slide's end value, so the banner does not jump.
    EXPECT_EQ(in->fillMode(), kCAFillModeRemoved);
    // The layer's position is the turned banner's centre before its transform
    // places it; moving it along the portrait x moves the banner up the landscape screen.
    const CGPoint start = UITestDriver::landscapePoint(CGPointMake(p.x + h, p.y));
    const CGPoint end = UITestDriver::landscapePoint(p);
    EXPECT_FLOAT_EQ(end.y - start.y, h) << "it starts one banner height higher: above the screen";

    // 0.3 s is past the quarter second of the slide, so the animation must be gone and the banner
    // at rest.
    driver_->advance(0.3);
    EXPECT_FALSE(banner->isPresenting());
    EXPECT_EQ(slide(banner, "position.x"), nullptr);
    // Now at 4.2 s. The slide in takes 0.25 s and the stay 4 s, so leaving is due at about 4.25 s;
    // the next step, to 4.3 s, passes it.
    driver_->advance(3.9);
    EXPECT_EQ(slide(banner, "position.x"), nullptr) << "still showing before 4 s";
    driver_->advance(0.1);
    CABasicAnimation* out = slide(banner, "position.x");
    ASSERT_TRUE(out) << "sliding out after 4 s";
    EXPECT_DOUBLE_EQ(out->duration(), 0.5);
    // The way out ends where the way in began, one banner height above the screen.
    EXPECT_FLOAT_EQ(out->toValue().numberValue(), p.x + h);
    // While it slides out the banner is still in the window. The slide ends at about 4.75 s, and
    // the next step goes to 4.85 s, when it must have been removed.
    EXPECT_EQ(banner->superview(), window_);
    driver_->advance(0.55);
    EXPECT_TRUE(banners<OFAchievementNotificationView>().empty()) << "removed";
}

TEST_F(Banners, ANoticeTheGameRefusesShowsNothing) {
    OFNotification* n = OFNotification::sharedInstance();
    n->showBackgroundNotice(OFNotificationData::dataWithText("New high score!", 4, 4), "");
    // The delegate allows category 6, yet this notice is refused: the category is the first
    // number, 8, and the 6 after it is something else.
    n->showBackgroundNotice(OFNotificationData::dataWithText("Ann is online", 8, 6), "");
    // Banners are configured on a later turn, so a look at the window before this would find it
    // empty even if the notices had been let through.
    driver_->settle();
    EXPECT_TRUE(banners<OFNotificationView>().empty());
    EXPECT_EQ(delegate_.disallowed, (std::vector<std::string>{"New high score!", "Ann is online"}));
}

TEST_F(Banners, WithoutTheGamesDelegateEveryNoticeShowsAndTwoInOneTurnOverlap) {
    VuzoVedev::setDelegates(nullptr);
    OFNotification* n = OFNotification::sharedInstance();
    n->showBackgroundNotice(OFNotificationData::dataWithText("Ann is online", 8, 6), "");
    n->showAchievementNotice(achievement("974052", "Frequent flyer", 20), 100.0);
    driver_->runReady();
    auto all = banners<OFNotificationView>();
    // The views come back in the order they were added to the window, so the text banner is the
    // first and the achievement banner the second. The checks below count on it.
    ASSERT_EQ(all.size(), 2u) << "nothing queues banners";
    EXPECT_NEAR(notificationLandscapeRect(all[0]).origin.y, notificationLandscapeRect(all[1]).origin.y, 0.5) << "one on the other";
    // At 2.3 s the text banner is past 0.25 + 2 = 2.25 s and on its way out. The achievement
    // banner has finished sliding in and is not due to leave until 4.25 s, so it has no animation.
    driver_->advance(2.3);
    EXPECT_TRUE(slide(all[0], "position.x")) << "the text banner leaves after 2 s";
    EXPECT_FALSE(slide(all[1], "position.x")) << "the achievement banner stays 4 s";
    // At 4.8 s the achievement banner's slide out, from 4.25 to 4.75 s, is over as well.
    driver_->advance(2.5);
    EXPECT_TRUE(banners<OFNotificationView>().empty());
}

TEST_F(Banners, TextBannerKeepsItsPictureAndWidensTheTextWithoutOne) {
    UIImage* icon = OFImageLoader::loadImage("HighScoreNotificationIcon.png");
    // The pointer comparisons below would also pass with null on both sides, so the image must be
    // known to exist first.
    ASSERT_TRUE(icon);

    // An empty image name leaves the picture's default as it was.
    OFNotificationView* withPicture = load<OFNotificationView>("NotificationView");
    ASSERT_TRUE(withPicture);
    withPicture->notificationImage()->setDefaultImage(icon);
    // Taken before the banner is configured, since configuring may move the label. It also serves
    // as the reference for the second banner, which comes from the same layout.
    const CGRect labelBefore = withPicture->notice()->frame();
    withPicture->configureWithText("Downloaded High Scores", "", "", window_);
    EXPECT_EQ(withPicture->notificationImage()->defaultImage(), icon);
    EXPECT_TRUE(withPicture->statusIndicator()->isHidden()) << "success shows no status";
    EXPECT_EQ(withPicture->notice()->frame().origin.x, labelBefore.origin.x) << "the picture keeps its place";
    EXPECT_EQ(withPicture->notice()->text(), "Downloaded High Scores");

    // Without a picture the text grows over its place.
    OFNotificationView* bare = load<OFNotificationView>("NotificationView");
    // Read before configuring, for the same reason. The label must grow to the left by this width
    // and keep its right edge: with x 60, width 300 and a picture 40 wide it becomes x 20 and
    // width 340, and both end at 360.
    const float pictureWidth = bare->notificationImage()->frame().size.width;
    ASSERT_GT(pictureWidth, 0);
    bare->configureWithText("Submitted High Scores", "", "", window_);
    EXPECT_FLOAT_EQ(bare->notice()->frame().origin.x, labelBefore.origin.x - pictureWidth);
    EXPECT_FLOAT_EQ(bare->notice()->frame().size.width, labelBefore.size.width + pictureWidth);

    // A name shows that image; a status shows its indicator.
    OFNotificationView* named = load<OFNotificationView>("NotificationView");
    // A named image replaces the layout's default, and a status name does the same for the
    // indicator and makes it visible. In the first banner the empty status left the indicator
    // hidden.
    named->configureWithText("New high score!", "HighScoreNotificationIcon.png", OFNotificationView::kFailureStatus,
                             window_);
    EXPECT_EQ(named->notificationImage()->defaultImage(), icon);
    EXPECT_FALSE(named->statusIndicator()->isHidden());
    EXPECT_EQ(named->statusIndicator()->defaultImage(), OFImageLoader::loadImage(OFNotificationView::kFailureStatus));
    EXPECT_DOUBLE_EQ(named->notificationDuration(), 2.0);
}

TEST_F(Banners, AchievementValueFollowsThePercentage) {
    struct Case {
        double percent;
        const char* value;  // nullptr: hidden
        const char* status;
    };
    // At 100 percent the value is the score, here 10. Below that it is the percentage cut to a
    // whole number, not rounded: 99.9 gives 99%, so an achievement still locked does not read as
    // complete. 0 is a real value and shows, while a negative one means there is no value, and
    // both the text and the mark are left out.
    for (const Case& c : {Case{100.0, "10", "OFRivorPointsWhite.png"}, Case{99.9, "99%", "ORivorPercentLockWhite.png"},
                          Case{0.0, "0%", "ORivorPercentLockWhite.png"}, Case{-1.0, nullptr, nullptr}}) {
        SCOPED_TRACE(c.percent);
        auto* banner = load<OFAchievementNotificationView>("AchievementNotificationView");
        ASSERT_TRUE(banner);
        banner->configureWithNotificationData(
            OFUnlockedAchievementNotificationData::dataWithAchievement(achievement("974032", "First flight", 10),
                                                                       c.percent),
            window_);
        // The banner shows the title in single quotes, not the text that the delegate receives.
        EXPECT_EQ(banner->notice()->text(), "'First flight'");
        if (c.value) {
            EXPECT_FALSE(banner->achievementValueText()->isHidden());
            EXPECT_EQ(banner->achievementValueText()->text(), c.value);
            UIImage* mark = OFImageLoader::loadImage(c.status);
            ASSERT_TRUE(mark);
            EXPECT_EQ(banner->statusIndicator()->defaultImage(), mark);
        } else {
            EXPECT_TRUE(banner->achievementValueText()->isHidden());
            EXPECT_EQ(banner->statusIndicator()->defaultImage(), nullptr);
        }
        EXPECT_TRUE(banner->hasStarted()) << "no download to wait for";
        // The loop puts its banners in the same window, so this one goes before the next is
        // configured.
        banner->removeFromSuperview();
    }
}

TEST_F(Banners, TheGamesAchievementsHaveTheirOwnIcons) {
    auto* banner = load<OFAchievementNotificationView>("AchievementNotificationView");
    banner->configureWithNotificationData(
        OFUnlockedAchievementNotificationData::dataWithAchievement(achievement("974222", "Pablo", 20), 100.0), window_);
    // The picture is found by the achievement's id, which is part of the file name. A bundled
    // picture needs no download, and the achievement here has no URL.
    UIImage* icon = OFImageLoader::loadImage("AchievementIcon_974222.jpg");
    ASSERT_TRUE(icon);
    EXPECT_EQ(banner->notificationImage()->defaultImage(), icon);
    // An id without a picture and without a URL keeps the unlocked cup.
    auto* other = load<OFAchievementNotificationView>("AchievementNotificationView");
    other->configureWithNotificationData(
        OFUnlockedAchievementNotificationData::dataWithAchievement(achievement("1", "Elsewhere", 5), 100.0), window_);
    EXPECT_EQ(other->notificationImage()->defaultImage(), OFImageLoader::loadImage("OFUnlockedAchievementIcon.png"));
    EXPECT_TRUE(other->hasStarted());
}

TEST_F(Banners, AnAchievementWithoutDataHidesItsValueAndStartsAtOnce) {
    auto* banner = load<OFAchievementNotificationView>("AchievementNotificationView");
    // Without an achievement there is no title to quote, so the notice falls back to the general
    // text, and the value and its mark are hidden although the percentage is 100.
    banner->configureWithNotificationData(OFUnlockedAchievementNotificationData::dataWithAchievement(nullptr, 100.0),
                                          window_);
    EXPECT_EQ(banner->notice()->text(), "Achievement Unlocked!");
    EXPECT_TRUE(banner->achievementValueText()->isHidden());
    EXPECT_TRUE(banner->statusIndicator()->isHidden());
    EXPECT_EQ(banner->achievement(), nullptr);
    EXPECT_TRUE(banner->hasStarted());
    EXPECT_DOUBLE_EQ(banner->notificationDuration(), 4.0);
}

TEST_F(Banners, BackgroundFollowsThePositionAndTheScreen) {
    struct Case {
        const char* profile;
        int position;
        const char* image;
    };
    // On the phone just top or bottom matters: 0 and 2 share one image, 1 and 3 the other. On the
    // large screen each of the four corners has its own, and a position outside 0 to 3, such as 5,
    // gets the bottom left one.
    for (const Case& c : {Case{"iphone", 0, "OFNotificationBackgroundIPhoneTop.png"},
                          Case{"iphone", 2, "OFNotificationBackgroundIPhoneTop.png"},
                          Case{"iphone", 1, "OFNotificationBackgroundIPhoneBottom.png"},
                          Case{"iphone", 3, "OFNotificationBackgroundIPhoneBottom.png"},
                          Case{"ipad", 0, "OFNotificationBackgroundIPadTopLeft.png"},
                          Case{"ipad", 2, "OFNotificationBackgroundIPadTopRight.png"},
                          Case{"ipad", 3, "OFNotificationBackgroundIPadBottomRight.png"},
                          Case{"ipad", 1, "OFNotificationBackgroundIPadBottomLeft.png"},
                          Case{"ipad", 5, "OFNotificationBackgroundIPadBottomLeft.png"}}) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.position));
        // The display must be closed before another profile is selected, and this loop switches
        // from phone to large screen midway, so it closes the display on each pass.
        GLDisplay::shared().close();
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        VuzoVedev::setNotificationPosition(c.position);
        auto* banner = load<OFNotificationView>("NotificationView");
        ASSERT_TRUE(banner);
        // The banner is loaded but not configured: the name follows from the profile and the
        // position alone.
        EXPECT_EQ(banner->_getBackgroundImageName(), c.image);
        ASSERT_TRUE(OFImageLoader::loadImage(c.image)) << "the bundle has it";
    }
    // The selected profile outlives this test, so the phone is put back, again with the display
    // closed first.
    GLDisplay::shared().close();
    UIDevice::selectProfile("iphone");
}

TEST_F(Banners, OnAnUprightHostOnlyTheHeightMoves) {
    // A host the dashboard does not turn (a landscape-wide view).
    VuzoVedev::setDashboardOrientation(1);
    // Replaces the orientation 3 from SetUp, and has to come before the banner is configured,
    // which is when the slide's axis is chosen.
    auto* banner = load<OFNotificationView>("NotificationView");
    banner->configureWithText("Welcome back", "", "", window_);
    EXPECT_FALSE(banner->parentViewIsRotatedInternally());
    CABasicAnimation* in = slide(banner, "position.y");
    ASSERT_TRUE(in);
    EXPECT_EQ(slide(banner, "position.x"), nullptr);
    // Here y grows downwards as the player sees it, so coming from above means starting at a
    // smaller value: a banner 50 high resting at y 25 starts from -25. On the turned host the same
    // move adds the height to x instead.
    EXPECT_FLOAT_EQ(in->fromValue().numberValue(), banner->layer()->position().y - banner->bounds().size.height)
        << "position 0 comes from above";
}
