// A banner that waits for its icon while its host leaves the screen: when the
// download ends it must neither appear in the detached host nor animate, and
// it lets go of the host. The host that stays is the control.
#include <atomic>

#include "BannerFixture.h"
#include "HTTPTestServer.h"
#include "ImageFixtures.h"
#include "OFAchievementNotificationView.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeNotificationView.h"
#include "OFChallengeToUser.h"
#include "OFImageView.h"
#include "OFReceivedChallengeNotificationData.h"
#include "OFUnlockedAchievementNotificationData.h"
#include "OFUser.h"
#include "QuartzCore/CALayer.h"

namespace {

using BannerHostGone = BannerFixture;

// The icon URL sits three objects down from the data: the data wraps toUser, which holds the
// challenge, which holds the definition. The banner can find an icon to download just when the
// whole chain is linked, so none of the setters here can be dropped.
OFReceivedChallengeNotificationData* challengeWithIcon(const std::string& iconUrl) {
    OFUser* challenger = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("3001"); });
    challenger->setName("Ann");
    OFChallengeDefinition* definition = NSCreate<OFChallengeDefinition>();
    definition->setTitle("Longest flight");
    definition->setIconUrl(iconUrl);
    OFChallenge* challenge = NSCreate<OFChallenge>();
    challenge->setChallengeDefinition(definition);
    challenge->setChallenger(challenger);
    OFChallengeToUser* toUser = NSCreate<OFChallengeToUser>();
    toUser->setChallenge(challenge);
    return OFReceivedChallengeNotificationData::dataWithChallengeToUser(toUser);
}

enum class Kind { Achievement, Challenge };
// The host can leave in two ways: taken out of its superview, or left in place inside a window
// that is hidden. The banner has to notice both, so both are tried for each kind of banner.
enum class Host { Stays, RemovedFromItsSuperview, WindowHidden };

}  // namespace

TEST_F(BannerHostGone, AnIconThatArrivesAfterTheHostLeftShowsNothing) {
    HTTPTestServer server;
    // The gate between the test and the server's reply. It is atomic because the handler reads it
    // on another thread while the test writes it.
    std::atomic<bool> release{false};
    // An 8 by 8 RGBA picture needs 8 * 8 * 4 = 256 bytes, hence the size of the vector. What it
    // shows does not matter, just that it is a valid PNG.
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(8, 8, std::vector<uint8_t>(256, 180));
    server.handle("/icon.png", [&](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        while (!release && !c.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.respond(200, std::string(png.begin(), png.end()), {{"Content-Type", "image/png"}});
    });
    struct Case {
        const char* name;
        Kind kind;
        Host host;
    };
    const Case cases[] = {
        {"achievement, host stays", Kind::Achievement, Host::Stays},
        {"achievement, host removed", Kind::Achievement, Host::RemovedFromItsSuperview},
        {"achievement, window hidden", Kind::Achievement, Host::WindowHidden},
        {"challenge, host stays", Kind::Challenge, Host::Stays},
        {"challenge, host removed", Kind::Challenge, Host::RemovedFromItsSuperview},
        {"challenge, window hidden", Kind::Challenge, Host::WindowHidden},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // Closed again before the banner is configured. Left open from the case before, the reply
        // could come before the host has gone.
        release = false;
        // A WindowHidden case ends with the window still hidden, so the next case has to show it
        // again.
        window_->setHidden(false);
        Ref<UIView> host = NSMake<UIView>([&](UIView* v) { return v->initWithFrame(window_->bounds()); });
        // Gives back the count that came with NSMake. The Ref keeps its own, so the host stays
        // valid for the checks after it has left the window.
        host->release();
        window_->addSubview(host);

        // The Ref keeps the banner alive when no view holds it, as in the cases where the host
        // goes. The plain icon pointer below belongs to the banner and relies on this too.
        Ref<OFNotificationView> banner;
        OFImageView* icon = nullptr;
        // Each icon at its own URL, so that no cache answers it at once.
        const std::string url = server.url("/icon.png") + "?case=" + std::to_string(n);
        if (c.kind == Kind::Achievement) {
            auto* b = load<OFAchievementNotificationView>("AchievementNotificationView");
            ASSERT_TRUE(b);
            banner = b;
            b->configureWithNotificationData(OFUnlockedAchievementNotificationData::dataWithAchievement(
                                                 achievement("2000002", "Night owl", 15, url), 100.0),
                                             host);
            icon = b->notificationImage();
        } else {
            auto* b = load<OFChallengeNotificationView>("ChallengeNotificationView");
            ASSERT_TRUE(b);
            banner = b;
            b->configureWithNotificationData(challengeWithIcon(url), host);
            icon = b->challengeIcon();
        }
        ASSERT_TRUE(icon);
        // These two checks prove that the download is still under way. Without them a banner that
        // had already started, or had no icon to fetch, would make the rest of the case
        // meaningless.
        ASSERT_FALSE(banner->hasStarted()) << "waiting for the icon";
        ASSERT_NE(icon->imageDownloadInvocation(), nullptr);

        // The host leaves before the gate opens, so the end of the download is sure to find it
        // gone. For Host::Stays neither line acts.
        if (c.host == Host::RemovedFromItsSuperview) host->removeFromSuperview();
        if (c.host == Host::WindowHidden) window_->setHidden(true);
        release = true;
        // The download's end clears the icon's invocation, shown or not.
        ASSERT_TRUE(spinUntil(*driver_, [&] { return icon->imageDownloadInvocation() == nullptr; }));

        // The control shows that the same wait does end in a banner on the screen, so the empty
        // results in the other branch come from the host's leaving and not from a failed download.
        if (c.host == Host::Stays) {
            EXPECT_EQ(banner->superview(), host.get());
            EXPECT_TRUE(banner->hasStarted());
            EXPECT_FALSE(banner->layer()->animationKeys().empty()) << "sliding in";
        } else {
            EXPECT_EQ(banner->superview(), nullptr);
            EXPECT_TRUE(host->subviews().empty());
            EXPECT_TRUE(banner->layer()->animationKeys().empty());
            EXPECT_EQ(banner->presentationView(), nullptr) << "the host is let go";
            // Nor does it start later.
            driver_->advance(5);
            EXPECT_EQ(banner->superview(), nullptr);
        }
        // In the control case the banner is still in its host and the host in the window. Both go,
        // so that the next case starts with an empty window.
        banner->removeFromSuperview();
        host->removeFromSuperview();
    }
}
