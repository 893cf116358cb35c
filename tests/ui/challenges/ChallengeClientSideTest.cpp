// What the client does with challenges outside the dashboard's own screens,
// against the loopback server: the game's challenge delegate, a challenge
// received by push (the count and the banner, or the failure notice) and a
// challenge that launched the application (its page once the player is in).
#include <gtest/gtest.h>

#include "ChallengesFixture.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFChallengeDetailController.h"
#include "OFChallengeNotificationView.h"
#include "OFNotification.h"
#include "OFNotificationBannerPresenter.h"
#include "OFSession.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

namespace {

// The push payload of a challenge, under the launch option's key when asked.
NSDictionary* challengePush(const std::string& challengeToUserId, bool asLaunchOption) {
    NSMutableDictionary* payload = NSMutableDictionary::dictionary();
    payload->setObject(NSString::stringWithString("challenge"), "notification_type");
    payload->setObject(NSString::stringWithString(challengeToUserId), "resource_id");
    if (!asLaunchOption) return payload;
    NSMutableDictionary* options = NSMutableDictionary::dictionary();
    options->setObject(payload, "UIApplicationLaunchOptionsRemoteNotificationKey");
    return options;
}

std::vector<OFChallengeNotificationView*> challengeBanners() {
    std::vector<OFChallengeNotificationView*> out;
    if (UIWindow* window = VuzoVedev::getTopApplicationWindow())
        for (UIView* v : window->subviews())
            if (auto* banner = dynamic_cast<OFChallengeNotificationView*>(v)) out.push_back(banner);
    return out;
}

// The in-game banners for the length of a test.
struct ChallengeClientBanners {
    ChallengeClientBanners() { OFNotificationBannerPresenter::install(); }
    ~ChallengeClientBanners() { OFNotification::setBanners(nullptr); }
};

}  // namespace

TEST(ChallengeClientSide, TheChallengeDelegateIsTheOneTheGameRegistered) {
    ChallengesOnDashboard d;
    VuzoVedev::setDelegates(nullptr);
    EXPECT_EQ(VuzoVedev::getChallengeDelegate(), nullptr);
    ChallengeTestDelegate* game = d.useDelegate({});
    EXPECT_EQ(VuzoVedev::getChallengeDelegate(), static_cast<OFChallengeDelegate*>(game));
    // Something that is not a challenge delegate in its place counts as none.
    VuzoVedev::setDelegates(
        OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, NSCreate<NSObject>(), nullptr));
    EXPECT_EQ(VuzoVedev::getChallengeDelegate(), nullptr);
}

TEST(ChallengeClientSide, PushedChallengeRaisesTheCountAndShowsItsBannerOrTheFailureNotice) {
    struct Case {
        const char* id;
        bool banner;  // else the failure notice
    };
    const Case cases[] = {{"cu1", true}, {"cu-gone", false}, {"../users", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ChallengesOnDashboard d;
        ChallengeClientBanners banners;
        d.challenges->addChallenge({"c1", "d-multi", "2", "Fly 500 m", "Beat this!"});
        d.challenges->addRecord({"cu1", "c1", "77"});
        VuzoVedev::setUnviewedChallengesCount(2);
        EXPECT_TRUE(VuzoVedev::applicationDidReceiveRemoteNotification(challengePush(c.id, false)));
        EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 3);
        if (c.banner) {
            ASSERT_TRUE(d.spinUntil([] { return !challengeBanners().empty(); }));
            EXPECT_EQ(challengeBanners()[0]->challengerText()->text(), "Kit has challenged you!");
            EXPECT_EQ(d.driver().findByText("Error downloading challenge."), nullptr);
        } else {
            ASSERT_TRUE(d.spinUntil([&] { return d.driver().findByText("Error downloading challenge.") != nullptr; }));
            EXPECT_TRUE(challengeBanners().empty());
        }
        // Only a well-formed id reaches the server.
        const bool wellFormed = std::string(c.id).find('/') == std::string::npos;
        size_t asked = 0;
        for (const auto& r : d.server.requestLog()) asked += r.path.rfind("/challenges_users/", 0) == 0;
        EXPECT_EQ(asked, wellFormed ? 1u : 0u);
        d.driver().advance(6);
    }
}
TEST(ChallengeClientSide, ChallengeThatLaunchedTheGameOfflineOpensItsPageAfterTheNextLogin) {
    ChallengesOnDashboard d;
    d.challenges->addChallenge({"c1", "d-multi", "2", "Fly 500 m", "Beat this!"});
    d.challenges->addRecord({"cu1", "c1", "77"});
    // A device session with the loopback server, for a login to be under way.
    ASSERT_TRUE(d.setParentalControls(false));
    VuzoVedev::setSuccessfullyBootstrapped(false);
    EXPECT_TRUE(VuzoVedev::respondToApplicationLaunchOptions(challengePush("cu1", true)));
    d.driver().advance(0.5);
    EXPECT_TRUE(d.server.requestsTo("/challenges_users/cu1.xml").empty()) << "not before the login";
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());

    VuzoVedev::doBootstrapAsUserId("77", nullptr, nullptr);
    ASSERT_TRUE(VuzoVedev::isBootstrapInProgress());
    // The session reports the login through.
    VuzoVedev::sharedInstance()->sessionDidLoginUser(d.session.get(), peopleUser("77", "Robin"), nullptr);
    EXPECT_TRUE(VuzoVedev::isOnline());
    ASSERT_TRUE(d.spinUntil([&] { return d.server.requestsTo("/challenges_users/cu1.xml").size() == 1; }));
    ASSERT_TRUE(d.spinUntil([&] { return dynamic_cast<OFChallengeDetailController*>(d.top()) != nullptr; }));
    d.settle();
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    const std::vector<std::string> launched = VuzoVedev::lastLaunchDescription();
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(launched[0], "GameProfile");
    auto stack = d.nav()->viewControllers();
    ASSERT_GE(stack.size(), 2u);
    auto* detail = dynamic_cast<OFChallengeDetailController*>(stack[stack.size() - 1]);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->challengeId(), "c1");
    EXPECT_NE(dynamic_cast<OFChallengeListController*>(stack[stack.size() - 2]), nullptr);
}
