// The Game Center bridge with GameKit's stand-in made available and the
// player signed in there: sign-in, friends, score queries, the score
// screen's sections, and scores and achievements reported beside the
// server, each submission completing once both sides have answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameKit/GKGameCenterStandIn.h"
#include "GameKit/GKScore.h"
#include "OFAchievementService.h"
#include "OFHighScore.h"
#include "OFHighScoreBatchEntry.h"
#include "OFHighScoreService.h"
#include "OFOfflineService.h"
#include "Foundation/NSDate.h"
#include "OFPaginatedSeries.h"
#include "OFSubmitAchievementToGameCenterOnly.h"
#include "OFTableSectionDescription.h"
#include "ScoreServerFixture.h"
#include "VuzoVedevGameCenter.h"

namespace {
// Request path under which the test server records score submissions. The tests count the entries
// there, so a score kept off the network shows up as an unchanged count.
constexpr const char* kRoadsScores = "/client_applications/@me/high_scores.xml";

// Maps the server's ids to Game Center identifiers, in one dictionary for leaderboards and one for
// achievements. Leaderboard "741557" and achievement "1" are left out on purpose: the tests use
// them as the unmapped cases, so adding them here would break those checks.
NSDictionary* roadsMapping() {
    NSMutableDictionary* boards = NSMutableDictionary::dictionary();
    boards->setObject(NSString::stringWithString("cat.cave"), "834956");
    NSMutableDictionary* achievements = NSMutableDictionary::dictionary();
    achievements->setObject(NSString::stringWithString("gc.first"), "974032");
    achievements->setObject(NSString::stringWithString("gc.deep"), "974052");
    NSMutableDictionary* root = NSMutableDictionary::dictionary();
    root->setObject(boards, "Leaderboards");
    root->setObject(achievements, "Achievements");
    return root;
}

// Builds a score that looks as if the server had sent it, with a value and a resource id. The
// object is autoreleased, so the caller doesn't own it.
OFHighScore* roadsNetwork(int64_t value, const std::string& id, unsigned seconds = 0) {
    OFHighScore* s = NSMakeAutoreleased<OFHighScore>([&](OFHighScore* o) { return o->initForSubmissionWithScore(value); });
    s->setResourceId(id);
    s->gameCenterSeconds = seconds;
    return s;
}
// Keeps the order it is given. The merge test passes its scores from best to worst.
OFPaginatedSeries* page(const std::vector<OFHighScore*>& scores) {
    NSMutableArray* a = NSMutableArray::array();
    for (OFHighScore* s : scores) a->addObject(s);
    return OFPaginatedSeries::paginatedSeriesFromArray(a);
}
// "Title:count" of each section.
std::string sections(OFPaginatedSeries* result) {
    std::string out;
    for (unsigned i = 0; i < result->count(); ++i) {
        // An element that is not a section prints as "?", and a section without a page counts as
        // 0. "Friends:0" therefore doesn't tell a missing page from an empty one.
        auto* s = dynamic_cast<OFTableSectionDescription*>(result->objectAtIndex(i));
        out += (out.empty() ? "" : " ") + (s ? s->title() + ":" + std::to_string(s->page() ? s->page()->count() : 0)
                                             : std::string("?"));
    }
    return out;
}

// Receives the bridge's notifications by selector. It counts the friend lists and records the
// scope of each score load in order of arrival, so a test can check both how often and in what
// order they came.
class RoadsObserver : public NSObject {
    NS_CLASS(RoadsObserver, NSObject)
public:
    void friendsLoaded(NSObject*) { ++friends; }
    // The scope is dug out of the notification's dictionary through checked casts. If a part is
    // absent or has another type, nothing is recorded and the test sees a shorter list rather than
    // a crash.
    void scoresLoaded(NSObject* o) {
        auto* note = dynamic_cast<NSNotification*>(o);
        if (auto* d = dynamic_cast<NSDictionary*>(note ? note->object() : nullptr))
            if (auto* n = dynamic_cast<NSNumber*>(d->objectForKey("scope"))) scopes.push_back(n->intValue());
    }
    int friends = 0;
    std::vector<int> scopes;
};
}  // namespace
// These selector strings must match the ones the tests pass to sel() when they register the
// observer.
NS_IMPLEMENT_CLASS(RoadsObserver, NSObject, cls.method("friendsLoaded:", &RoadsObserver::friendsLoaded);
                   cls.method("scoresLoaded:", &RoadsObserver::scoresLoaded);)

class GameCenterRoads : public ScoreServerFixture {
protected:
    void SetUp() override {
        GKGameCenterStandIn::reset();
        GKGameCenterStandIn::setAvailable(true);
        GKGameCenterStandIn::setAuthenticated(true);
        GKGameCenterStandIn::setFriends({"G:1", "G:2"});
        VuzoVedevGameCenter::setMappings(roadsMapping());
        ScoreServerFixture::SetUp();
        ASSERT_TRUE(VuzoVedevGameCenter::isUsingGameCenter());
        // Game Center's one-time catch-up with every local achievement is tested beside the deferred ones.
        VuzoVedev::setSynchWithGameCenterAchievements(true);
        // Completions are not held at this point, so the sign-in has been answered by the time
        // this returns. That is why the asserts below check at once instead of waiting.
        VuzoVedev::initializeGameCenter();
        ASSERT_TRUE(VuzoVedevGameCenter::shared());
        ASSERT_TRUE(VuzoVedevGameCenter::isLoggedIntoGameCenter());
        catcher_ = NSCreate<OutcomeCatcher>();
    }
    void TearDown() override {
        GKGameCenterStandIn::setHoldCompletions(false);
        GKGameCenterStandIn::releaseHeld();
        ScoreServerFixture::TearDown();
        VuzoVedev::releaseGameCenter();
        VuzoVedevGameCenter::setMappings(nullptr);
        GKGameCenterStandIn::reset();
    }
    // Unlocks "974032" while the client is offline and waits for its end.
    void unlockWhileOffline() {
        VuzoVedev::setSuccessfullyBootstrapped(false);
        // A failing ASSERT in a helper returns from the helper alone, not from the test. Callers
        // wrap this method in ASSERT_NO_FATAL_FAILURE so that they stop as well.
        ASSERT_FALSE(VuzoVedev::isOnline());
        // The null result means that no server request was started. The outcome still arrives
        // through the callbacks, which the wait below relies on; it accepts success or failure and
        // leaves the verdict to the caller.
        EXPECT_EQ(OFAchievementService::updateAchievement("974032", 100, false, catcher_->onSuccess(),
                                                          catcher_->onFailure()),
                  nullptr);
        ASSERT_TRUE(waitFor([&] { return catcher_->ended() > 0; }));
    }
    // Made anew for each test by SetUp. A test with several submissions creates further catchers,
    // so that the counts of one don't mix with those of another.
    Ref<OutcomeCatcher> catcher_;
};

TEST_F(GameCenterRoads, SignInLoadsFriendsAndAFriendListAskedForEarlyIsLogged) {
    EXPECT_TRUE(VuzoVedevGameCenter::shared()->friendsValid());
    NSArray* friends = VuzoVedevGameCenter::getGameCenterFriends();
    ASSERT_TRUE(friends);
    EXPECT_EQ(friends->count(), 2u);

    // A second sign-in answer clears the list until it arrives again.
    Ref<RoadsObserver> observer = NSCreate<RoadsObserver>();
    // Registered after SetUp's sign-in, so the count starts at 0 and covers just the two logins
    // made in this test.
    NSNotificationCenter::defaultCenter()->addObserver(observer.get(), sel("friendsLoaded:"),
                                                       OFNSNotificationGameCenterFriendsLoaded, nullptr);
    // Holding completions opens a gap between the sign-in and the arrival of the list. Otherwise
    // the answer would be there before the early request below could be made.
    GKGameCenterStandIn::setHoldCompletions(true);
    VuzoVedevGameCenter::shared()->gameCenterLogin();
    NSLogCapture log;
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterFriends(), nullptr);
    EXPECT_TRUE(log.contains("Error: GameCenter Friends not yet valid!"));
    EXPECT_EQ(GKGameCenterStandIn::releaseHeld(), 1u);
    EXPECT_EQ(observer->friends, 1);
    EXPECT_TRUE(VuzoVedevGameCenter::getGameCenterFriends());

    // An error leaves no list, but the list is valid (answered).
    GKGameCenterStandIn::setFriendsError("friends are private");
    // Completions are still held from above, so the error reaches the bridge with the release on
    // the next line. The observer is notified for the failed answer too, which brings its count to
    // 2.
    VuzoVedevGameCenter::shared()->gameCenterLogin();
    GKGameCenterStandIn::releaseHeld();
    EXPECT_TRUE(VuzoVedevGameCenter::shared()->friendsValid());
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterFriends(), nullptr);
    EXPECT_EQ(observer->friends, 2);
    // Removed before the Ref goes out of scope, so that no later notification is delivered to an
    // observer this test has finished with.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(GameCenterRoads, ScoresLoadForThreeTimeScopesAndMergeIntoTheScoreScreensSections) {
    std::vector<GKGameCenterStandIn::StoredScore> allTime;
    // Thirty scores falling in steps of 30, from 950 down to 80: five more than one query returns,
    // so the cut to 25 can be seen.
    for (int i = 0; i < 30; ++i) allTime.push_back({"G:" + std::to_string(i), "", 950 - 30 * i, 1000.0 + i});
    GKGameCenterStandIn::setScores("cat.cave", 2, allTime);
    // Scope 1 is given no scores at all. It still sends its notification, as the recorded order 2,
    // 1, 0 shows.
    GKGameCenterStandIn::setScores("cat.cave", 0, {{"G:x", "", 5, 1}});
    Ref<RoadsObserver> observer = NSCreate<RoadsObserver>();
    NSNotificationCenter::defaultCenter()->addObserver(observer.get(), sel("scoresLoaded:"),
                                                       OFNSNotificationGameCenterScoresLoaded, nullptr);
    GKGameCenterStandIn::setHoldCompletions(true);
    VuzoVedevGameCenter::loadGameCenterScores("741557");
    EXPECT_EQ(GKGameCenterStandIn::heldCount(), 0u) << "an unmapped leaderboard loads nothing";
    VuzoVedevGameCenter::loadGameCenterScores("834956");
    EXPECT_FALSE(VuzoVedevGameCenter::isGameCenterScoreLoadedForLeaderboardId("834956", 2));
    // A leaderboard without a mapping counts as loaded, since no answer from Game Center will ever
    // come for it. The mapped one counts as loaded after its answer has arrived.
    EXPECT_TRUE(VuzoVedevGameCenter::isGameCenterScoreLoadedForLeaderboardId("741557", 2));
    EXPECT_EQ(GKGameCenterStandIn::releaseHeld(), 3u);
    EXPECT_EQ(observer->scopes, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(VuzoVedevGameCenter::isGameCenterScoreLoadedForLeaderboardId("834956", 2));
    ASSERT_TRUE(VuzoVedevGameCenter::getGameCenterScores(2));
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterScores(2)->count(), 25u) << "the query's range is 25";
    EXPECT_EQ(VuzoVedevGameCenter::getGameCenterScores(0)->count(), 1u);
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());

    // One server section: "Friends" and "Everyone" join it.
    OFPaginatedSeries* mine = page({roadsNetwork(960, "31")});
    // This array is used again for the last case of the test. That works because combining builds
    // its result without adding sections to the array; otherwise "Friends" and "Everyone" would
    // turn up there again.
    NSMutableArray* one = NSMutableArray::array();
    one->addObject(OFTableSectionDescription::sectionWithTitle("My Score", mine));
    OFPaginatedSeries* friendsPage = page({roadsNetwork(700, "40")});
    OFPaginatedSeries* screen = VuzoVedevGameCenter::combinedGameCenterForLeaderboardId(
        "834956", 2, OFPaginatedSeries::paginatedSeriesFromArray(one), friendsPage);
    EXPECT_EQ(sections(screen), "My Score:1 Friends:1 Everyone:25");

    // Two server sections: the second is merged, and the first's scores take their merged ranks.
    std::vector<OFHighScore*> globals;
    for (int i = 0; i < 28; ++i) globals.push_back(roadsNetwork(2000 - i, std::to_string(100 + i)));
    // Same id and value as the score in the "My Score" section below, so that score has a
    // counterpart in the merged list from which its rank can be taken.
    globals.push_back(roadsNetwork(940, "31"));
    NSMutableArray* two = NSMutableArray::array();
    two->addObject(OFTableSectionDescription::sectionWithTitle("My Score", page({roadsNetwork(940, "31")})));
    two->addObject(OFTableSectionDescription::sectionWithTitle("Everyone", page(globals)));
    screen = VuzoVedevGameCenter::combinedGameCenterForLeaderboardId(
        "834956", 2, OFPaginatedSeries::paginatedSeriesFromArray(two), friendsPage);
    EXPECT_EQ(sections(screen), "My Score:1 Friends:1 Everyone:25");
    auto* everyone = static_cast<OFTableSectionDescription*>(screen->objectAtIndex(2));
    // The merge sorts by value over both sources: the network's 2000 comes before Game Center's
    // best, 950.
    EXPECT_EQ(static_cast<OFHighScore*>(everyone->page()->objectAtIndex(0))->score, 2000);
    // Rank 30 lies beyond the 25 entries that "Everyone" shows. Ranks must therefore be given over
    // the whole merged list before it is cut; ranking after the cut would leave this score without
    // one.
    auto* myScore = static_cast<OFTableSectionDescription*>(screen->objectAtIndex(0));
    // 28 network scores above, then Game Center's 950, then 940.
    EXPECT_EQ(static_cast<OFHighScore*>(myScore->page()->objectAtIndex(0))->rank, 30);

    // Another leaderboard's page is left as the server sent it, with friends added.
    screen = VuzoVedevGameCenter::combinedGameCenterForLeaderboardId(
        "741557", 2, OFPaginatedSeries::paginatedSeriesFromArray(one), nullptr);
    // The friends section is added even when the friends page is null, and then counts 0. No
    // "Everyone" appears, because the loaded Game Center scores belong to another leaderboard.
    EXPECT_EQ(sections(screen), "My Score:1 Friends:0");
}

TEST_F(GameCenterRoads, AScoreBatchCompletesOnlyWhenBothSidesHaveAnswered) {
    GKGameCenterStandIn::setHoldCompletions(true);
    OFHighScoreService::setHighScore(500, {}, {}, nullptr, "834956", true, false, nullptr, nullptr);
    // The report to Game Center is held, so the answers of the two sides can be let through
    // separately.
    ASSERT_TRUE(waitFor([&] { return GKGameCenterStandIn::heldCount() == 1; }));
    ASSERT_EQ(GKGameCenterStandIn::reportedScores().size(), 1u);
    EXPECT_EQ(GKGameCenterStandIn::reportedScores()[0].identifier, "cat.cave");
    EXPECT_EQ(GKGameCenterStandIn::reportedScores()[0].value, 500);
    ASSERT_TRUE(waitFor([&] { return requests(kRoadsScores) == 1; }));
    EXPECT_FALSE(server_->requestsTo(kRoadsScores)[0].param("high_scores[][gamecenter_timestamp]").empty())
        << "the Game Center date goes with the score";

    // A batch of its own, whose invocations can be watched.
    NSMutableArray* entries = NSMutableArray::array();
    entries->addObject(OFHighScoreBatchEntry::entry("834956", {}, {}, nullptr, nullptr, 600));
    // This leaderboard has no mapping, so the batch of two scores makes a single report to Game
    // Center while both scores go to the server.
    entries->addObject(OFHighScoreBatchEntry::entry("741557", {}, {}, nullptr, nullptr, 70));
    OFHighScoreService::submitHighScoreBatch(entries, true, catcher_->onSuccess(), catcher_->onFailure(), {});
    ASSERT_TRUE(waitFor([&] { return requests(kRoadsScores) == 2; }));
    // That something does not happen can't be waited for. The pause gives a completion that comes
    // too early the time to show itself.
    idle(0.3);
    EXPECT_EQ(catcher_->ended(), 0) << "the server answered, Game Center has not";
    // One of the two belongs to the single score of 500 sent first, the other to the 600 of this
    // batch.
    EXPECT_EQ(GKGameCenterStandIn::releaseHeld(), 2u) << "one report per mapped leaderboard of each batch";
    ASSERT_TRUE(waitFor([&] { return catcher_->ended() > 0; }));
    EXPECT_EQ(catcher_->successes, 1);

    // A Game Center error fails the batch although the server took it.
    GKGameCenterStandIn::setReportError("quota");
    Ref<OutcomeCatcher> failing = NSCreate<OutcomeCatcher>();
    // New values: the server holds a repeated score of a player once.
    NSMutableArray* better = NSMutableArray::array();
    better->addObject(OFHighScoreBatchEntry::entry("834956", {}, {}, nullptr, nullptr, 610));
    better->addObject(OFHighScoreBatchEntry::entry("741557", {}, {}, nullptr, nullptr, 80));
    OFHighScoreService::submitHighScoreBatch(better, true, failing->onSuccess(), failing->onFailure(), {});
    // The request has reached the server before the Game Center error is let through, so the
    // failure below can't come from a batch that was never sent.
    ASSERT_TRUE(waitFor([&] { return requests(kRoadsScores) == 3; }));
    GKGameCenterStandIn::releaseHeld();
    ASSERT_TRUE(waitFor([&] { return failing->ended() > 0; }));
    EXPECT_EQ(failing->failures, 1);
    // The five are 500, then 600 and 70, then 610 and 80. The last two count although their batch
    // was reported as failed: the server's acceptance is not taken back.
    EXPECT_EQ(server_->scores().size(), 5u);
}

TEST_F(GameCenterRoads, ScoresThatStayOffTheServerStillReachGameCenter) {
    // Not better than the stored best: Game Center alone.
    OFHighScoreService::setHighScore(500, {}, "834956", true, nullptr, nullptr);
    // Waits until 500 is stored and settled. The next score is then compared with a finished best,
    // and no request is still under way that could disturb the count.
    ASSERT_TRUE(waitFor([&] { return !rows("834956", "7").empty() && !rows("834956", "7")[0].pending; }));
    // The checks below count from here: 300 makes one more, then 900 and 100 make three.
    const std::size_t before = GKGameCenterStandIn::reportedScores().size();
    OFHighScoreService::setHighScore(300, {}, "834956", true, nullptr, nullptr);
    idle(0.2);
    EXPECT_EQ(requests(kRoadsScores), 1u);
    ASSERT_EQ(GKGameCenterStandIn::reportedScores().size(), before + 1);
    EXPECT_EQ(GKGameCenterStandIn::reportedScores().back().value, 300);

    // A player who has not approved the network: each new score once.
    VuzoVedev::setUserDeniedRivor();
    OFHighScoreService::setHighScore(900, {}, "834956", true, nullptr, nullptr);
    // Lower than the 900 just before it, and still reported. Whether a score beats the local best
    // decides what is kept for the server, not what Game Center gets.
    OFHighScoreService::setHighScore(100, {}, "834956", true, nullptr, nullptr);
    idle(0.2);
    const auto reported = GKGameCenterStandIn::reportedScores();
    ASSERT_EQ(reported.size(), before + 3) << "and not a second time through a server batch";
    EXPECT_EQ(reported[before + 1].value, 900);
    EXPECT_EQ(reported[before + 2].value, 100);
    EXPECT_EQ(requests(kRoadsScores), 1u) << "nothing goes to the network without approval";
    // The row holds the value, the pending flag and the display text. The later 100 has not
    // replaced the 900.
    EXPECT_EQ(rows("834956", "7")[0], (Row{900, true, ""})) << "the better score waits for approval";
}

TEST_F(GameCenterRoads, AchievementsForGameCenterAloneFailOnceForAnUnmappedId) {
    Ref<OFSubmitAchievementToGameCenterOnly> batch = NSCreate<OFSubmitAchievementToGameCenterOnly>();
    // Ids and percentages are paired by position. The unmapped "1" in the middle makes the whole
    // batch fail, with one callback and not one for each id, but doesn't stop the entry after it
    // from being reported.
    batch->submitToGameCenterOnlyWithIds({"974032", "1", "974052"}, {100, 50, 20}, catcher_->onSuccess(),
                                         catcher_->onFailure());
    idle(0.1);
    EXPECT_EQ(catcher_->failures, 1);
    EXPECT_EQ(catcher_->successes, 0);
    EXPECT_EQ(GKGameCenterStandIn::reportedAchievements().size(), 2u) << "the mapped ones are still reported";

    Ref<OutcomeCatcher> good = NSCreate<OutcomeCatcher>();
    GKGameCenterStandIn::setHoldCompletions(true);
    Ref<OFSubmitAchievementToGameCenterOnly> mapped = NSCreate<OFSubmitAchievementToGameCenterOnly>();
    mapped->submitToGameCenterOnlyWithIds({"974032", "974052"}, {100, 20}, good->onSuccess(), good->onFailure());
    // One answer is outstanding for each reported achievement. The success callback runs when the
    // count has come down to zero, so it is called once for both.
    EXPECT_EQ(mapped->achievementStillToRecieveCallbackCount(), 2u);
    GKGameCenterStandIn::releaseHeld();
    idle(0.1);
    EXPECT_EQ(good->successes, 1);
    EXPECT_EQ(good->failures, 0);

    Ref<OutcomeCatcher> uneven = NSCreate<OutcomeCatcher>();
    // The batch is held by a temporary that ends with this statement; the failure must reach the
    // catcher all the same.
    NSCreate<OFSubmitAchievementToGameCenterOnly>()->submitToGameCenterOnlyWithIds({"974032"}, {}, uneven->onSuccess(),
                                                                                  uneven->onFailure());
    idle(0.1);
    EXPECT_EQ(uneven->failures, 1) << "ids and percentages must pair up";
}

// Written without the fixture, whose SetUp makes Game Center available and signs a player in. The
// client is therefore started and shut down by hand.
TEST(GameCenterStandIn, WithoutGameCenterTheClientSendsPendingDataAtOnce) {
    GKGameCenterStandIn::reset();
    FreshClientHome home;
    FreshClientHome::start();
    EXPECT_FALSE(VuzoVedevGameCenter::isUsingGameCenter()) << "the game's setting asks, the system does not offer";
    std::vector<std::string> sent;
    VuzoVedev::setPendingDataSender([&](const std::string& user) { sent.push_back(user); });
    VuzoVedev::initializeGameCenter();
    // With no sign-in to wait for, the pending data is sent before initializeGameCenter returns.
    EXPECT_EQ(sent.size(), 1u) << "the check runs directly";
    EXPECT_EQ(VuzoVedevGameCenter::shared(), nullptr);
    // The sender captures the local vector by reference, so it is taken out before the vector goes
    // out of scope.
    VuzoVedev::setPendingDataSender(nullptr);
    VuzoVedev::shutdown();
}

TEST_F(GameCenterRoads, AnUnlockGoesToBothSidesAndCompletesOnTheirTwoAnswers) {
    constexpr const char* kUnlocks = "/users/@me/unlocked_achievements.xml";
    GKGameCenterStandIn::setHoldCompletions(true);
    OFAchievementService::updateAchievement("974032", 100, false, catcher_->onSuccess(), catcher_->onFailure());
    // No wait is needed here: the report is handed to Game Center within the call, while the
    // server request goes out on its own and is waited for below.
    ASSERT_EQ(GKGameCenterStandIn::reportedAchievements().size(), 1u);
    EXPECT_EQ(GKGameCenterStandIn::reportedAchievements()[0].identifier, "gc.first");
    EXPECT_DOUBLE_EQ(GKGameCenterStandIn::reportedAchievements()[0].percent, 100);
    ASSERT_TRUE(waitFor([&] { return requests(kUnlocks) == 1; }));
    ASSERT_TRUE(waitFor([&] { return OFAchievementService::collectPendingAchievements("7").empty(); }))
        << "the server's answer settles the row before Game Center has answered";
    EXPECT_EQ(catcher_->ended(), 0);
    GKGameCenterStandIn::releaseHeld();
    ASSERT_TRUE(waitFor([&] { return catcher_->ended() > 0; }));
    EXPECT_EQ(catcher_->successes, 1);

    // Lower progress: Game Center alone, the server waits for the next synchronisation.
    Ref<OutcomeCatcher> partial = NSCreate<OutcomeCatcher>();
    // Progress below 100 starts no server request, hence the null result. The row is kept as
    // pending, and Game Center's answer alone completes the call.
    EXPECT_EQ(OFAchievementService::updateAchievement("974052", 50, false, partial->onSuccess(), partial->onFailure()),
              nullptr);
    GKGameCenterStandIn::releaseHeld();
    ASSERT_TRUE(waitFor([&] { return partial->ended() > 0; }));
    EXPECT_EQ(partial->successes, 1);
    EXPECT_EQ(GKGameCenterStandIn::reportedAchievements().back().identifier, "gc.deep");
    idle(0.2);
    EXPECT_EQ(requests(kUnlocks), 1u);
    EXPECT_EQ(OFAchievementService::collectPendingAchievements("7").size(), 1u);

    // A Game Center error fails the unlock; what the server took stays taken.
    GKGameCenterStandIn::setReportError("offline");
    Ref<OutcomeCatcher> failing = NSCreate<OutcomeCatcher>();
    // At 100 the same achievement does go to the server, as the second request. The row left
    // pending at 50 is settled with it, so nothing is pending at the end despite the reported
    // failure.
    OFAchievementService::updateAchievement("974052", 100, false, failing->onSuccess(), failing->onFailure());
    ASSERT_TRUE(waitFor([&] { return requests(kUnlocks) == 2; }));
    GKGameCenterStandIn::releaseHeld();
    ASSERT_TRUE(waitFor([&] { return failing->ended() > 0; }));
    EXPECT_EQ(failing->failures, 1);
    ASSERT_TRUE(waitFor([&] { return OFAchievementService::collectPendingAchievements("7").empty(); }));
}

TEST_F(GameCenterRoads, AnUnlockWithNeitherSideToAskCompletesAndStaysPending) {
    // Set after SetUp, so the bridge exists but has no signed-in player. With the client offline
    // as well, there is no answer to wait for and the unlock must complete by itself.
    GKGameCenterStandIn::setAuthenticated(false);
    ASSERT_NO_FATAL_FAILURE(unlockWhileOffline());
    EXPECT_EQ(catcher_->successes, 1) << "recorded locally, nothing failed";
    EXPECT_EQ(OFAchievementService::collectPendingAchievements("7").size(), 1u) << "and sent at the next login";
    EXPECT_TRUE(GKGameCenterStandIn::reportedAchievements().empty());
}

TEST_F(GameCenterRoads, AnUnlockOnlyGameCenterHeardStaysPendingForTheServer) {
    constexpr const char* kUnlocks = "/users/@me/unlocked_achievements.xml";
    // The player is still signed in to Game Center and completions are not held, so its answer
    // alone ends the unlock while the server is out of reach.
    ASSERT_NO_FATAL_FAILURE(unlockWhileOffline());
    EXPECT_EQ(catcher_->successes, 1);
    ASSERT_EQ(GKGameCenterStandIn::reportedAchievements().size(), 1u);
    // Game Center's word is not the server's: the row is not settled by it.
    ASSERT_EQ(OFAchievementService::collectPendingAchievements("7").size(), 1u);

    VuzoVedev::setSuccessfullyBootstrapped(true);
    // A non-null result shows that there was a row to send. Had Game Center's answer settled it,
    // the server would never learn of the unlock.
    ASSERT_NE(OFAchievementService::sendPendingAchievements("7", true, nullptr, nullptr), nullptr);
    ASSERT_TRUE(waitFor([&] { return OFAchievementService::collectPendingAchievements("7").empty(); }));
    EXPECT_EQ(requests(kUnlocks), 1u);
}

TEST_F(GameCenterRoads, TheFirstSynchronisationSendsTheMirroredLeaderboardsLocalScoresOnce) {
    // The catch-up runs while this flag is false. It is cleared here so that the synchronisation
    // below counts as the first.
    VuzoVedev::setSynchWithGameCenterLeaderboards(false);
    NSDate* earlier = NSDate::dateWithTimeIntervalSinceNow(-60);
    // Stores locally without sending, as do the next two calls. The one request seen below is thus
    // the synchronisation's own.
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(400, "834956", "7", "400 m", {}, nullptr, earlier, false,
                                                      nullptr, true));
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(350, "834956", "7", {}, {}, nullptr, earlier, false, nullptr,
                                                      true));
    // On the leaderboard without a mapping, so its 90 must not appear in the batch.
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(90, "741557", "7", {}, {}, nullptr, earlier, false, nullptr,
                                                      true));
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(waitFor([&] { return requests(kRoadsScores) == 1; }));
    EXPECT_TRUE(VuzoVedev::isSynchedWithGameCenterLeaderboards());
    std::vector<std::string> sent;
    const auto batch = server_->requestsTo(kRoadsScores)[0];
    // The parameter name repeats for each score of the batch, so the list is walked in order
    // instead of being looked up by name. That also keeps the order for the comparison.
    for (const auto& [name, value] : batch.parameters)
        if (name == "high_scores[][score]") sent.push_back(value);
    EXPECT_EQ(sent, (std::vector<std::string>{"400", "350"})) << "only the mirrored leaderboard, best first";

    // The flag is set by now, so a second run finds nothing to catch up on. The pause gives a
    // wrong second request time to arrive.
    OFOfflineService::sharedInstance()->sendPendingData("7");
    idle(0.3);
    EXPECT_EQ(requests(kRoadsScores), 1u) << "once per player";
}

TEST(GameCenterStandIn, APlayerNotSignedInToGameCenterStillHasPendingDataSent) {
    GKGameCenterStandIn::reset();
    GKGameCenterStandIn::setAvailable(true);
    FreshClientHome home;
    FreshClientHome::start();
    ASSERT_TRUE(VuzoVedevGameCenter::isUsingGameCenter());
    // Drops the bridge if starting the client has already made one, so that the initialisation
    // below begins a new sign-in whose answer can be held.
    VuzoVedev::releaseGameCenter();
    std::vector<std::string> sent;
    VuzoVedev::setPendingDataSender([&](const std::string& user) { sent.push_back(user); });
    GKGameCenterStandIn::setHoldCompletions(true);
    VuzoVedev::initializeGameCenter();
    ASSERT_TRUE(VuzoVedevGameCenter::shared());
    EXPECT_TRUE(sent.empty()) << "the sign-in's answer runs the check";
    // The answer reports no player, yet it still releases the pending data. A check tied to a
    // successful sign-in would keep this player's data back.
    EXPECT_EQ(GKGameCenterStandIn::releaseHeld(), 1u);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(VuzoVedevGameCenter::isLoggedIntoGameCenter());
    EXPECT_FALSE(VuzoVedevGameCenter::shared()->friendsValid()) << "no friends asked for without a player";
    VuzoVedev::setPendingDataSender(nullptr);
    VuzoVedev::shutdown();
    EXPECT_EQ(VuzoVedevGameCenter::shared(), nullptr);
    GKGameCenterStandIn::reset();
}
