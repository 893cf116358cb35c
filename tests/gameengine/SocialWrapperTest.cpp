// The social client's wrapper over the client's entry points, which record
// their calls until the client core exists. Game Center is absent here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <functional>

#include "Foundation/NSAutoreleasePool.h"
#include "GameEngineStorage.h"
#include "GameEngineVuzovedev.h"
#include "OFClientCallRecord.h"
#include "OFDelegatesContainer.h"
#include "OFLogging.h"
#include "OFNotificationData.h"
#include "OFSettings.h"
#include "VuzoVedev.h"

namespace {

using Calls = std::vector<std::pair<std::string, std::vector<std::string>>>;

Calls recorded() {
    Calls out;
    for (const auto& c : OFClientCallRecord::calls()) out.emplace_back(c.selector, c.arguments);
    OFClientCallRecord::clear();
    return out;
}

class SocialWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        OFClientCallRecord::clear();
        // The engine may have started the client already; a second start would be ignored.
        VuzoVedev::shutdown();
        // The game's bundle naming its server (nothing answers there).
        if (namesServer) OFSettings::instance()->setDefaultTag("server-url", "http://127.0.0.1:9/");
        else OFSettings::deleteInstance();  // read again from the bundle
        wrapper = NSMakeAutoreleased<GameEngineVuzovedev>([](GameEngineVuzovedev* v) { return v->init(); });
    }
    void TearDown() override {
        GameEngineStorage::Instance()->setPreferredOnlineService(0);
        VuzoVedev::_resetHasUserSetRivorAccess();
        VuzoVedev::shutdown();
        OFClientCallRecord::clear();
    }
    NSAutoreleasePool pool;
    GameEngineVuzovedev* wrapper = nullptr;
    bool namesServer = true;
};

// The game's own bundle, which names no server.
class SocialWrapperOwnBundleTest : public SocialWrapperTest {
protected:
    void SetUp() override {
        namesServer = false;
        SocialWrapperTest::SetUp();
    }
};

TEST_F(SocialWrapperTest, StartsTheClientWithTheGamesSettings) {
    // The real client starts; of its start-up only the first launch's request
    // for approval is recorded (the approval screen stands in as a record).
    EXPECT_EQ(recorded(), (Calls{{"presentUserRivorApprovalModalInvocation:deniedInvocation:", {"nil", "nil"}}}));
    EXPECT_TRUE(VuzoVedev::isInitialized());
    EXPECT_EQ(VuzoVedev::applicationDisplayName(), "Bird Game");
    EXPECT_EQ(VuzoVedev::getDashboardOrientation(), 3);
    EXPECT_EQ(OFLogging::loggingLevel(), 0) << "development mode 0";
    ASSERT_NE(VuzoVedev::delegates(), nullptr);
    EXPECT_EQ(VuzoVedev::delegates()->notificationDelegate(), static_cast<OFNotificationDelegate*>(wrapper));
    NSDictionary* s = GameEngineVuzovedev::clientSettings();
    EXPECT_EQ(s->intForKey("DashboardOrientation"), 3);
    EXPECT_EQ(s->stringForKey("ShortDisplayName"), "Bird Game");
    EXPECT_TRUE(s->boolForKey("VuzoVedevSettingGameCenterEnabled"));
    EXPECT_EQ(s->intForKey("VuzoVedevSettingNotificationPosition"), 0);
    EXPECT_EQ(s->intForKey("VuzoVedevSettingDevelopmentMode"), 0);
}

// Without a server the first start offers no network: nothing asks for
// approval, and the client says once in the log that it stays offline.
TEST_F(SocialWrapperOwnBundleTest, AGameNamingNoServerAsksNothingAtStart) {
    EXPECT_FALSE(OFSettings::instance()->isServerConfigured());
    EXPECT_TRUE(VuzoVedev::isInitialized());
    EXPECT_EQ(recorded(), Calls{});
    EXPECT_FALSE(VuzoVedev::hasUserSetRivorAccess());
}

TEST_F(SocialWrapperTest, AchievementsAndScoresGoToTheClient) {
    recorded();
    wrapper->unlockAchievement("974032");
    wrapper->submitForLeaderboard("741557", 2147483647, "2147483647 m");
    wrapper->submitForLeaderboard("834956", -5, "");
    EXPECT_EQ(recorded(),
              (Calls{{"updateAchievement:andPercentComplete:andShowNotification:", {"974032", "100.0", "YES"}},
                     {"setHighScore:withDisplayText:forLeaderboard:silently:onSuccessInvocation:onFailureInvocation:",
                      {"2147483647", "2147483647 m", "741557", "YES", "invocation", "invocation"}},
                     {"setHighScore:withDisplayText:forLeaderboard:silently:onSuccessInvocation:onFailureInvocation:",
                      {"-5", "", "834956", "YES", "invocation", "invocation"}}}));
}

TEST_F(SocialWrapperTest, WithoutGameCenterEveryOpenerReachesTheDashboard) {
    recorded();
    // What each opener asked the dashboard for: the tab, then the screens
    // (the plain launch names no tab).
    using Launches = std::vector<std::vector<std::string>>;
    const Launches expected = {{"GameProfile", "Leaderboard", "834956"},
                               {"GameProfile", "Leaderboard"},
                               {"GameProfile", "AchievementList"},
                               {""},
                               {"GameProfile", "Leaderboard"}};
    for (int service : {0, 1}) {
        SCOPED_TRACE(service);
        GameEngineStorage::Instance()->setPreferredOnlineService(service);
        EXPECT_FALSE(wrapper->isGameCenterAvailable());
        Launches launches;
        for (const std::function<void()>& open : std::vector<std::function<void()>>{
                 [&] { wrapper->openLeaderboardFor("834956"); }, [&] { wrapper->openLeaderboard(); },
                 [&] { wrapper->openAchievements(); }, [&] { wrapper->openCommunity(); },
                 [&] { wrapper->openGameCenterLeaderboard(); }}) {
            VuzoVedev::launchDashboardWithFindFriendsPage();  // overwritten by the opener
            open();
            launches.push_back(VuzoVedev::lastLaunchDescription());
        }
        EXPECT_EQ(launches, expected);
        // Nothing is recorded in place of opening the dashboard.
        for (const auto& call : recorded()) EXPECT_NE(call.first.rfind("launchDashboard", 0), 0u) << call.first;
        EXPECT_EQ(wrapper->gameCenterViewController(), nullptr);
    }
    // The menus' social buttons name the same screens.
    for (const char* name : {"openLeaderboard", "openAchievements", "openCommunity", "openGameCenterLeaderboard"}) {
        VuzoVedev::launchDashboardWithFindFriendsPage();
        EXPECT_TRUE(wrapper->openByName(name));
        EXPECT_NE(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"MyRivor", "ImportFriends"})) << name;
    }
    VuzoVedev::launchDashboardWithFindFriendsPage();
    EXPECT_FALSE(wrapper->openByName("openSomethingElse"));
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"MyRivor", "ImportFriends"}));
    // Closing a Game Center screen that is not there does nothing, twice.
    wrapper->leaderboardViewControllerDidFinish(nullptr);
    wrapper->achievementViewControllerDidFinish(nullptr);
}

TEST_F(SocialWrapperTest, GameCenterNeedsGameKitAndVersion41) {
    struct Case {
        bool present;
        const char* version;
        bool available;
    };
    const Case cases[] = {{true, "4.0.2", false}, {true, "4.1", true}, {true, "4.10", true}, {true, "4.1.0", true},
                          {true, "5", true},      {true, "3.9", false}, {false, "5.0", false}};
    for (const Case& c : cases)
        EXPECT_EQ(GameEngineVuzovedev::isGameCenterAvailable(c.present, c.version), c.available) << c.version;
}

TEST_F(SocialWrapperTest, OnlyNotificationsOfCategorySixShowAndApprovalAsksOnce) {
    for (int category = 0; category < 10; ++category)
        EXPECT_EQ(wrapper->isVuzoVedevNotificationAllowed(OFNotificationData::dataWithText("n", category)),
                  category == 6)
            << category;
    EXPECT_FALSE(wrapper->isVuzoVedevNotificationAllowed(nullptr));

    recorded();
    EXPECT_FALSE(wrapper->approveIfNotApproved());
    EXPECT_EQ(recorded(), (Calls{{"presentUserRivorApprovalModalInvocation:deniedInvocation:",
                                  {"invocation", "invocation"}}}));
    VuzoVedev::setUserApprovedRivor();
    EXPECT_TRUE(wrapper->approveIfNotApproved());
    EXPECT_TRUE(recorded().empty());
}

}  // namespace
