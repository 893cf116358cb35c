// The banners as the player sees them over a frame of the game, turned
// upright from the portrait screen the way the game's window is: the
// achievement banner halfway in and fully shown, a challenge banner, a
// two-line server banner, and the large screen's bottom-left text banner and
// top-right achievement banner. The
// pixels are checked; with BIRD_WRITE_REVIEW set they are written to
// tests/ui/review/banner-*.png.
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/DashboardOverGame.h"
#include "BannerFixture.h"
#include "GLTestContext.h"
#include "OFAchievementNotificationView.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeNotificationView.h"
#include "OFChallengeToUser.h"
#include "OFServerNotification.h"
#include "OFServerNotificationView.h"
#include "OFUser.h"
#include "UIKit/UIViewCompositor.h"

namespace {

bool bannerReviewIsSky(const uint8_t* p) { return std::abs(p[0] - 107) < 3 && std::abs(p[1] - 170) < 3 && std::abs(p[2] - 230) < 3; }
bool isBannerBlue(const uint8_t* p) { return p[2] > p[0] + 25 && p[2] < 140 && p[0] < 70; }
bool isWhiteText(const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool isGold(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 110; }

class BannerReview : public BannerFixture {
protected:
    void TearDown() override {
        UIViewCompositor::shared().purge();
        BannerFixture::TearDown();
    }
};

class LargeScreenBannerReview : public BannerReview {
protected:
    LargeScreenBannerReview() { profile_ = "ipad"; }
};

TEST_F(BannerReview, AchievementBannerHalfwayInAndShownOverTheGame) {
    GLTestContext gl(320, 480);
    ASSERT_TRUE(gl.ok());
    OFNotification::sharedInstance()->showAchievementNotice(achievement("974222", "Pablo", 20), 100.0);
    driver_->runReady();
    ASSERT_EQ(banners<OFAchievementNotificationView>().size(), 1u);
    const int bannerHeight = static_cast<int>(banners<OFAchievementNotificationView>()[0]->bounds().size.height);

    driver_->advance(0.1);
    const UprightFrame half = pictureOverGame("banner-achievement-sliding.png");
    driver_->advance(0.3);
    const UprightFrame shown = pictureOverGame("banner-achievement.png");

    // Fully in: the top strip is the banner's, with white title text and the gold of
    // the score mark, rim and cup; the game shows beneath it.
    EXPECT_GT(shown.count(0, 0, 480, bannerHeight, isBannerBlue), 480 * bannerHeight / 2);
    EXPECT_GT(shown.count(60, 0, 400, bannerHeight, isWhiteText), 60);
    EXPECT_GT(shown.count(0, 0, 480, bannerHeight + 2, isGold), 60);
    EXPECT_GT(shown.count(0, bannerHeight + 4, 480, 120, bannerReviewIsSky), 480 * 20);
    // Halfway: less of the banner, its lower part still above the screen's top.
    const int halfBlue = half.count(0, 0, 480, bannerHeight, isBannerBlue);
    EXPECT_GT(halfBlue, 480 * 4);
    EXPECT_LT(halfBlue, shown.count(0, 0, 480, bannerHeight, isBannerBlue) * 9 / 10);
}

TEST_F(BannerReview, ChallengeAndTwoLineServerBanners) {
    GLTestContext gl(320, 480);
    ASSERT_TRUE(gl.ok());
    VuzoVedev::setDelegates(nullptr);
    OFUser* challenger = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("3001"); });
    challenger->setName("Ann");
    OFChallenge* challenge = NSCreate<OFChallenge>();
    challenge->setChallengeDefinition(NSCreate<OFChallengeDefinition>());
    challenge->setChallenger(challenger);
    OFChallengeToUser* toUser = NSCreate<OFChallengeToUser>();
    toUser->setChallenge(challenge);
    OFNotification::sharedInstance()->showChallengeNotice(toUser);
    driver_->runReady();
    driver_->advance(0.4);
    const UprightFrame challengeShot = pictureOverGame("banner-challenge.png");
    EXPECT_GT(challengeShot.count(60, 0, 400, 50, isWhiteText), 60);
    driver_->advance(5);
    ASSERT_TRUE(banners<OFNotificationView>().empty());

    OFServerNotification* server = NSCreate<OFServerNotification>();
    server->setText("Sky Cup this weekend");
    server->setDetail("Fly the hard cave for double seeds");
    server->setScore("1200");
    server->setBackgroundDefaultImage("OFNotificationBackgroundIPhoneTop.png");
    server->setIconDefaultImage("OFUnlockedAchievementIcon.png");
    OFNotification::sharedInstance()->showServerNotification(server);
    driver_->runReady();
    driver_->advance(0.4);
    const UprightFrame serverShot = pictureOverGame("banner-server-two-lines.png");
    EXPECT_GT(serverShot.count(0, 0, 480, 50, isBannerBlue), 480 * 20);
    EXPECT_GT(serverShot.count(60, 2, 360, 26, isWhiteText), 40) << "first line";
    EXPECT_GT(serverShot.count(60, 27, 360, 48, [](const uint8_t* p) { return p[0] > 180 && p[2] > 200; }), 30)
        << "second line";
}

TEST_F(LargeScreenBannerReview, BottomLeftBannerOnTheLargeScreen) {
    GLTestContext gl(768, 1024);
    ASSERT_TRUE(gl.ok());
    VuzoVedev::setNotificationPosition(1);
    VuzoVedev::setDelegates(nullptr);
    OFNotification::sharedInstance()->showBackgroundNotice(
        OFNotificationData::dataWithText("Welcome back, Robin", 2, 4), "");
    driver_->runReady();
    driver_->advance(0.4);
    auto shown = banners<OFNotificationView>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->_getBackgroundImageName(), "OFNotificationBackgroundIPadBottomLeft.png");
    const UprightFrame f = pictureOverGame("banner-large-bottom-left.png");
    const int h = static_cast<int>(shown[0]->bounds().size.height);
    // At the bottom left of the landscape screen, 480 wide.
    EXPECT_GT(f.count(0, 768 - h, 480, 768, isBannerBlue), 480 * h / 2);
    EXPECT_EQ(f.count(500, 768 - h, 1024, 768, isBannerBlue), 0);
    EXPECT_GT(f.count(40, 768 - h, 440, 768, isWhiteText), 40);
}

TEST_F(LargeScreenBannerReview, TopRightAchievementOnTheLargeScreen) {
    GLTestContext gl(768, 1024);
    ASSERT_TRUE(gl.ok());
    VuzoVedev::setNotificationPosition(2);
    OFNotification::sharedInstance()->showAchievementNotice(achievement("1100222", "Fifty Kilometres Deep", 1000), 100.0);
    driver_->runReady();
    driver_->advance(0.4);
    auto shown = banners<OFAchievementNotificationView>();
    ASSERT_EQ(shown.size(), 1u);
    const UprightFrame f = pictureOverGame("banner-large-achievement-top-right.png");
    const int h = static_cast<int>(shown[0]->bounds().size.height);
    // At the top right of the landscape screen, 480 wide, with the title in
    // white and the caption, score mark and rim in gold.
    EXPECT_GT(f.count(1024 - 480, 0, 1024, h, isBannerBlue), 480 * h / 2);
    EXPECT_EQ(f.count(0, 0, 1024 - 490, h, isBannerBlue), 0);
    EXPECT_GT(f.count(1024 - 420, 24, 1024 - 140, h, isWhiteText), 150);
    EXPECT_GT(f.count(1024 - 480, 0, 1024, h + 2, isGold), 100);
}

}  // namespace
