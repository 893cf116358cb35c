// Approval, login and the bootstrap against the loopback server: the first
// launch, a declined network, the tokens in the keychain, the stored reply,
// new accounts, refused replies, logout and the re-bootstraps.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSHTTPCookieStorage.h"
#include "OFBootstrapService.h"
#include "OFClientCallRecord.h"
#include "OFFBSession.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFOfflineService.h"
#include "OFProvider.h"
#include "SecKeychain.h"
#include "SessionTestSupport.h"
#include "VuzoVedev+NSNotification.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace login_test {

using namespace sessiontest;

namespace {
class LoginProbe : public NSObject {
    NS_CLASS(LoginProbe, NSObject)
public:
    void succeeded(NSObject*) { ++successes; }
    void failed(NSObject*) { ++failures; }
    void note(NSNotification* n) { notes.push_back(n->name()); }
    int successes = 0, failures = 0;
    std::vector<std::string> notes;
    bool heard(const std::string& name) const { return std::find(notes.begin(), notes.end(), name) != notes.end(); }
    long count(const std::string& name) const { return std::count(notes.begin(), notes.end(), name); }
};

std::string approval() { return NSUserDefaults::standardUserDefaults()->stringForKey("VuzoVedevUserOptionUserRivorApproval"); }

bool approvalWasShown() {
    for (const auto& c : OFClientCallRecord::calls())
        if (c.selector == "presentUserRivorApprovalModalInvocation:deniedInvocation:") return true;
    return false;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records what the bootstrap hands to presence and the offline store.
struct HookRecord {
    HookRecord() {
        OFBootstrapService::Hooks hooks;
        hooks.presence = [this](const std::string& queue, bool pipe, bool connect) {
            presence.push_back(queue + (pipe ? " pipe" : " nopipe") + (connect ? " connect" : " stay"));
        };
        hooks.syncOffline = [this](OFResource* offline, OFBootstrap*) { offlineSyncs.push_back(offline != nullptr); };
        OFBootstrapService::setHooks(hooks);
        VuzoVedev::setPendingDataSender([this](const std::string& user) { pendingSent.push_back(user); });
    }
    ~HookRecord() {
        OFBootstrapService::setHooks({});
        VuzoVedev::setPendingDataSender(nullptr);
    }
    std::vector<std::string> presence;
    std::vector<bool> offlineSyncs;
    std::vector<std::string> pendingSent;
};
}  // namespace

NS_IMPLEMENT_CLASS(LoginProbe, NSObject,
    cls.method("succeeded:", &LoginProbe::succeeded);
    cls.method("failed:", &LoginProbe::failed);
    cls.method("note:", &LoginProbe::note);
)

TEST(Login, FirstLaunchApprovesLogsInStoresTheReplyAndLogsOut) {
    ClientAndServer c;
    HookRecord hooks;
    SocialTestServer::BootstrapPlan plan;
    plan.accessToken = "tok-chosen-by-test";
    plan.accessTokenSecret = "sec-chosen-by-test";
    plan.fields = {{"client_application_id", "777"},     {"pending_friends_count", "3"},
                   {"unviewed_challenges_count", "2"},   {"initialize_presence_service", "false"},
                   {"presence_queue", "q-1"},            {"polling_frequency_default", "45"},
                   {"logged_in_user_has_fbconnect_credential", "true"}};
    c.server.setBootstrapPlan(plan);
    auto* probe = NSCreate<LoginProbe>();
    struct Unobserve {
        NSObject* o;
        ~Unobserve() { NSNotificationCenter::defaultCenter()->removeObserver(o); }
    } unobserve{probe};
    for (const char* n : {OFNSNotificationExistingUserLoggedIn, OFNSNotificationUserCreated, OFNSNotificationUserOnline,
                          OFNSNotificationUserOffline})
        NSNotificationCenter::defaultCenter()->addObserver(probe, sel("note:"), n, nullptr);
    OFClientCallRecord::clear();

    c.start();
    EXPECT_TRUE(approvalWasShown());
    EXPECT_EQ(approval(), "");
    VuzoVedev::userDidApproveRivor(true);
    EXPECT_EQ(approval(), "YES");
    EXPECT_TRUE(VuzoVedev::isConfirmAccountFlowActive());  // "DoBootstrap" is up while it logs in
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped(); }));
    EXPECT_FALSE(VuzoVedev::isConfirmAccountFlowActive());
    EXPECT_FALSE(VuzoVedev::isBootstrapInProgress());

    // The road: the device session, the bootstrap with its parameters in
    // order, the user session of the player it made.
    auto log = c.server.requestLog();
    std::vector<std::string> road;
    for (auto& r : log)
        if (r.path != "/xp/events") road.push_back(r.method + " " + r.path);
    ASSERT_GE(road.size(), 3u);
    EXPECT_EQ(road[0], "POST /xp/devices");
    EXPECT_EQ(road[1], "POST /bootstrap.xml");
    EXPECT_EQ(road[2], "POST /xp/sessions");
    auto boot = c.server.requestsTo("/bootstrap.xml")[0];
    EXPECT_TRUE(boot.verified) << boot.refusal;
    std::vector<std::string> names;
    for (auto& [n, v] : boot.parameters)
        if (n.rfind("oauth_", 0) != 0) names.push_back(n);
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(names[0], "udid");
    EXPECT_EQ(names[1], "device_hardware_version");
    EXPECT_EQ(names[2], "device_os_version");
    EXPECT_EQ(names[3], "achievements_sync_date");
    EXPECT_EQ(names[4], "leaderboards_sync_date");
    EXPECT_EQ(names[5].rfind("[user_stats]", 0), 0u) << names[5];
    EXPECT_FALSE(boot.hasParam("user_id"));
    EXPECT_FALSE(boot.hasParam("create_new_account"));
    const std::string player = c.server.userForUdid(boot.param("udid"));
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(c.server.requestsTo("/xp/sessions")[0].param("user_id"), player);
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), player);

    // The reply's values are where they belong.
    EXPECT_EQ(VuzoVedev::clientApplicationId(), "777");
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 3);
    EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 2);
    EXPECT_EQ(VuzoVedev::getPollingFrequencyDefault(), 45);
    EXPECT_TRUE(VuzoVedev::loggedInUserHasNonDeviceCredential());
    EXPECT_EQ(hooks.presence, (std::vector<std::string>{"q-1 nopipe stay"}));
    EXPECT_TRUE(hooks.offlineSyncs.empty()) << "a reply with only the bootstrap element syncs nothing";
    EXPECT_EQ(hooks.pendingSent, (std::vector<std::string>{player}));
    EXPECT_TRUE(probe->heard(OFNSNotificationExistingUserLoggedIn));

    // The tokens: in the keychain, never in its bytes, and good for the next request.
    EXPECT_EQ(OFProvider::sharedProvider()->getAccessToken(), "tok-chosen-by-test");
    std::string file = readAll(SecKeychain::path());
    EXPECT_FALSE(file.empty());
    EXPECT_EQ(file.find("tok-chosen-by-test"), std::string::npos);
    EXPECT_EQ(file.find("sec-chosen-by-test"), std::string::npos);
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::forceImmediatePoll();
    ASSERT_TRUE(spinUntil([&] { return c.server.requestsTo("/users/@me/activities.xml").size() == 1; }));
    auto poll = c.server.requestsTo("/users/@me/activities.xml")[0];
    EXPECT_TRUE(poll.verified) << poll.refusal;
    EXPECT_EQ(poll.param("oauth_token"), "tok-chosen-by-test");

    // Regaining the network logs the same player in again.
    ASSERT_TRUE(c.session()->sessionChangeAllowed());
    ASSERT_FALSE(VuzoVedev::isBootstrapInProgress());
    ASSERT_TRUE(c.session()->isDeviceSessionEstablished());
    VuzoVedev::sharedInstance()->reachabilityChangedFrom(OFReachabilityNotReachable, OFReachabilityReachable);
    ASSERT_TRUE(spinUntil([&] { return c.server.requestsTo("/bootstrap.xml").size() == 2; }));
    EXPECT_EQ(c.server.requestsTo("/bootstrap.xml")[1].param("user_id"), player);
    ASSERT_TRUE(spinUntil([] { return !VuzoVedev::isBootstrapInProgress(); }));
    // The dashboard went online with the first login; the second finds it so.
    EXPECT_EQ(probe->count(OFNSNotificationUserOnline), 1);
    EXPECT_TRUE(VuzoVedev::isDashboardInOnlineMode());

    // A logout leaves "NO", and the next start asks nothing and logs no one in.
    ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed(); }));
    c.session()->logoutUser();
    ASSERT_TRUE(spinUntil([] { return approval() == "NO"; }));
    EXPECT_FALSE(VuzoVedev::isSuccessfullyBootstrapped());
    // Offline, the counts the server gave are gone.
    EXPECT_EQ(probe->count(OFNSNotificationUserOffline), 1);
    EXPECT_FALSE(VuzoVedev::isDashboardInOnlineMode());
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 0);
    EXPECT_EQ(VuzoVedev::unviewedChallengesCount(), 0);
    VuzoVedev::shutdown();
    OFClientCallRecord::clear();
    const std::size_t boots = c.server.requestsTo("/bootstrap.xml").size();
    c.start();
    spinUntil([] { return false; }, 0.3);
    EXPECT_FALSE(approvalWasShown());
    EXPECT_EQ(c.server.requestsTo("/bootstrap.xml").size(), boots);
}

TEST(Login, DecliningStoresNoTakesTheGameCenterRoadAndIsNotAskedAgain) {
    ClientAndServer c;
    HookRecord hooks;
    OFClientCallRecord::clear();
    c.start();
    ASSERT_TRUE(approvalWasShown());
    VuzoVedev::userDidApproveRivor(false);
    EXPECT_EQ(approval(), "NO");
    EXPECT_EQ(hooks.pendingSent.size(), 1u) << "Game Center being absent, its check runs at once";
    EXPECT_FALSE(VuzoVedev::isApprovalScreenOpen());
    VuzoVedev::shutdown();
    OFClientCallRecord::clear();
    c.start();
    EXPECT_FALSE(approvalWasShown());
    spinUntil([] { return false; }, 0.2);
    EXPECT_TRUE(c.server.requestsTo("/bootstrap.xml").empty());
}

// No hook in the way: a score made before the first login waits in the offline
// store, and the login (Game Center being absent) sends it as the new player's.
TEST(Login, AScoreMadeBeforeTheFirstLoginReachesTheServerAfterIt) {
    ClientAndServer c;
    OFClientCallRecord::clear();
    c.start();
    ASSERT_TRUE(approvalWasShown());
    OFHighScoreService::setHighScore(42, {}, "834956", true, nullptr, nullptr);
    spinUntil([] { return false; }, 0.2);
    EXPECT_TRUE(c.server.scores().empty()) << "nobody is logged in yet";

    VuzoVedev::userDidApproveRivor(true);
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped(); }));
    const std::string player = VuzoVedev::lastLoggedInUserId();
    ASSERT_NE(player, "0");
    ASSERT_TRUE(spinUntil([&] { return c.server.scores().size() == 1; }));
    EXPECT_EQ(c.server.scores()[0].userId, player);
    EXPECT_EQ(c.server.scores()[0].leaderboardId, "834956");
    EXPECT_EQ(c.server.scores()[0].score, 42);
}

namespace {
struct StoredScoreRow {
    std::string userId, leaderboardId;
    int64_t score = 0;
    bool settled = false;
    bool operator==(const StoredScoreRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const StoredScoreRow& r) {
    return os << r.userId << "/" << r.leaderboardId << "/" << r.score << (r.settled ? " settled" : " pending");
}

// The scores of an offline store file, read as any SQLite reader would.
std::vector<StoredScoreRow> storedScores(const std::string& path) {
    std::vector<StoredScoreRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT user_id, leaderboard_id, score, server_sync_at IS NOT NULL FROM high_scores", -1,
                           &q, nullptr);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(q, 1)), sqlite3_column_int64(q, 2),
                            sqlite3_column_int(q, 3) != 0});
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return rows;
}

std::size_t scorePostCount(const SocialTestServer& server) {
    std::size_t n = 0;
    for (const auto& r : server.requestLog())
        n += r.method == "POST" && r.path.size() >= 15 && r.path.compare(r.path.size() - 15, 15, "high_scores.xml") == 0;
    return n;
}
}  // namespace

// A score whose answer was lost is held by the server once, and posted once.
// The first session (approved; its bootstrap names the game while the older
// file "rivor_offline" stays open) sends a score: the server stores it and
// its answer breaks off, and the game ends. The next start opens the game's
// own file and moves the still pending score into it; its bootstrap reports
// the score held on the server, so the login that follows sends nothing.
TEST(Login, AScoreTheBootstrapReportsHeldIsNotSentAgainAfterALostAnswer) {
    ClientAndServer c;
    // The game's bundle carries its offline configuration, as the game's does:
    // the start's move finds the leaderboard in it.
    std::filesystem::copy_file(std::string(BIRD_SOURCE_DIR) + "/resources/vuzovedev_offline_config.xml",
                               NSBundle::mainBundle()->resourcePath() + "/vuzovedev_offline_config.xml");
    SocialTestServer::BootstrapPlan plan;
    plan.fields = {{"client_application_id", "4242"}};
    c.server.setBootstrapPlan(plan);
    // The server stores the score, but its answer is lost after a status
    // that does not say so (a 2xx one would settle the score at once).
    SocialTestServer::Fault lost;
    lost.status = 500;
    lost.dropAfterHeaders = true;
    lost.times = 1;
    for (const char* path : {"/client_applications/@me/high_scores.xml", "/client_applications/%40me/high_scores.xml"})
        c.server.setFault(path, lost);
    VuzoVedev::setUserApprovedRivor();
    c.start();
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped() && !VuzoVedev::isBootstrapInProgress(); }));
    const std::string player = VuzoVedev::lastLoggedInUserId();
    ASSERT_NE(player, "0");
    OFHighScoreService::setHighScore(42, {}, "834956", true, nullptr, nullptr);
    ASSERT_TRUE(spinUntil([&] { return scorePostCount(c.server) == 1 && VuzoVedev::provider()->activeLoaderCount() == 0; }))
        << scorePostCount(c.server) << " score posts, " << VuzoVedev::provider()->activeLoaderCount()
        << " loaders in flight, " << c.server.requestLog().size() << " requests; approved "
        << VuzoVedev::hasUserApprovedRivor() << ", online " << VuzoVedev::isOnline() << ", stored "
        << ::testing::PrintToString(storedScores(OFSettings::instance()->savePathForFile("rivor_offline")));
    ASSERT_EQ(c.server.scores().size(), 1u) << "the server holds the score";
    VuzoVedev::shutdown();
    const std::string older = OFSettings::instance()->savePathForFile("rivor_offline");
    const std::string own = OFSettings::instance()->savePathForFile("rivor_offline_4242");
    ASSERT_EQ(storedScores(older), (std::vector<StoredScoreRow>{{player, "834956", 42, false}}))
        << "no answer was read: still to be sent";

    // The next start: the bootstrap's offline data holds the player's score.
    plan.offlineXml =
        "<leaderboards><leaderboard><id>834956</id><name>Distance</name><active>true</active><visible>true</visible>"
        "<descending_sort_order>true</descending_sort_order><is_aggregate>false</is_aggregate>"
        "<allow_posting_lower_scores>false</allow_posting_lower_scores><start_version>0000.00.00</start_version>"
        "<end_version>9999.99.99</end_version><score>42</score><reached_at>2026-01-02 03:04:05</reached_at>"
        "</leaderboard></leaderboards>";
    c.server.setBootstrapPlan(plan);
    int pendingSends = 0;
    VuzoVedev::setPendingDataSender([&](const std::string& user) {
        ++pendingSends;
        OFOfflineService::sharedInstance()->sendPendingData(user);
    });
    struct ForgetSender {
        ~ForgetSender() { VuzoVedev::setPendingDataSender(nullptr); }
    } forgetSender;
    c.start();
    ASSERT_TRUE(spinUntil([&] { return pendingSends == 1; }));
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), player);
    EXPECT_EQ(storedScores(own), (std::vector<StoredScoreRow>{{player, "834956", 42, true}}))
        << "moved, and settled by what the bootstrap reported";
    ASSERT_TRUE(spinUntil([&] { return VuzoVedev::provider()->activeLoaderCount() == 0; }));
    EXPECT_EQ(scorePostCount(c.server), 1u) << "the score was posted once";
    EXPECT_EQ(c.server.scores().size(), 1u);
}

TEST(Login, NewAccountsRefusedRepliesAndBootstrapsThatShareAnOutcome) {
    ClientAndServer c;
    HookRecord hooks;
    VuzoVedev::setUserApprovedRivor();
    auto* probe = NSCreate<LoginProbe>();
    struct Unobserve {
        NSObject* o;
        ~Unobserve() { NSNotificationCenter::defaultCenter()->removeObserver(o); }
    } unobserve{probe};
    NSNotificationCenter::defaultCenter()->addObserver(probe, sel("note:"), OFNSNotificationUserCreated, nullptr);
    c.start();  // approved: logs the stored player ("0") in
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped() && !VuzoVedev::isBootstrapInProgress(); }));
    ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed(); }));
    const std::string firstPlayer = VuzoVedev::lastLoggedInUserId();
    ASSERT_NE(firstPlayer, "0");

    // A new account: create_new_account=1, and the created notification.
    VuzoVedev::doBootstrapAsNewUser(OFInvocation::invocationForTarget(probe, sel("succeeded:")),
                                    OFInvocation::invocationForTarget(probe, sel("failed:")));
    // Asked again while it runs: told the same outcome, once.
    VuzoVedev::doBootstrapAsUserId("", OFInvocation::invocationForTarget(probe, sel("succeeded:")),
                                   OFInvocation::invocationForTarget(probe, sel("failed:")));
    ASSERT_TRUE(spinUntil([&] { return probe->successes + probe->failures == 2; }));
    spinUntil([] { return false; }, 0.2);
    EXPECT_EQ(probe->successes, 2);
    EXPECT_EQ(probe->failures, 0);
    auto boots = c.server.requestsTo("/bootstrap.xml");
    ASSERT_EQ(boots.size(), 2u);
    EXPECT_EQ(boots[1].param("create_new_account"), "1");
    EXPECT_TRUE(probe->heard(OFNSNotificationUserCreated));
    EXPECT_NE(VuzoVedev::lastLoggedInUserId(), firstPlayer);
    EXPECT_EQ(c.server.users().size(), 2u);

    // A reply without tokens logs no one in and stores nothing.
    ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed(); }));
    const std::string before = VuzoVedev::lastLoggedInUserId();
    SocialTestServer::BootstrapPlan empty;
    empty.omitTokens = true;
    empty.fields = {{"client_application_id", "999"}};
    c.server.setBootstrapPlan(empty);
    VuzoVedev::doBootstrapAsNewUser(OFInvocation::invocationForTarget(probe, sel("succeeded:")),
                                    OFInvocation::invocationForTarget(probe, sel("failed:")));
    ASSERT_TRUE(spinUntil([&] { return probe->failures == 1; }));
    EXPECT_FALSE(VuzoVedev::isBootstrapInProgress());
    EXPECT_NE(VuzoVedev::clientApplicationId(), "999");
    EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), before);
}

// The settings' Logout ends the Facebook session with the player's: its keys
// and the login host's cookies are gone, whether a session was made in this
// run or only saved by an earlier one, and the next player inherits nothing.
TEST(Login, ALogoutLogsTheFacebookSessionOut) {
    for (bool madeInThisRun : {true, false}) {
        SCOPED_TRACE(madeInThisRun ? "connected in this run" : "saved by an earlier run");
        ClientAndServer c;
        VuzoVedev::setUserApprovedRivor();
        c.start();
        ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped() && !VuzoVedev::isBootstrapInProgress(); }));

        NSHTTPCookieStorage* jar = NSHTTPCookieStorage::sharedHTTPCookieStorage();
        jar->deleteAllCookies();
        for (const char* cookie : {"c_user=9; Path=/", "datr=9; Path=/login.php"})
            jar->setCookie(NSHTTPCookie::cookieFromSetCookieValue(cookie, "www.facebook.com", "/"));
        jar->setCookie(NSHTTPCookie::cookieFromSetCookieValue("kept=1; Path=/", "example.org", "/"));
        Ref<OFFBSession> facebook;
        if (madeInThisRun) {
            facebook = OFFBSession::sessionForApplication("fb-key", "fb-secret", nullptr);
            facebook->begin(9, "fb-session-key", "fb-session-secret", nullptr);
        } else {
            NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
            d->setObject(NSNumber::numberWithUnsignedLongLong(9), "OFFBUserId");
            d->setObject(NSString::stringWithString("fb-session-key"), "OFFBSessionKey");
            d->setObject(NSString::stringWithString("fb-session-secret"), "OFFBSessionSecret");
        }
        ASSERT_EQ(OFFBSession::session() != nullptr, madeInThisRun);

        ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed(); }));
        c.session()->logoutUser();
        ASSERT_TRUE(spinUntil([] { return approval() == "NO"; }));
        if (facebook) {
            EXPECT_FALSE(facebook->isConnected());
        }
        NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
        for (const char* key : {"OFFBUserId", "OFFBSessionKey", "OFFBSessionSecret", "OFFBSessionExpires"})
            EXPECT_EQ(d->objectForKey(key), nullptr) << key;
        std::vector<std::string> left;
        for (NSObject* o : *jar->cookies()) left.push_back(NSCast<NSHTTPCookie>(o)->name());
        EXPECT_EQ(left, std::vector<std::string>{"kept"});
        // A session the next player's screens make resumes nothing.
        Ref<OFFBSession> next = OFFBSession::sessionForApplication("fb-key", "fb-secret", nullptr);
        EXPECT_FALSE(next->resume());
        jar->deleteAllCookies();
    }
}

// A client shut down while its bootstrap's answer was on its way: a client
// started again in the same process still bootstraps, and is not left waiting
// for the answer the first one never got.
TEST(Login, AClientStartedAgainBootstrapsThoughTheLastStoppedWithOneOnItsWay) {
    {
        ClientAndServer c;
        // The answer is held for good: the server's end gives it up unanswered.
        SocialTestServer::Fault held;
        held.hold = true;
        c.server.setFault("/bootstrap.xml", held);
        VuzoVedev::setUserApprovedRivor();
        c.start();  // approved: the start-up bootstrap goes out
        ASSERT_TRUE(spinUntil([&] { return c.server.heldCount("/bootstrap.xml") == 1; }));
        EXPECT_TRUE(OFBootstrapService::bootstrapInProgress());
    }
    EXPECT_FALSE(OFBootstrapService::bootstrapInProgress());
    ClientAndServer c;
    VuzoVedev::setUserApprovedRivor();
    c.start();
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped() && !VuzoVedev::isBootstrapInProgress(); }));
    EXPECT_EQ(c.server.requestsTo("/bootstrap.xml").size(), 1u);
}

}  // namespace login_test
