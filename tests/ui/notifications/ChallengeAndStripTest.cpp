// The challenge banner and the dashboard's one-line strip.
#include <cmath>

#include "BannerFixture.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeNotificationView.h"
#include "OFChallengeToUser.h"
#include "OFDashboardNotificationView.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFReceivedChallengeNotificationData.h"
#include "OFUser.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

using ChallengeBanners = BannerFixture;

// The id and the title are fixed; the tests vary the name that goes into the banner's text and the
// icon's URL. An empty URL leaves nothing to download, so the banner need not wait.
OFChallengeToUser* challengeFrom(const std::string& name, const std::string& iconUrl) {
    OFUser* challenger = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("3001"); });
    challenger->setName(name);
    OFChallengeDefinition* definition = NSCreate<OFChallengeDefinition>();
    definition->setTitle("Longest flight");
    definition->setIconUrl(iconUrl);
    OFChallenge* challenge = NSCreate<OFChallenge>();
    challenge->setChallengeDefinition(definition);
    challenge->setChallenger(challenger);
    OFChallengeToUser* toUser = NSCreate<OFChallengeToUser>();
    toUser->setChallenge(challenge);
    return toUser;
}

}  // namespace

TEST_F(ChallengeBanners, AChallengeNamesItsChallengerAndStartsWithoutAnIcon) {
    // The fixture's delegate lets category 6 through and refuses the rest. Without a delegate the
    // notice shows whatever its category.
    VuzoVedev::setDelegates(nullptr);
    OFNotification::sharedInstance()->showChallengeNotice(challengeFrom("Ann", ""));
    // The notice is configured on a later run-loop turn, so the banner is looked for after the
    // ready work has run.
    driver_->runReady();
    auto shown = banners<OFChallengeNotificationView>();
    ASSERT_EQ(shown.size(), 1u);
    OFChallengeNotificationView* banner = shown[0];
    EXPECT_EQ(banner->notice()->text(), "New Challenge!");
    EXPECT_EQ(banner->challengerText()->text(), "Ann has challenged you!");
    EXPECT_FALSE(banner->challengerProfileImage()->isHidden());
    EXPECT_TRUE(banner->challengerProfileImage()->useSharpCorners());
    // This compares pointers, not pixels: it relies on the loader handing out the same image
    // object each time a name is asked for.
    EXPECT_EQ(banner->challengeIcon()->defaultImage(), OFImageLoader::loadImage("OFDefaultChallengeIcon.png"));
    EXPECT_EQ(banner->challengeIcon()->imageDownloadInvocation(), nullptr) << "cleared once started";
    EXPECT_DOUBLE_EQ(banner->notificationDuration(), 4.0);
}

TEST_F(ChallengeBanners, WithoutAChallengeOnlyTheNoticeShows) {
    auto* banner = load<OFChallengeNotificationView>("ChallengeNotificationView");
    ASSERT_TRUE(banner);
    // Configured directly with the window as host, past the delegate and the run loop. With no
    // challenge there is no icon to wait for either, so the banner must have started by the time
    // this call returns.
    banner->configureWithNotificationData(OFReceivedChallengeNotificationData::dataWithChallengeToUser(nullptr), window_);
    EXPECT_TRUE(banner->challengerText()->isHidden());
    EXPECT_TRUE(banner->challengerProfileImage()->isHidden());
    EXPECT_TRUE(banner->statusIndicator()->isHidden());
    EXPECT_TRUE(banner->hasStarted());
}

TEST_F(ChallengeBanners, TheDashboardStripSpansTheLandscapeScreen) {
    OFDashboardNotificationView* strip = OFDashboardNotificationView::notificationWithText("3 new challenges");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame().size.width, 480) << "the screen's height in landscape";
    EXPECT_EQ(strip->frame().size.height, 21);
    // A flexible top margin keeps the strip at its distance from the bottom edge when its parent
    // changes height.
    EXPECT_EQ(strip->autoresizingMask(), UIViewAutoresizingFlexibleTopMargin);
    const auto subviews = strip->subviews();
    // The casts below go by position: the label is second and the arrow third, so adding or
    // reordering subviews in the strip breaks them.
    ASSERT_EQ(subviews.size(), 3u);
    auto* label = dynamic_cast<UILabel*>(subviews[1]);
    auto* arrow = dynamic_cast<UIImageView*>(subviews[2]);
    ASSERT_TRUE(label && arrow);
    EXPECT_EQ(label->font()->pointSize(), 11);
    EXPECT_EQ(label->font()->fontName(), UIFont::boldSystemFontOfSize(11)->fontName()) << "bold system font";
    EXPECT_EQ(label->text(), "3 new challenges");
    // The text and the arrow together are centred.
    const float textWidth = label->sizeThatFits(CGSizeMake(480, 21)).width;
    const float left = label->frame().origin.x;
    const float right = arrow->frame().origin.x + arrow->frame().size.width;
    // Equal margins on both sides mean the pair is centred. With 90 points of text and an arrow 8
    // wide, the pair spans 90 + 2 + 8 = 100, runs from 190 to 290, and leaves 190 on either side
    // of 480.
    EXPECT_NEAR(left, 480 - right, 2.5);
    // The 2 is the gap between the text and the arrow. The tolerances here and above leave room
    // for rounding to whole points.
    EXPECT_NEAR(right - left, textWidth + arrow->frame().size.width + 2, 1.5);
    // The arrow's centre is 2 points below the middle of the 21-point strip, which is at 10.5.
    EXPECT_NEAR(arrow->frame().origin.y + arrow->frame().size.height / 2, 12.5, 0.01);
    ASSERT_TRUE(arrow->image()) << "the bundle has the arrow";
}
