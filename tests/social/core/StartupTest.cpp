// The client's start-up and shutdown: the order of the steps and services,
// the settings, the offline database handles and the life cycle.
#include <gtest/gtest.h>

#include "GameKit/GKGameCenterStandIn.h"
#include "VuzoVedevGameCenter.h"
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "FreshClientHome.h"
#include "OFAchievementService.h"
#include "OFClientCallRecord.h"
#include "OFCloudStorageService.h"
#include "OFCompressableData.h"
#include "OFControllerLoaderObjC.h"
#include "OFDelegatesContainer.h"
#include "OFGameDiscoveryService.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScoreService.h"
#include "OFImageCache.h"
#include "OFOfflineService.h"
#include "OFPresenceService.h"
#include "OFReachability.h"
#include "OFSession.h"
#include "OFTimeStampService.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"

namespace {

// Returns the remainder of each line that begins with the prefix, in log order. With the prefix
// "VuzoVedev: initializeService " a line ending in "OFUserService" yields just that name, so the
// result can be compared directly with the lists below.
std::vector<std::string> linesWith(const NSLogCapture& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

// Compared as a whole, so position counts as much as presence: a service added to or moved within
// the start-up needs the same change here.
const std::vector<std::string> kStartupServices = {
    "OFOfflineService", "OFBootstrapService", "OFUserSettingService", "OFHighScoreService",
    "OFSocialNotificationService", "OFPushNotificationService", "OFLeaderboardService",
    "OFApplicationDescriptionService", "OFChatRoomDefinitionService", "OFChatRoomInstanceService",
    "OFChatMessageService", "OFProfileService", "OFClientApplicationService", "OFUserService",
    "OFAchievementService", "OFChallengeService", "OFChallengeDefinitionService", "OFUsersCredentialService",
    "OFFriendsService", "OFForumService", "OFAnnouncementService", "OFGameDiscoveryService", "OFSubscriptionService",
    "OFConversationService", "OFTickerService", "OFCloudStorageService", "OFPresenceService", "OFInviteService",
    "OFWebViewManifestService", "OFTimeStampService"};

// The same thirty names, but not the start-up order reversed. The offline service, first to start,
// is followed by four others, and the presence service goes last.
const std::vector<std::string> kShutdownServices = {
    "OFGameDiscoveryService", "OFConversationService", "OFSubscriptionService", "OFAnnouncementService",
    "OFForumService", "OFFriendsService", "OFUsersCredentialService", "OFChallengeDefinitionService",
    "OFChallengeService", "OFAchievementService", "OFUserService", "OFClientApplicationService", "OFProfileService",
    "OFChatMessageService", "OFChatRoomInstanceService", "OFChatRoomDefinitionService",
    "OFApplicationDescriptionService", "OFLeaderboardService", "OFHighScoreService", "OFPushNotificationService",
    "OFSocialNotificationService", "OFUserSettingService", "OFTickerService", "OFCloudStorageService",
    "OFBootstrapService", "OFOfflineService", "OFInviteService", "OFWebViewManifestService", "OFTimeStampService",
    "OFPresenceService"};

// Runs what is ready without waiting. The limit of twenty turns keeps a loop that always has more
// work from hanging the test.
void drainMainLoop() {
    for (int i = 0; i < 20 && NSRunLoop::mainRunLoop()->runOnce(0); ++i) {
    }
}

}  // namespace

TEST(ClientStartup, RunsThe32StepsAndThe30ServicesInOrderAndShutsThemDownInItsOwnOrder) {
    FreshClientHome home;
    // The second round starts a client that has been shut down once. It has to run the same steps
    // and services again, which shows that shutdown left nothing that makes a start skip work.
    for (int round = 0; round < 2; ++round) {
        NSLogCapture log;
        FreshClientHome::start();
        ASSERT_TRUE(VuzoVedev::isInitialized());

        std::vector<int> steps;
        // The remainder of a step line begins with its number, and stoi stops at the first
        // character after it, so a description may follow.
        for (const std::string& rest : linesWith(log, "VuzoVedev start-up ")) steps.push_back(std::stoi(rest));
        std::vector<int> expected(32);
        for (int i = 0; i < 32; ++i) expected[i] = i + 1;
        EXPECT_EQ(steps, expected) << "round " << round;
        EXPECT_EQ(linesWith(log, "VuzoVedev: initializeService "), kStartupServices);
        for (const auto& name : kStartupServices) EXPECT_TRUE(log.contains(name)) << name;
        EXPECT_NE(OFOfflineService::sharedInstance(), nullptr);
        EXPECT_NE(OFTimeStampService::sharedInstance(), nullptr);
        EXPECT_NE(OFImageCache::sharedInstance(), nullptr);
        EXPECT_NE(VuzoVedev::session(), nullptr);

        // Cleared so that the list below comes from the shutdown alone.
        log.clear();
        VuzoVedev::shutdown();
        EXPECT_EQ(linesWith(log, "VuzoVedev: shutdownService "), kShutdownServices);
        EXPECT_FALSE(VuzoVedev::isInitialized());
        EXPECT_EQ(OFOfflineService::sharedInstance(), nullptr);
        EXPECT_EQ(OFPresenceService::sharedInstance(), nullptr);
        EXPECT_EQ(OFImageCache::sharedInstance(), nullptr);
        EXPECT_EQ(OFReachability::instance(), nullptr);
        EXPECT_EQ(VuzoVedev::session(), nullptr);
        // Database handles read as null after shutdown, like the shared instances above, so code
        // that runs late must check what it gets.
        EXPECT_EQ(VuzoVedev::getOfflineDatabaseHandle(), nullptr);
    }
}

TEST(ClientStartup, SecondStartIsIgnoredAndShutdownWithoutStartReturns) {
    FreshClientHome home;
    VuzoVedev::shutdown();  // nothing to undo
    EXPECT_FALSE(VuzoVedev::isInitialized());

    FreshClientHome::start(FreshClientHome::settings({{"VuzoVedevSettingNotificationPosition",
                                                       NSNumber::numberWithInt(2)}}),
                           "firstKey");
    // Kept to show by address that the second call neither replaces nor rebuilds the instance.
    VuzoVedev* first = VuzoVedev::sharedInstance();
    NSLogCapture log;
    VuzoVedev::initializeWithProductKey("secondKey", "secondSecret", "Other Game",
                                        FreshClientHome::settings({{"VuzoVedevSettingNotificationPosition",
                                                                    NSNumber::numberWithInt(3)},
                                                                   {"VuzoVedevSettingDevelopmentMode",
                                                                    NSNumber::numberWithInt(0)}}),
                                        nullptr);
    // Nothing of the second call runs: no start-up step logs, and the level
    // its settings ask for is not taken (below). Only step lines count: the
    // first start's services may still log from their own threads meanwhile.
    EXPECT_FALSE(log.contains("VuzoVedev start-up")) << "the second call ran";
    EXPECT_EQ(VuzoVedev::sharedInstance(), first);
    EXPECT_EQ(VuzoVedev::mProductKey(), "firstKey");
    EXPECT_EQ(VuzoVedev::applicationDisplayName(), "Bird Game");
    // The first start asked for 2 and the second for 3. The log level below works the same way:
    // 100 comes from the first start's mode 2, where the ignored call asked for mode 0.
    EXPECT_EQ(VuzoVedev::notificationPosition(), 2);
    EXPECT_EQ(OFLogging::loggingLevel(), 100);
}

TEST(ClientStartup, DevelopmentModeSetsTheLogLevelAndAMissingOneWarnsTheDeveloper) {
    FreshClientHome home;
    struct Case {
        NSObject* mode;
        int level;
        bool warnings;
    };
    // Mode 1 gives level 60 and mode 2 level 100, both with developer warnings. Mode 0 is silent,
    // and an unknown number such as 7 is treated like 0 instead of being taken as a higher level.
    const Case cases[] = {{NSNumber::numberWithInt(1), 60, true},
                          {NSNumber::numberWithInt(2), 100, true},
                          {NSNumber::numberWithInt(0), 0, false},
                          {NSNumber::numberWithInt(7), 0, false}};
    for (const Case& c : cases) {
        FreshClientHome::start(FreshClientHome::settings({{"VuzoVedevSettingDevelopmentMode", c.mode}}));
        EXPECT_EQ(OFLogging::loggingLevel(), c.level);
        EXPECT_EQ(OFLogging::Instance()->showDeveloperWarnings(), c.warnings);
        VuzoVedev::shutdown();
    }
    // Alerts may wait for the main loop, so the loop is run before checking that there are none.
    // The single alert expected further down can then only come from the missing setting.
    drainMainLoop();
    ASSERT_TRUE(UIAlertView::visibleAlerts().empty());

    // The null removes the key from the dictionary, which is different from mode 0: the level is 0
    // in both cases, but the absent key also raises an alert.
    FreshClientHome::start(FreshClientHome::settings({{"VuzoVedevSettingDevelopmentMode", nullptr}}));
    EXPECT_EQ(OFLogging::loggingLevel(), 0);
    EXPECT_FALSE(OFLogging::Instance()->showDeveloperWarnings());
    drainMainLoop();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(),
              "You must specify a value for \"VuzoVedevSettingDevelopmentMode\" in your settings passed to "
              "[VuzoVedev initializeWithProductKey].");
    // Visible alerts belong to the process, so this one is dismissed before the next test counts
    // them.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
}

TEST(ClientStartup, BootstrapGameCenterAndTheStartupUser) {
    FreshClientHome home;
    // A game that names its server (nothing answers there): one naming none
    // asks for nothing at start-up.
    auto namingServer = [](NSDictionary* settings) {
        // This runs while the arguments of start() are evaluated, so the address is in place
        // before the client initializes.
        OFSettings::instance()->setDefaultTag("server-url", "http://127.0.0.1:9/");
        return settings;
    };
    struct Case {
        NSObject* prompt;
        bool answered;
        bool bootstraps;
    };
    // The bootstrap is held back in just one of these rows: the game sets the prompt to false and
    // the player has not answered. Without the setting, with an answer already given, or with the
    // prompt set to true, it goes ahead.
    const Case cases[] = {{nullptr, false, true},
                          {NSNumber::numberWithBool(false), false, false},
                          {NSNumber::numberWithBool(false), true, true},
                          {NSNumber::numberWithBool(true), false, true}};
    for (const Case& c : cases) {
        // The answer outlives a shutdown, so each round sets or clears it. Without the reset, the
        // last row would still see the denial recorded by the row before it.
        if (c.answered) VuzoVedev::setUserDeniedRivor();
        else VuzoVedev::_resetHasUserSetRivorAccess();
        NSLogCapture log;
        FreshClientHome::start(namingServer(FreshClientHome::settings({{"VuzoVedevSettingPromptUserForLogin", c.prompt}})));
        EXPECT_EQ(log.contains("bootstrap asked for user 0"), c.bootstraps) << "prompt " << (c.prompt != nullptr)
                                                                            << " answered " << c.answered;
        // Without approval the bootstrap takes the approval or Game Center
        // road, which clears the forced user check.
        EXPECT_FALSE(VuzoVedev::mForceUserCheckOnBootstrap());
        VuzoVedev::shutdown();
    }
    VuzoVedev::_resetHasUserSetRivorAccess();

    {
        NSLogCapture log;
        FreshClientHome::start(namingServer(FreshClientHome::settings({{"VuzoVedevSettingInitialUserId",
                                                                        NSString::stringWithString("")}})));
        EXPECT_TRUE(log.contains("bootstrap asked for user 0")) << "an empty initial user is the stored one, \"0\"";
        VuzoVedev::shutdown();
        // Cleared so that the search for user 4242 covers the second start only.
        log.clear();
        FreshClientHome::start(namingServer(FreshClientHome::settings({{"VuzoVedevSettingInitialUserId",
                                                                        NSString::stringWithString("4242")}})));
        EXPECT_TRUE(log.contains("bootstrap asked for user 4242"));
        VuzoVedev::shutdown();
    }

    // Game Center needs system 4.1 (the device profile says 4.3) and a
    // system that offers it, which this platform does only when a test
    // makes GameKit's stand-in available.
    for (bool available : {true, false})
        for (const char* version : {"4.0", "4.1", "3.1.3"}) {
            GKGameCenterStandIn::reset();
            GKGameCenterStandIn::setAvailable(available);
            // The version is overridden before the client starts, and the bridge is wanted for one
            // of the six combinations: "4.1" with Game Center available. With "4.0" and "3.1.3"
            // the version alone rules it out.
            OFResetSystemVersionTests(version);
            FreshClientHome::start();
            const bool expected = available && std::string(version) == "4.1";
            EXPECT_EQ(VuzoVedev::isUsingGameCenter(), expected) << version << " available " << available;
            NSLogCapture log;
            VuzoVedev::shutdown();
            EXPECT_FALSE(VuzoVedev::isUsingGameCenter());
            EXPECT_EQ(VuzoVedevGameCenter::shared(), nullptr) << "the bridge goes with the client";
        }
    GKGameCenterStandIn::reset();
    OFResetSystemVersionTests();
}

TEST(ClientStartup, SettingsReachTheirPlaces) {
    FreshClientHome home;
    // The compression switch is not among the things FreshClientHome resets. It is set to false
    // before the start, so that true can only come from the setting, and again at the end of the
    // test.
    OFCompressableData::setDisableCompression(false);
    FreshClientHome::start(FreshClientHome::settings({
        {"DashboardOrientation", nullptr},
        {"ShortDisplayName", NSString::stringWithString("Bird")},
        {"VuzoVedevSettingOverrideSuffixString", NSString::stringWithString("Ipad")},
        {"VuzoVedevSettingDisableCloudStorageCompression", NSNumber::numberWithBool(true)},
        {"VuzoVedevSettingDisableUserGeneratedContent", NSNumber::numberWithBool(true)},
        {"VuzoVedevSettingUseSandboxPushNotificationServer", NSNumber::numberWithBool(true)},
    }));
    EXPECT_EQ(VuzoVedev::getDashboardOrientation(), 1) << "portrait without the setting";
    EXPECT_EQ(VuzoVedev::applicationShortDisplayName(), "Bird");
    // The override suffix is kept beside the normal one and does not replace it: "Of" and "OF"
    // stay, and the override class prefix remains empty.
    EXPECT_EQ(OFControllerLoaderObjC::assetFileSuffix(), "Of");
    EXPECT_EQ(OFControllerLoaderObjC::classNamePrefix(), "OF");
    EXPECT_EQ(OFControllerLoaderObjC::overrideAssetFileSuffix(), "Ipad");
    EXPECT_EQ(OFControllerLoaderObjC::overrideClassNamePrefix(), "");
    EXPECT_TRUE(OFCloudStorageService::isCompressionDisabled());
    EXPECT_TRUE(OFCompressableData::disableCompression());
    EXPECT_FALSE(VuzoVedev::developerAllowsUserGeneratedContent());
    EXPECT_FALSE(VuzoVedev::allowUserGeneratedContent());
    EXPECT_TRUE(VuzoVedev::allowLocationServices());
    EXPECT_TRUE(VuzoVedev::mUseSandboxPushNotificationServer());
    EXPECT_NE(VuzoVedev::delegates(), nullptr) << "an empty container when the game gives none";
    EXPECT_EQ(VuzoVedev::delegates()->notificationDelegate(), nullptr);
    VuzoVedev::shutdown();
    // The settings asked for position 0, so an answer of 1 shows that the stopped client's value
    // is gone and a fixed default is given.
    EXPECT_EQ(VuzoVedev::notificationPosition(), 1) << "without an instance";
    EXPECT_FALSE(VuzoVedev::invertNotifications());
    OFCompressableData::setDisableCompression(false);
}

TEST(ClientStartup, VersionLineAndNoSecretInAnyLine) {
    FreshClientHome home;
    EXPECT_EQ(VuzoVedev::versionNumber(), 9202011);
    EXPECT_EQ(VuzoVedev::releaseVersionString(), "2.12.3");
    const std::string secret = "zQ9secretNeverToBeLoggedAnywhere0000000001";
    NSLogCapture log;
    FreshClientHome::start(FreshClientHome::settings(), "productKeyProductKey22", secret);
    // A device token is handed over as well, so that the search for the secret also covers the
    // lines this call may write.
    VuzoVedev::applicationDidRegisterForRemoteNotificationsWithDeviceToken(NSData::dataWithBytes("tok", 3));
    VuzoVedev::shutdown();
    // The expected line is put together from the settings in force, so the test does not depend on
    // which server address is configured.
    const std::string expected =
        "Using VuzoVedev version 9202011 (2.12.3). " + OFSettings::instance()->getSetting("server-url");
    EXPECT_TRUE(std::find(log.lines().begin(), log.lines().end(), expected) != log.lines().end()) << expected;
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // The version line is written whatever the development mode.
    log.clear();
    // Mode 0 sets level 0, at which the step lines disappear while the version line has to stay.
    FreshClientHome::start(FreshClientHome::settings({{"VuzoVedevSettingDevelopmentMode", NSNumber::numberWithInt(0)}}));
    EXPECT_TRUE(log.contains("Using VuzoVedev version 9202011 (2.12.3). "));
    EXPECT_FALSE(log.contains("VuzoVedev start-up")) << "step lines need level 100";
}

TEST(ClientStartup, OfflineDatabaseFileNameAndTwoRealConnections) {
    FreshClientHome home;
    struct Case {
        const char* id;
        const char* file;
    };
    // An empty id and "0" both mean that no id is known and share one file name; any other id is
    // appended, so "123" gives "rivor_offline_123".
    for (const Case& c : {Case{"", "rivor_offline"}, Case{"0", "rivor_offline"}, Case{"123", "rivor_offline_123"}}) {
        // Set before start(), because the file name is derived from the id when the database is
        // opened.
        VuzoVedev::setClientApplicationId(c.id);
        EXPECT_EQ(VuzoVedev::offlineDatabaseFileName(), c.file);
        FreshClientHome::start();
        sqlite3* general = VuzoVedev::getOfflineDatabaseHandle();
        sqlite3* bootstrap = VuzoVedev::getBootstrapOfflineDatabaseHandle();
        ASSERT_NE(general, nullptr) << c.id;
        ASSERT_NE(bootstrap, nullptr);
        EXPECT_NE(general, bootstrap);
        // SQLite itself is asked which file the connection uses, so the check does not rely on the
        // name the client reports.
        EXPECT_EQ(std::string(sqlite3_db_filename(general, "main")), NSDocumentsDirectory() + "/" + c.file);
        // One file seen through both connections.
        ASSERT_EQ(sqlite3_exec(general, "CREATE TABLE IF NOT EXISTS t(v TEXT); INSERT INTO t VALUES('x')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        int rows = 0;
        ASSERT_EQ(sqlite3_exec(
                      bootstrap, "SELECT COUNT(*) FROM t",
                      [](void* out, int, char** values, char**) {
                          *static_cast<int*>(out) = std::atoi(values[0]);
                          // Zero tells sqlite3_exec to go on; another value would stop the query
                          // with SQLITE_ABORT and fail the assertion around it.
                          return 0;
                      },
                      &rows, nullptr),
                  SQLITE_OK);
        // The row was written through the general handle and is counted through the bootstrap
        // handle, so both must be on the same file.
        EXPECT_EQ(rows, 1);
        // Opening again replaces the connections instead of leaking them.
        VuzoVedev::setupOfflineDatabase();
        EXPECT_NE(VuzoVedev::getOfflineDatabaseHandle(), nullptr);
        VuzoVedev::shutdown();
        EXPECT_TRUE(std::filesystem::exists(NSDocumentsDirectory() + "/" + c.file)) << "the file outlives the client";
        // The first two cases use the same file. Were it left in place, the second would insert
        // into the existing table and count two rows instead of one.
        std::filesystem::remove(NSDocumentsDirectory() + "/" + c.file);
    }
    // A file that cannot be opened leaves the handles empty.
    VuzoVedev::setClientApplicationId("dir");
    // A folder with the database's name stands where the file would go, so SQLite cannot open it.
    // The start still returns, and callers have to expect null handles.
    std::filesystem::create_directories(NSDocumentsDirectory() + "/rivor_offline_dir/x");
    FreshClientHome::start();
    EXPECT_EQ(VuzoVedev::getOfflineDatabaseHandle(), nullptr);
    EXPECT_EQ(VuzoVedev::getBootstrapOfflineDatabaseHandle(), nullptr);
}

// The game's own offline configuration makes its page right before any
// server answers: the boards, achievements and challenges offered, the four
// boards and sixteen achievements stored. The id the client already knew
// (from the settings or a server) stays: the page names none.
TEST(ClientStartup, TheBundlesOfflineConfigurationGivesTheGamesPageAndDefinitions) {
    const std::string previousBundle = NSBundle::mainBundle()->bundlePath();
    ScratchDir bundle;
    // The temporary bundle receives this one file, so what the client learns about the game here
    // comes from it and not from other resources.
    std::filesystem::copy_file(std::string(BIRD_SOURCE_DIR) + "/resources/vuzovedev_offline_config.xml",
                               bundle.file("vuzovedev_offline_config.xml"));
    NSBundle::setMainBundlePath(bundle.path());
    // The bundle path is restored by a destructor because a failed ASSERT leaves the test early.
    // Being declared after the scratch folder, this object is destroyed first, so the path is
    // changed back before the folder goes.
    struct RestoreBundle {
        std::string path;
        ~RestoreBundle() { NSBundle::setMainBundlePath(path); }
    } restore{previousBundle};
    auto count = [](const char* table) {
        // Stays at -1 if the query fails, so a missing table is not mistaken for an empty one.
        int rows = -1;
        sqlite3_exec(
            VuzoVedev::getOfflineDatabaseHandle(), (std::string("SELECT COUNT(*) FROM ") + table).c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                return 0;
            },
            &rows, nullptr);
        return rows;
    };
    for (const char* knownId : {"", "4242"}) {
        SCOPED_TRACE(std::string("known id '") + knownId + "'");
        // Created inside the loop so that each known id starts with an empty Documents folder and
        // settings of its own; the counts below then belong to this start alone.
        FreshClientHome home;
        VuzoVedev::setClientApplicationId(knownId);
        FreshClientHome::start();
        OFGameProfilePageInfo* game = VuzoVedev::localGameProfileInfo();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->name(), "Bird Game");
        EXPECT_TRUE(game->hasLeaderboards());
        EXPECT_TRUE(game->hasAchievements());
        EXPECT_TRUE(game->hasChallenges());
        EXPECT_TRUE(VuzoVedev::appHasLeaderboards() && VuzoVedev::appHasAchievements() && VuzoVedev::appHasChallenges());
        // The id set before the start comes back unchanged both when it is empty and when it is
        // "4242", although the page has just been filled from the configuration.
        EXPECT_EQ(VuzoVedev::clientApplicationId(), knownId);
        EXPECT_EQ(game->resourceId(), knownId);
        EXPECT_EQ(count("leaderboards"), 4);
        EXPECT_EQ(count("achievement_definitions"), 16);
    }
}

TEST(ClientStartup, ServiceStillHeldAtShutdownIsReported) {
    FreshClientHome home;
    FreshClientHome::start();
    // A second owner of one service. Shutdown does not fail or wait because of it: it reports the
    // service by name, drops its own reference and leaves the object to the holder, while the
    // forum service, which nobody holds here, is not mentioned.
    Ref<OFGameDiscoveryService> held = OFGameDiscoveryService::sharedInstance();
    NSLogCapture log;
    VuzoVedev::shutdown();
    EXPECT_TRUE(log.contains("OFGameDiscoveryService has outstanding references during shutdown!"));
    EXPECT_FALSE(log.contains("OFForumService has outstanding references"));
    EXPECT_EQ(OFGameDiscoveryService::sharedInstance(), nullptr);
    EXPECT_EQ(held->retainCount(), 1u) << "the client let go of its reference";
}

TEST(ClientStartup, StartAndShutdownAreNotRecordedButTheInterimEntryPointsStillAre) {
    FreshClientHome home;
    VuzoVedev::setUserDeniedRivor();  // a player who was never asked would be shown the approval
    // The record is process-wide, so entries left by earlier tests are removed before the start
    // and shutdown are checked.
    OFClientCallRecord::clear();
    FreshClientHome::start();
    VuzoVedev::shutdown();
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    // These two calls are made after the shutdown and are recorded even without a running client.
    // Arguments are kept as text, so 42.5 becomes "42.5" and false becomes "NO".
    OFAchievementService::updateAchievement("a1", 42.5, false);
    OFHighScoreService::setHighScore(12, "12 m", "lb", true, nullptr, nullptr);
    // The launchers are no longer interim: they open the real dashboard
    // (none without a client) and record nothing.
    VuzoVedev::launchDashboardWithHighscorePage("lb");
    // Still two entries after three calls, which shows that the launcher recorded nothing. Where
    // it would have gone is kept apart, in the last launch description.
    ASSERT_EQ(OFClientCallRecord::calls().size(), 2u);
    EXPECT_EQ(OFClientCallRecord::calls()[0].arguments, (std::vector<std::string>{"a1", "42.5", "NO"}));
    EXPECT_EQ(OFClientCallRecord::calls()[1].arguments[2], "lb");
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"GameProfile", "Leaderboard", "lb"}));
    OFClientCallRecord::clear();
}

TEST(ClientLifeCycle, HandlersAndTheDeprecatedClassForms) {
    FreshClientHome home;
    FreshClientHome::start();
    // An interval must be set before the resign notification, since that is the value saved there
    // and brought back when the application becomes active.
    VuzoVedev::setPollingFrequency(30);
    UIApplication* app = UIApplication::sharedApplication();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();

    NSLogCapture log;
    center->postNotificationName(UIApplicationWillResignActiveNotification, app);
    center->postNotificationName(UIApplicationDidBecomeActiveNotification, app);
    EXPECT_TRUE(log.contains("Stopped polling"));
    EXPECT_TRUE(log.contains("Polling every 30.000000 seconds")) << "the interval saved at resign comes back";
    // Nobody is signed in, so the presence service has nothing to disconnect or connect; its log
    // lines are the evidence that the background and foreground handlers were reached.
    center->postNotificationName(UIApplicationDidEnterBackgroundNotification, app);
    EXPECT_TRUE(log.contains("OFPresenceService: not connected"));
    center->postNotificationName(UIApplicationWillEnterForegroundNotification, app);
    EXPECT_TRUE(log.contains("OFPresenceService: no signed-in player to connect"));

    log.clear();
    // Lines that need level 100 stay out at 60 while deprecation notices still appear, so the log
    // can be compared as a whole. It also shows that the old class methods do nothing else that is
    // logged at this level.
    OFLogging::setLoggingLevel(60);
    VuzoVedev::applicationWillEnterForeground();
    VuzoVedev::applicationDidBecomeActive();
    VuzoVedev::applicationWillResignActive();
    VuzoVedev::applicationDidEnterBackground();
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "+[VuzoVedev applicationWillEnterForeground] is deprecated.  It is no longer necessary to call this method.",
                  "+[VuzoVedev applicationDidBecomeActive] is deprecated.  It is no longer necessary to call this method.",
                  "+[VuzoVedev applicationWillResignActive] is deprecated.  It is no longer necessary to call this method.",
                  "+[VuzoVedev applicationDidEnterBackground] is deprecated.  It is no longer necessary to call this method."}));
    log.clear();
    VuzoVedev::applicationDidFailToRegisterForRemoteNotifications();
    EXPECT_TRUE(log.lines().empty()) << "needs level 100";
    OFLogging::setLoggingLevel(100);
    VuzoVedev::applicationDidFailToRegisterForRemoteNotifications();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Application failed to register for remote notifications."}));

    VuzoVedev::shutdown();
    log.clear();
    // The level is still 100 at this point, so polling lines would be written if a handler were
    // still registered.
    center->postNotificationName(UIApplicationDidBecomeActiveNotification, app);
    EXPECT_FALSE(log.contains("Polling")) << "no observer left after shutdown";
}

namespace {
// An add-on that writes each hook call into a list shared with others, as in "a init", so the
// order across add-ons can be compared. push is its answer to a push notification; responds says
// whether it takes the pre-initialize and logged-in hooks. The list is not owned and must outlive
// the add-on.
struct RecordingAddOn : OFAddOn {
    explicit RecordingAddOn(std::vector<std::string>* calls, std::string name, bool push, bool responds)
        : calls_(calls), name_(std::move(name)), push_(push), responds_(responds) {}
    void defaultSettings(OFSettings*) override { calls_->push_back(name_ + " defaults"); }
    bool respondsToPreInitialize() const override { return responds_; }
    void preInitializeAddOn(NSDictionary*) override { calls_->push_back(name_ + " pre"); }
    void initializeAddOn(NSDictionary*) override { calls_->push_back(name_ + " init"); }
    void shutdownAddOn() override { calls_->push_back(name_ + " shutdown"); }
    bool respondToPushNotification(NSDictionary*, bool) override {
        calls_->push_back(name_ + " push");
        return push_;
    }
    bool respondsToUserLoggedIn() const override { return responds_; }
    void userLoggedIn() override { calls_->push_back(name_ + " loggedIn"); }
    // The logged-out hook has no matching "responds" question in this class, so it is recorded
    // even by an add-on that declines the logged-in hook.
    void userLoggedOut() override { calls_->push_back(name_ + " loggedOut"); }
    std::vector<std::string>* calls_;
    std::string name_;
    bool push_, responds_;
};
}  // namespace

TEST(ClientAddOns, HooksWalkTheRegistryInOrder) {
    FreshClientHome home;
    // None registered: every hook returns at once, the push hook answers NO.
    EXPECT_FALSE(VuzoVedev::allowAddOnsToRespondToPushNotification(nullptr, true));
    VuzoVedev::notifyAddOnsUserLoggedIn();
    VuzoVedev::shutdownAddOns();

    std::vector<std::string> calls;
    // The two differ on purpose: a answers NO to a push and declines the optional hooks, b answers
    // YES and takes them. Each expected list below follows from that difference.
    RecordingAddOn a(&calls, "a", false, false), b(&calls, "b", true, true);
    VuzoVedev::registerAddOn(&a);
    VuzoVedev::registerAddOn(&b);
    FreshClientHome::start();
    VuzoVedev::shutdown();
    // Pre-initialization comes before the defaults, and the defaults of both add-ons before either
    // is initialized. "a pre" is missing because a declines that hook. Shutdown follows the
    // registration order, not its reverse.
    EXPECT_EQ(calls, (std::vector<std::string>{"b pre", "a defaults", "b defaults", "a init", "b init", "a shutdown",
                                               "b shutdown"}));
    calls.clear();
    EXPECT_TRUE(VuzoVedev::allowAddOnsToRespondToPushNotification(nullptr, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"a push", "b push"}));
    // Removing and adding a again moves it behind b. The push then reaches b first, and its YES
    // ends the walk; before the swap, a's NO had let it continue to b.
    VuzoVedev::unregisterAddOn(&a);
    VuzoVedev::registerAddOn(&a);
    calls.clear();
    EXPECT_TRUE(VuzoVedev::allowAddOnsToRespondToPushNotification(nullptr, false));
    EXPECT_EQ(calls, (std::vector<std::string>{"b push"})) << "after a YES nobody else is asked";
    calls.clear();
    VuzoVedev::notifyAddOnsUserLoggedIn();
    VuzoVedev::notifyAddOnsUserLoggedOut();
    // The new order b, a shows here too: b hears both events and a hears the logout only.
    EXPECT_EQ(calls, (std::vector<std::string>{"b loggedIn", "b loggedOut", "a loggedOut"}));
    // Both add-ons live on this stack and are registered by address. home was declared first and
    // is destroyed last, so the shutdown in its destructor would otherwise walk a registry
    // pointing at objects already gone.
    VuzoVedev::unregisterAddOn(&a);
    VuzoVedev::unregisterAddOn(&b);
}
