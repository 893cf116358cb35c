// The client's user options and statistics in the user defaults.
#include <gtest/gtest.h>

#include <thread>

#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "FreshClientHome.h"
#include "NSString+VuzoVedev.h"
#include "OFGameProfilePageInfo.h"
#include "OFQueryStringWriter.h"
#include "OFSessionInfo.h"
#include "OFURLRequestParameter.h"
#include "OFUser.h"
#include "UIKit/UIApplication.h"
#include "VuzoVedev+NSNotification.h"

namespace {
// A bundle without an offline configuration: the answers are the client's own,
// not those of the game's page the project's bundle carries.
struct UserOptionsBareBundle {
    // The member initialiser runs before the constructor body, so this still reads the path that
    // was in force before the swap; the destructor puts it back.
    std::string previous = NSBundle::mainBundle()->bundlePath();
    ScratchDir bundle;
    UserOptionsBareBundle() { NSBundle::setMainBundlePath(bundle.path()); }
    ~UserOptionsBareBundle() { NSBundle::setMainBundlePath(previous); }
};
}  // namespace

TEST(ClientUserOptions, FreshInstallationAnswers) {
    // Declared before the home and so destroyed after it: the project's bundle path returns only
    // once the home's destructor has run.
    UserOptionsBareBundle bare;
    FreshClientHome home;
    FreshClientHome::start();
    ASSERT_NE(VuzoVedev::localUser(), nullptr);
    // With nobody logged in there is still a local user object, and its id is "0". The later tests
    // rely on this id in notifications and in key names.
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), "0");
    EXPECT_EQ(VuzoVedev::lastLoggedInUserName(), "Not Logged In");
    EXPECT_FALSE(VuzoVedev::hasUserSetRivorAccess());
    EXPECT_FALSE(VuzoVedev::hasUserApprovedRivor());
    EXPECT_TRUE(VuzoVedev::shouldAutomaticallyPromptLogin());
    EXPECT_EQ(VuzoVedev::getPollingFrequencyDefault(), 30);
    EXPECT_EQ(VuzoVedev::getPollingFrequencyInChat(), 3);
    EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 0);
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 0);
    EXPECT_EQ(VuzoVedev::unreadInboxTotal(), 0);
    EXPECT_EQ(VuzoVedev::unreadAccouncementCount(), 0);
    EXPECT_EQ(VuzoVedev::nowPlayingBadge(), "0");
    EXPECT_EQ(VuzoVedev::myRivorBadge(), "0");
    EXPECT_FALSE(VuzoVedev::appHasAchievements());
    EXPECT_EQ(VuzoVedev::clientApplicationId(), "");
    EXPECT_FALSE(VuzoVedev::lastLoggedInUserHasSetName());
    EXPECT_FALSE(VuzoVedev::shouldWarnOnIncompleteDelegates());
    EXPECT_EQ(VuzoVedev::getUserLocation(), nullptr);
    // Registered defaults are answers, not stored values.
    NSUserDefaults::standardUserDefaults()->synchronize();
    // The object is looked up after synchronize, so the 30 seen here must come from the registered
    // defaults and not from an earlier store.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey("VuzoVedevSettingPollingFrequencyDefault")
                  ->description(),
              "30");
    // A stored value takes precedence over the registered one: the getter goes from 30 to 45.
    VuzoVedev::storePollingFrequencyDefault(45);
    EXPECT_EQ(VuzoVedev::getPollingFrequencyDefault(), 45);
    VuzoVedev::shutdown();
    EXPECT_EQ(VuzoVedev::localUser(), nullptr) << "no local user without an instance";
}

TEST(ClientUserOptions, LocalUserAndGameSurviveARestartOfTheProcess) {
    UserOptionsBareBundle bare;
    FreshClientHome home;
    FreshClientHome::start();
    OFUser* user = NSCreate<OFUser>();
    user->setResourceId("77");
    user->setName("Robin");
    user->setProfilePictureUrl("http://pics/robin.png");
    user->setUsesFacebookProfilePicture(true);
    // The first member records whether delivery was on the main thread, the second holds the
    // notification's userInfo. The dictionary is retained because it is read after the callback
    // has returned, and it is released by hand below.
    std::vector<std::pair<bool, NSDictionary*>> seen;
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        OFNSNotificationUserChanged, nullptr, [&](NSNotification* n) {
            seen.emplace_back(NSThread::isMainThread(), NSRetain(n->userInfo()));
        });
    VuzoVedev::setLocalUser(user);
    // An assertion rather than an expectation, since seen[0] is indexed next and would be out of
    // bounds if nothing had been posted.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first);
    // This pointer is borrowed from the retained dictionary, so it is used before the release
    // below.
    auto* previous = NSCast<OFUser>(seen[0].second->objectForKey(OFNSNotificationInfoPreviousUser));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->resourceId(), "0");
    EXPECT_EQ(seen[0].second->objectForKey(OFNSNotificationInfoCurrentUser), user);
    NSRelease(seen[0].second);
    // The block captures the local vector by reference; an observer left registered would write
    // into a dead stack frame at the next user change.
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    OFGameProfilePageInfo* game = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
    game->setResourceId("555");
    game->setHasLeaderboards(true);
    // Setting the game's info also sets the client's application id, which is taken from the
    // info's resource id.
    VuzoVedev::setLocalGameProfileInfo(game);
    EXPECT_EQ(VuzoVedev::clientApplicationId(), "555");
    // The rename has to reach the stored user as well: after the restart the name is "Robin Hood",
    // not the "Robin" passed to setLocalUser.
    VuzoVedev::loggedInUserChangedNameTo("Robin Hood");
    // The three unread counts are summed for the inbox, 2 + 3 + 4 = 9, and the same 9 is expected
    // as the badge text after the restart.
    VuzoVedev::setUnreadIMCount(2, 3, 4);
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::shutdown();

    // A new process: the defaults are read from the file again.
    NSUserDefaults::resetStandardUserDefaults();
    FreshClientHome::start();
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), "77");
    EXPECT_EQ(VuzoVedev::lastLoggedInUserName(), "Robin Hood");
    EXPECT_EQ(VuzoVedev::lastLoggedInUserProfilePictureUrl(), "http://pics/robin.png");
    EXPECT_TRUE(VuzoVedev::lastLoggedInUserUsesFacebookProfilePicture());
    EXPECT_TRUE(VuzoVedev::lastLoggedInUserHasSetName());
    EXPECT_TRUE(VuzoVedev::appHasLeaderboards());
    EXPECT_FALSE(VuzoVedev::appHasChallenges());
    EXPECT_EQ(VuzoVedev::unreadInboxTotal(), 9);
    EXPECT_EQ(VuzoVedev::myRivorBadge(), "9");
    EXPECT_TRUE(VuzoVedev::hasUserApprovedRivor());
    EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 0) << "the start-up clears it";

    // A stored archive that no longer reads is the invalid user, not a crash.
    NSUserDefaults::standardUserDefaults()->setObject(NSData::dataWithBytes("garbage", 7),
                                                      "VuzoVedevUserOptionLocalUser");
    // The client is stopped and started so that start-up itself meets the unreadable archive.
    // Afterwards the stored user is null, while the id getter falls back to "0".
    VuzoVedev::shutdown();
    FreshClientHome::start();
    EXPECT_EQ(VuzoVedev::storedLocalUser(), nullptr);
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), "0");
}

// The approval answer is on disk as soon as it is given: a process killed
// right after (a log-out, then the game ended from the task switcher) finds
// it at its next start. A fresh defaults object reads the file alone.
TEST(ClientUserOptions, TheApprovalAnswerIsWrittenAtOnce) {
    FreshClientHome home;
    FreshClientHome::start();
    struct Case {
        const char* what;
        void (*set)();
        std::string onDisk;  // "" : no answer stored
    };
    // The rows build on each other: "NO" must overwrite the "YES" before it, and the last row must
    // remove an answer that is really there.
    const Case cases[] = {
        {"approved", &VuzoVedev::setUserApprovedRivor, "YES"},
        {"denied at a log-out", &VuzoVedev::setUserDeniedRivor, "NO"},
        {"approved again", &VuzoVedev::setUserApprovedRivor, "YES"},
        {"forgotten", &VuzoVedev::_resetHasUserSetRivorAccess, ""},
    };
    const std::string path = NSUserDefaults::standardUserDefaults()->path();
    for (const Case& c : cases) {
        c.set();
        // Each pass builds its own defaults object from the path, so a value cached by the shared
        // object or by an earlier pass cannot satisfy the check.
        auto fromFile = Ref<NSUserDefaults>::adopt(
            NSMake<NSUserDefaults>([&](NSUserDefaults* d) { return d->initWithFile(path); }));
        EXPECT_EQ(fromFile->stringForKey("VuzoVedevUserOptionUserRivorApproval"), c.onDisk) << c.what;
        // The string alone could not tell a missing key from a stored empty answer, so the
        // presence of the object is checked too.
        EXPECT_EQ(fromFile->objectForKey("VuzoVedevUserOptionUserRivorApproval") != nullptr, !c.onDisk.empty()) << c.what;
    }
}

TEST(ClientUserOptions, EachCountPostsItsNotificationsOnTheMainThreadInOrder) {
    FreshClientHome home;
    FreshClientHome::start();
    std::vector<std::string> names;
    std::vector<unsigned long long> values;
    bool allOnMain = true;
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [&](NSNotification* n) {
        // Other notifications can arrive here as well; names without this prefix are skipped so
        // that the lists hold just the client's own posts.
        if (n->name().rfind("OFNSNotification", 0) != 0) return;
        allOnMain = allOnMain && NSThread::isMainThread();
        names.push_back(n->name());
        NSDictionary* info = n->userInfo();
        // The count is read through whatever single key the info has. A missing info, or one with
        // more or fewer entries, becomes 999, a number no row expects, so the comparison fails.
        values.push_back(info && info->count() == 1 ? NSCast<NSNumber>(info->objectForKey(info->allKeys()[0]))
                                                          ->unsignedLongLongValue()
                                                    : 999);
    });
    struct Case {
        std::function<void()> set;
        std::vector<std::string> posted;
        std::vector<unsigned long long> counts;
    };
    // The rows share state, so their order matters. The inbox total is posted first, then the
    // count that changed: messages 1 gives 1, posts 3 gives 1 + 3 = 4, invites 4 gives 8. Setting
    // all three to 1 posts the total 3 once, followed by the three counts. Announcements post no
    // inbox total.
    const Case cases[] = {
        {[] { VuzoVedev::setUnviewedChallengesCount(5); }, {OFNSNotificationUnviewedChallengeCountChanged}, {5}},
        {[] { VuzoVedev::setPendingFriendsCount(2); }, {OFNSNotificationPendingFriendCountChanged}, {2}},
        {[] { VuzoVedev::setUnreadIMCount(1); },
         {OFNSNotificationUnreadInboxCountChanged, OFNSNotificationUnreadIMCountChanged},
         {1, 1}},
        {[] { VuzoVedev::setUnreadPostCount(3); },
         {OFNSNotificationUnreadInboxCountChanged, OFNSNotificationUnreadPostCountChanged},
         {4, 3}},
        {[] { VuzoVedev::setUnreadInviteCount(4); },
         {OFNSNotificationUnreadInboxCountChanged, OFNSNotificationUnreadInviteCountChanged},
         {8, 4}},
        {[] { VuzoVedev::setUnreadIMCount(1, 1, 1); },
         {OFNSNotificationUnreadInboxCountChanged, OFNSNotificationUnreadIMCountChanged,
          OFNSNotificationUnreadPostCountChanged, OFNSNotificationUnreadInviteCountChanged},
         {3, 1, 1, 1}},
        {[] { VuzoVedev::setUnreadAnnouncementCount(6); }, {OFNSNotificationUnreadAnnouncementCountChanged}, {6}},
    };
    for (const Case& c : cases) {
        // Cleared before each setter, so the comparison covers the posts of this row alone.
        names.clear();
        values.clear();
        c.set();
        EXPECT_EQ(names, c.posted);
        EXPECT_EQ(values, c.counts);
    }
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(UIApplication::sharedApplication()->applicationIconBadgeNumber(), 5) << "the badge is the challenges";
    EXPECT_EQ(VuzoVedev::nowPlayingBadge(), "5");

    // From a worker the setter returns after the main thread delivered.
    names.clear();
    // A plain bool is enough because it is read only after the join, which orders the worker's
    // write before the read.
    bool returned = false;
    std::thread worker([&] {
        VuzoVedev::setPendingFriendsCount(9);
        returned = true;
    });
    while (names.empty()) NSRunLoop::mainRunLoop()->runOnce(0.01);
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(allOnMain);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    // The shared application object outlives the test, so the badge of 5 is taken back for the
    // tests that follow.
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(0);
}

TEST(ClientUserOptions, DistanceUnitAnnouncementDateAndLocation) {
    FreshClientHome home;
    FreshClientHome::start(FreshClientHome::settings({{"VuzoVedevSettingDisableLocationServices",
                                                       NSNumber::numberWithBool(true)}}));
    // With location services disabled by the setting, the getter answers 1 whatever was stored,
    // even for 2, which is kept once the client starts without that setting.
    for (long unit : {0L, 2L, 1L, 7L}) {
        VuzoVedev::setUserDistanceUnit(unit);
        EXPECT_EQ(VuzoVedev::userDistanceUnit(), 1) << unit;
    }
    VuzoVedev::shutdown();

    FreshClientHome::start();
    VuzoVedev::setUserDistanceUnit(2);
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 2);

    // The location starts only for a unit other than 1 and an approved network.
    VuzoVedev::startLocationManagerIfAllowed();
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u) << "not approved";
    // Approval alone does not start the updates here; startLocationManagerIfAllowed is called
    // again after it.
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::startLocationManagerIfAllowed();
    EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
    EXPECT_EQ(VuzoVedev::getUserLocation(), nullptr) << "the fix comes on a later turn";
    // Entering the background stops it; coming back starts it again.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidEnterBackgroundNotification, nullptr);
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillEnterForegroundNotification, nullptr);
    EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
    CLLocationManager::setSimulatedFix(51.5, -0.12);
    // One turn of the run loop delivers the simulated fix, which is then kept as the user's
    // location and ends the updates.
    NSRunLoop::mainRunLoop()->runOnce(0);
    ASSERT_NE(VuzoVedev::getUserLocation(), nullptr);
    EXPECT_DOUBLE_EQ(VuzoVedev::getUserLocation()->coordinate().latitude, 51.5);
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u) << "one fix is enough";
    // The simulated fix is set through a static call, not on an object of this test, so it is
    // cleared here to keep it out of later tests.
    CLLocationManager::clearSimulatedFix();
    // Forgetting the location does not by itself start a new search: the updating count stays at
    // 0.
    VuzoVedev::setUserLocation(nullptr);
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);

    NSDate* first = VuzoVedev::lastAnnouncementDateForLocalUser();
    // A user with no stored date gets the distant past, so any real announcement date compares as
    // later.
    EXPECT_EQ(first->timeIntervalSince1970(), NSDate::distantPast()->timeIntervalSince1970());
    NSDate* later = NSDate::dateWithTimeIntervalSince1970(2000000000);
    VuzoVedev::setLastAnnouncementDateForLocalUser(later);
    // The date only moves forward: 1000000000 is earlier than the stored 2000000000 and is
    // ignored.
    VuzoVedev::setLastAnnouncementDateForLocalUser(NSDate::dateWithTimeIntervalSince1970(1000000000));
    EXPECT_EQ(VuzoVedev::lastAnnouncementDateForLocalUser()->timeIntervalSince1970(), 2000000000);
    // The key ends in the local user's id, here "0", so the dates of different users are kept
    // apart.
    EXPECT_NE(NSUserDefaults::standardUserDefaults()->objectForKey("VuzoVedevLastAnnouncementDate_UserID0"), nullptr);
}

TEST(ClientUserOptions, GameSpecificDeviceIdentifierWaitsForTheGamesId) {
    FreshClientHome home;
    // Set before the start, so the client sees this device identifier from its first moment.
    UIDevice::setUniqueIdentifierOverride(std::string(40, 'a'));
    FreshClientHome::start();
    EXPECT_EQ(VuzoVedev::gameSpecificDeviceIdentifier(), "") << "none while the game's id is unknown";
    VuzoVedev::setClientApplicationId("123");
    const std::string after = VuzoVedev::gameSpecificDeviceIdentifier();
    // The hashed text is the prefix, the game's id and the device identifier joined by dots:
    // "OFGSDI.123." followed by forty 'a'.
    EXPECT_EQ(after, OFStringSha1("OFGSDI.123." + std::string(40, 'a')));
    // A later change of the game's id does not recompute the identifier; the one derived from
    // "123" remains.
    VuzoVedev::setClientApplicationId("456");
    EXPECT_EQ(VuzoVedev::gameSpecificDeviceIdentifier(), after) << "kept once known";
}

TEST(ClientUserStats, GameSessionsCountAfterTwoMinutesAway) {
    FreshClientHome home;
    // Created before the client starts, so the start-up already runs on the manual clock and the
    // times below are exact.
    NSManualClock clock(1500000000.0);
    FreshClientHome::start();
    EXPECT_EQ(VuzoVedev::numberOfGameSessions(), 1) << "the first activation of a process counts";
    EXPECT_EQ(VuzoVedev::numberOfOnlineGameSessions(), 0) << "not online";
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    struct Away {
        double played, away;
        long sessions;
    };
    long duration = 0;
    // The third number is the running total of sessions. The limit is inclusive: 119 seconds away
    // keeps 1, exactly 120 gives 2, 119.9 leaves it at 2, and 600 gives 3.
    for (const Away& a : {Away{10.5, 119, 1}, Away{20, 120, 2}, Away{5, 119.9, 2}, Away{1, 600, 3}}) {
        clock.advance(a.played);
        center->postNotificationName(UIApplicationWillResignActiveNotification, nullptr);
        duration += long(a.played);
        clock.advance(a.away);
        center->postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
        EXPECT_EQ(VuzoVedev::numberOfGameSessions(), a.sessions) << a.away;
    }
    // Whole seconds of each stretch: 10 + 20 + 5 + 1.
    EXPECT_EQ(VuzoVedev::totalGameSessionsDuration(), 36);
    (void)duration;

    // Play time: the session's age less the time away.
    const double age = clock.now() - OFSessionInfo::sharedInstance()->sessionStartDate()->timeIntervalSince1970();
    // Unlike the total above, the play time keeps fractions. The tolerance is needed because
    // doubles near 1.5e9 are spaced about 2.4e-7 apart, so the differences are not exact.
    EXPECT_NEAR(VuzoVedev::sessionPlayTime(), age - (119 + 120 + 119.9 + 600), 1e-6);
}

TEST(ClientUserStats, DashboardTimeStopsAtResignAndRestartsAtActivation) {
    FreshClientHome home;
    NSManualClock clock(1600000000.0);
    FreshClientHome::start();
    VuzoVedev::dashboardLaunched();
    EXPECT_EQ(VuzoVedev::numberOfDashboardLaunches(), 0) << "only for an approved network";
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::dashboardLaunched();
    // A second launch while the dashboard is already open is not counted, so the two calls give 1.
    VuzoVedev::dashboardLaunched();
    EXPECT_EQ(VuzoVedev::numberOfDashboardLaunches(), 1);
    clock.advance(7.9);
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName(UIApplicationWillResignActiveNotification, nullptr);
    // Resigning adds the open stretch to the total at once, cut from 7.9 to 7 whole seconds.
    EXPECT_EQ(VuzoVedev::totalDashboardDuration(), 7);
    clock.advance(1000);
    center->postNotificationName(UIApplicationDidBecomeActiveNotification, nullptr);
    clock.advance(3);
    // The activation restarted the timing without counting a launch. Closing adds the 3 seconds
    // since then: 7 + 3 = 10, with the 1000 away left out.
    VuzoVedev::dashboardClosed();
    EXPECT_EQ(VuzoVedev::totalDashboardDuration(), 10) << "the time away is not counted";
    EXPECT_EQ(VuzoVedev::numberOfDashboardLaunches(), 1);

    // Per user, and reported in its order.
    OFQueryStringWriter* writer = OFQueryStringWriter::writer();
    VuzoVedev::getUserStatsParams(writer);
    std::vector<std::string> keys, values;
    NSArray* params = writer->getQueryParametersAsOFURLRequestParameters();
    // Names and values are gathered in the writer's order, so the comparisons below fix the
    // sequence as well as the contents.
    for (unsigned i = 0; i < params->count(); ++i) {
        auto* p = NSCast<OFURLRequestParameter>(params->objectAtIndex(i));
        keys.push_back(p->name());
        values.push_back(p->value());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"[user_stats]total_dashboard_duration", "[user_stats]total_dashboard_launches",
                                              "[user_stats]total_game_session_duration", "[user_stats]total_game_sessions",
                                              "[user_stats]total_online_game_sessions", "[user_stats]version"}));
    // The game duration is 7, not 10, because the 3 seconds since the activation belong to a
    // stretch no resign has ended yet. Sessions are 2: the first activation, and the return after
    // 1000 seconds, which is past the two-minute limit.
    EXPECT_EQ(values, (std::vector<std::string>{"10", "1", "7", "2", "0", "2"}));
    // The user's id is appended after a dot, which keeps the counters of each user under their own
    // keys.
    EXPECT_EQ(VuzoVedev::statUserKeyName("VuzoVedevUserStatNumberOfGameSessions"), "VuzoVedevUserStatNumberOfGameSessions.0");
    VuzoVedev::resetUserStats();
    EXPECT_EQ(VuzoVedev::numberOfGameSessions(), 0);
    EXPECT_EQ(VuzoVedev::totalDashboardDuration(), 0);
}
