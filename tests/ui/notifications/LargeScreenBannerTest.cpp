// The banners on the large screen: each kind comes from its own large layout,
// sits in the corner its notification position names, wholly on the 1024 x 768
// landscape screen, with art of its own height, and shows the longest texts
// the client gives it without cutting them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "BannerFixture.h"
#include "OFAchievementNotificationView.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeNotificationView.h"
#include "OFChallengeToUser.h"
#include "OFImageView.h"
#include "OFReceivedChallengeNotificationData.h"
#include "OFServerNotification.h"
#include "OFServerNotificationView.h"
#include "OFUnlockedAchievementNotificationData.h"
#include "OFUser.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

namespace {

// The screen as the player holds it. The window itself is portrait, so the rectangles are turned
// before they are compared with these.
constexpr float kScreenWidth = 1024, kScreenHeight = 768;

// The view's bounds as the player sees them, landscape points.
CGRect largeBannerLandscapeRect(const UIView* v) {
    // Two opposite corners are carried through the window into landscape points. After a quarter
    // turn the view's origin need not be the top left corner any more, so the smaller coordinates
    // and the absolute differences rebuild the rectangle: corners at (480, 0) and (0, 60) give
    // origin (0, 0) and size 480 by 60.
    const CGRect b = v->bounds();
    const CGPoint a = UITestDriver::landscapePoint(v->convertPointToWindow(b.origin));
    const CGPoint c = UITestDriver::landscapePoint(
        v->convertPointToWindow(CGPointMake(b.origin.x + b.size.width, b.origin.y + b.size.height)));
    return CGRectMake(std::min(a.x, c.x), std::min(a.y, c.y), std::fabs(c.x - a.x), std::fabs(c.y - a.y));
}

// Walks the tree depth first. A hidden view ends the walk for its whole branch, because labels
// inside it are not seen even when they are not hidden themselves.
void eachShownLabel(UIView* v, const std::function<void(UILabel*)>& visit) {
    if (v->isHidden()) return;
    if (auto* label = dynamic_cast<UILabel*>(v)) visit(label);
    for (UIView* sub : v->subviews()) eachShownLabel(sub, visit);
}

class LargeScreenBanners : public BannerFixture {
protected:
    // The profile has to be set in the constructor: SetUp builds the driver from it and runs right
    // after construction.
    LargeScreenBanners() : BannerFixture("ipad") {}
};

TEST_F(LargeScreenBanners, EachKindSitsInItsCornerWithItsTextWhole) {
    VuzoVedev::setDelegates(nullptr);
    OFUser* challenger = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("3001"); });
    challenger->setName("Robin Hood");
    OFChallenge* challenge = NSCreate<OFChallenge>();
    // The definition gets no icon URL, so the challenge banner has nothing to download and can be
    // measured straight after it is configured.
    challenge->setChallengeDefinition(NSCreate<OFChallengeDefinition>());
    challenge->setChallenger(challenger);
    OFChallengeToUser* toUser = NSCreate<OFChallengeToUser>();
    toUser->setChallenge(challenge);
    OFServerNotification* server = NSCreate<OFServerNotification>();
    server->setText("Sky Cup this weekend");
    server->setDetail("Fly the hard cave for double seeds");
    server->setScore("12000");
    server->setIconDefaultImage("OFUnlockedAchievementIcon.png");
    server->setBackgroundDefaultImage("OFNotificationBackgroundIPadTopLeft.png");

    // The configure functions cast the banner down without a check, so a row's layout must hold
    // the class its function expects. The loop checks just that the loaded view is an
    // OFNotificationView.
    struct Kind {
        const char* layout;
        std::function<OFNotificationView*(OFNotificationView*, UIWindow*)> configure;
    };
    // The plain layout comes twice: once with neither picture nor status, once with both, where
    // they share the banner's width with the text. The five rows at four positions make twenty
    // banners.
    const Kind kinds[] = {
        {"NotificationView",
         [](OFNotificationView* b, UIWindow* w) {
             b->configureWithText("Unable to login to VuzoVedev. Restart to try again.", "", "", w);
             return b;
         }},
        {"NotificationView",
         [](OFNotificationView* b, UIWindow* w) {
             b->configureWithText("Welcome back, Robin Hood, you are OFFLINE", "HighScoreNotificationIcon.png",
                                  "VuzoVedevStatusIconNotificationFailure.png", w);
             return b;
         }},
        {"AchievementNotificationView",
         [](OFNotificationView* b, UIWindow* w) {
             static_cast<OFAchievementNotificationView*>(b)->configureWithNotificationData(
                 OFUnlockedAchievementNotificationData::dataWithAchievement(
                     achievement("1100222", "Fifty Kilometres Deep", 1000), 100.0),
                 w);
             return b;
         }},
        {"ChallengeNotificationView",
         [toUser](OFNotificationView* b, UIWindow* w) {
             static_cast<OFChallengeNotificationView*>(b)->configureWithNotificationData(
                 OFReceivedChallengeNotificationData::dataWithChallengeToUser(toUser), w);
             return b;
         }},
        {"ServerNotificationView",
         [server](OFNotificationView* b, UIWindow* w) {
             static_cast<OFServerNotificationView*>(b)->configureServerNotification(server, w);
             return b;
         }},
    };

    for (const Kind& kind : kinds) {
        for (int position = 0; position < 4; ++position) {
            SCOPED_TRACE(std::string(kind.layout) + " at position " + std::to_string(position));
            // Set before the banner is loaded, so that the same position is in force for loading
            // and for configuring.
            VuzoVedev::setNotificationPosition(position);
            auto* banner = load<OFNotificationView>(kind.layout);
            ASSERT_TRUE(banner);
            const float phoneHeight = 52;
            EXPECT_GT(banner->bounds().size.height, phoneHeight) << "the large layout, not the phone's";
            kind.configure(banner, window_);
            // None of the rows has a download to wait for, so the banner must have started inside
            // configure. The checks of its place below depend on that.
            ASSERT_TRUE(banner->hasStarted());

            // In the named corner, wholly on the screen, as wide as placement allows.
            const CGRect seen = largeBannerLandscapeRect(banner);
            const float h = banner->bounds().size.height;
            // The slide has only just begun, but the view's own geometry already has its final
            // place; the animation moves what is drawn, not the frame. That is why nothing has to
            // advance the clock first.
            EXPECT_NEAR(seen.size.width, 480, 0.5);
            EXPECT_NEAR(seen.size.height, h, 0.5);
            // Position 0 is top left, 1 bottom left, 2 top right and 3 bottom right. For 3, 3 >= 2
            // gives right and 3 % 2 == 1 gives bottom, so x is 1024 - 480 = 544 and y is 768 - h.
            const bool right = position >= 2, bottom = position % 2 == 1;
            EXPECT_NEAR(seen.origin.x, right ? kScreenWidth - 480 : 0, 0.5);
            EXPECT_NEAR(seen.origin.y, bottom ? kScreenHeight - h : 0, 0.5);

            // The art is drawn at the banner's height: stretched only sideways.
            UIImage* art = banner->backgroundImage()->defaultImage();
            ASSERT_TRUE(art);
            EXPECT_FLOAT_EQ(art->size().height, h);

            // Every shown text within the banner and whole in its label.
            int labels = 0;
            eachShownLabel(banner, [&](UILabel* label) {
                if (label->text().empty()) return;
                ++labels;
                SCOPED_TRACE(label->text());
                // Labels may sit inside other views, so their bounds are converted to the banner's
                // coordinates before they are held against its edges.
                const CGRect r = label->convertRectToView(label->bounds(), banner);
                EXPECT_GE(r.origin.x, 0);
                EXPECT_GE(r.origin.y, 0);
                EXPECT_LE(r.origin.x + r.size.width, 480.5);
                EXPECT_LE(r.origin.y + r.size.height, h + 0.5);
                // The size of the text on a single line, with no limit on the width. Its height
                // also serves as the height of one line further down.
                const CGSize one = sizeWithFont(label->text(), label->font());
                if (label->numberOfLines() == 1) {
                    EXPECT_LE(one.width, r.size.width) << "cut at the right";
                    EXPECT_LE(one.height, r.size.height) << "cut at the bottom";
                } else {
                    // Wrapped at the label's width with a height of 10000, which is as good as
                    // unlimited, so the result is the height the whole text needs and not what the
                    // label has room for.
                    const CGSize all = sizeWithFont(label->text(), label->font(), CGSizeMake(r.size.width, 10000),
                                                    UILineBreakModeWordWrap);
                    EXPECT_LE(all.height, r.size.height) << "more lines than the label shows";
                    EXPECT_LE(all.height, one.height * label->numberOfLines());
                }
            });
            // Without this a banner that shows no text at all would pass, as the checks above run
            // once per label found.
            EXPECT_GT(labels, 0);
            banner->removeFromSuperview();
        }
    }
}

}  // namespace
