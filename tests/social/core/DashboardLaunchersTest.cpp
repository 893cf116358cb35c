// Each launcher opens the dashboard on its tab with its screens, named as
// the dashboard loads them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSString.h"
#include "OFClientCallRecord.h"
#include "VuzoVedev.h"

TEST(DashboardLaunchers, OpenTheirTabWithTheirScreens) {
    // Autoreleased objects from all the cases stay alive until the test ends, when this pool goes
    // out of scope.
    NSAutoreleasePool pool;
    struct Case {
        const char* name;
        std::function<void()> launch;
        std::vector<std::string> expected;  // tab, then the screens
    };
    const Case cases[] = {
        {"highscore", [] { VuzoVedev::launchDashboardWithHighscorePage("834956"); },
         {"GameProfile", "Leaderboard", "834956"}},
        {"leaderboards", [] { VuzoVedev::launchDashboardWithListLeaderboardsPage(); }, {"GameProfile", "Leaderboard"}},
        {"achievements", [] { VuzoVedev::launchDashboardWithAchievementsPage(); }, {"GameProfile", "AchievementList"}},
        {"whos playing", [] { VuzoVedev::launchDashboardWithWhosPlayingPage(); }, {"GameProfile", "WhosPlaying"}},
        {"challenges", [] { VuzoVedev::launchDashboardWithChallengesPage(); }, {"GameProfile", "ChallengeList"}},
        {"find friends", [] { VuzoVedev::launchDashboardWithFindFriendsPage(); }, {"MyRivor", "ImportFriends"}},
        {"switch user", [] { VuzoVedev::launchDashboardWithSwitchUserPage(); }, {"MyRivor", "UseNewOrOldAccount"}},
    };
    for (const Case& c : cases) {
        // Cleared before each launch, so that a record left by an earlier test or case cannot
        // upset the emptiness check.
        OFClientCallRecord::clear();
        c.launch();
        EXPECT_TRUE(OFClientCallRecord::calls().empty()) << c.name;
        // The description is the tab followed by the screens, in order. An argument counts as an
        // entry of its own, so the highscore case ends with the "834956" it was launched with.
        EXPECT_EQ(VuzoVedev::lastLaunchDescription(), c.expected) << c.name;
        // The screens reach the dashboard as names, not as loaded controllers.
        NSArray* screens = VuzoVedev::lastLaunchedControllers();
        ASSERT_NE(screens, nullptr) << c.name;
        // One fewer than expected, which also holds the tab: the highscore case has three entries
        // but two screens, "Leaderboard" and "834956".
        ASSERT_EQ(screens->count(), c.expected.size() - 1) << c.name;
        for (unsigned i = 0; i < screens->count(); ++i) {
            // The cast gives null for an object of another class, so a controller in the array
            // fails the next check instead of being read as text.
            auto* text = dynamic_cast<NSString*>(screens->objectAtIndex(i));
            ASSERT_NE(text, nullptr) << c.name;
            // The offset of one skips the tab: screen 0 is compared with expected[1].
            EXPECT_EQ(text->string(), c.expected[i + 1]) << c.name;
        }
    }
    OFClientCallRecord::clear();
}
