// The high-score service's remaining queries against the loopback server:
// the player's best with its neighbours, scores found by place (the place
// travels with each posted batch), and the player's best on every board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreLocation/CLLocation.h"
#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSMutableArray.h"
#include "OFHighScore.h"
#include "OFHighScoreBatchEntry.h"
#include "OFHighScoreService.h"
#include "OFLocation.h"
#include "OFPaginatedSeries.h"
#include "ScoreServerFixture.h"

namespace {
// Sends the less common score queries and checks both the scores that come back and the parameters
// that went out. Each query reports to its own catcher, whose last object is read as a page of
// scores. The place test first posts as three different players, which switches the access token
// and the simulated position each time, so it must switch back to player 7 before it asks.
// Position and token outlive a single call, so the order of these steps matters.
constexpr const char* kQueriesScores = "/client_applications/@me/high_scores.xml";

// A null reply or one of another type gives an empty list, so a wrong answer shows up as a failed
// comparison and not as a crash.
std::vector<int64_t> queriesValues(NSObject* reply) {
    std::vector<int64_t> out;
    auto* page = dynamic_cast<OFPaginatedSeries*>(reply);
    for (unsigned i = 0; page && i < page->count(); ++i)
        if (auto* s = dynamic_cast<OFHighScore*>(page->objectAtIndex(i))) out.push_back(s->score);
    return out;
}
// Returns null for a wrong type or an index past the end, so callers assert the result before
// reading its fields.
OFHighScore* scoreAt(NSObject* reply, unsigned i) {
    auto* page = dynamic_cast<OFPaginatedSeries*>(reply);
    return page && i < page->count() ? dynamic_cast<OFHighScore*>(page->objectAtIndex(i)) : nullptr;
}
}  // namespace

class ScoreQueries : public ScoreServerFixture {
protected:
    void TearDown() override {
        // The location and the simulated fix are global, so they are cleared here to keep them out
        // of the next test.
        VuzoVedev::setUserLocation(nullptr);
        CLLocationManager::clearSimulatedFix();
        ScoreServerFixture::TearDown();
    }
    // Posts one score as the given player from the given place.
    void postFrom(const std::string& user, int64_t score, double lat, double lng) {
        // Player 7 needs no adding here; the other players must exist before a token is issued for
        // them.
        if (user != "7") server_->addUser({user, "Player " + user, 0});
        SocialTestServer::Token token = server_->issueAccessToken(user);
        // The provider keeps this token after the call, so later requests go out as the same
        // player until it is replaced.
        provider_->setAccessToken(token.token, token.secret);
        // The fix has to be set before the location object is created and the run loop turns, or
        // there would be no position to pick up.
        CLLocationManager::setSimulatedFix(lat, lng);
        VuzoVedev::setUserLocation(NSCreate<OFLocation>());
        NSRunLoop::mainRunLoop()->runOnce(0);  // the fix comes on the next turn
        // A failed ASSERT in a helper leaves only the helper, and the calling test goes on.
        ASSERT_TRUE(VuzoVedev::getUserLocation());
        NSMutableArray* entries = NSMutableArray::array();
        entries->addObject(OFHighScoreBatchEntry::entry("834956", {}, {}, nullptr, nullptr, score));
        Ref<OutcomeCatcher> done = NSCreate<OutcomeCatcher>();
        // Requests add up over several posts, so the wait below compares with the count from
        // before this one.
        const std::size_t before = requests(kQueriesScores);
        OFHighScoreService::submitHighScoreBatch(entries, true, done->onSuccess(), done->onFailure(), {});
        ASSERT_TRUE(waitFor([&] { return done->ended() > 0 && requests(kQueriesScores) == before + 1; }));
        ASSERT_EQ(done->successes, 1);
    }
    void actAs7() {
        SocialTestServer::Token token = server_->issueAccessToken("7");
        provider_->setAccessToken(token.token, token.secret);
    }
};

TEST_F(ScoreQueries, ThePlayersBestComesWithTheAskedNumberOfNeighbours) {
    for (int i = 0; i < 23; ++i) server_->addScore({"p" + std::to_string(i), "834956", 1000 - 20 * i, ""});
    server_->addScore({"7", "834956", 705, ""});
    struct Case {
        int better, worse;
        std::vector<int64_t> expected;
    } cases[] = {{2, 1, {740, 720, 705, 700}}, {0, 0, {705}}, {0, 3, {705, 700, 680, 660}}, {20, 0, {}}};
    // 20 better scores are asked for but only 15 exist, so the reply is those 15 and the player's
    // own, without padding.
    cases[3].expected = {1000, 980, 960, 940, 920, 900, 880, 860, 840, 820, 800, 780, 760, 740, 720, 705};
    for (const Case& c : cases) {
        // A new catcher for each case starts its counts at zero, so an earlier answer cannot end
        // the wait.
        Ref<OutcomeCatcher> got = NSCreate<OutcomeCatcher>();
        ASSERT_NE(OFHighScoreService::getHighScoreNearCurrentUserForLeaderboard("834956", c.better, c.worse,
                                                                                got->onSuccess(), got->onFailure()),
                  nullptr);
        ASSERT_TRUE(waitFor([&] { return got->ended() > 0; }));
        ASSERT_EQ(got->successes, 1);
        EXPECT_EQ(queriesValues(got->last.get()), c.expected) << c.better << "/" << c.worse;
        const auto sent = server_->requestsTo(kQueriesScores).back();
        EXPECT_EQ(sent.param("near_user_id"), "me");
        EXPECT_EQ(sent.param("better_count"), std::to_string(c.better));
        EXPECT_EQ(sent.param("worse_count"), std::to_string(c.worse));
    }
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty()) << "a silent request";
}

TEST_F(ScoreQueries, ScoresAreFoundByThePlaceTheyWerePostedFrom) {
    postFrom("7", 500, 59.91, 10.75);   // Oslo
    postFrom("8", 900, 59.95, 10.70);   // a few km away
    postFrom("9", 700, 48.85, 2.35);    // Paris, about 1300 km
    // The last post left the token of player 9 in place, and the queries below must be made as
    // player 7.
    actAs7();

    // Around Oslo within 50 km: the two Oslo scores, nearest first.
    Ref<OutcomeCatcher> near = NSCreate<OutcomeCatcher>();
    Ref<CLLocation> oslo = CLLocation::locationWithLatitude(59.91, 10.75);
    ASSERT_NE(OFHighScoreService::getHighScoresFromLocation(oslo.get(), 50, 1, "834956", "1", near->onSuccess(),
                                                            near->onFailure()),
              nullptr);
    ASSERT_TRUE(waitFor([&] { return near->ended() > 0; }));
    ASSERT_EQ(near->successes, 1);
    // Distance decides the order, not the score: 500 was posted at the centre itself and comes
    // before the better 900.
    EXPECT_EQ(queriesValues(near->last.get()), (std::vector<int64_t>{500, 900}));
    ASSERT_TRUE(scoreAt(near->last.get(), 1));
    EXPECT_NEAR(scoreAt(near->last.get(), 1)->latitude, 59.95, 1e-4);
    // The two places are 0.04 degrees of latitude (about 4.4 km) and 0.05 of longitude (about 2.8
    // km) apart, which makes roughly 5 km.
    EXPECT_GT(scoreAt(near->last.get(), 1)->distance, 3.0);
    EXPECT_LT(scoreAt(near->last.get(), 1)->distance, 6.0);
    auto sent = server_->requestsTo(kQueriesScores).back();
    EXPECT_EQ(sent.param("geolocation"), "1");
    EXPECT_EQ(sent.param("radius"), "50");
    EXPECT_EQ(sent.param("map_me"), "1");
    // Compared as a number, so the test does not depend on how many digits were written.
    EXPECT_NEAR(std::atof(sent.param("lat").c_str()), 59.91, 1e-6);

    // No radius and no place: every placed score, measured from the player's own.
    Ref<OutcomeCatcher> all = NSCreate<OutcomeCatcher>();
    // The simulated fix is still in Paris, yet the Oslo scores come first: no position is sent,
    // and the distances start from the place of the player's own 500.
    OFHighScoreService::getHighScoresFromLocation(nullptr, 0, 1, "834956", {}, all->onSuccess(), all->onFailure());
    ASSERT_TRUE(waitFor([&] { return all->ended() > 0; }));
    ASSERT_EQ(all->successes, 1);
    EXPECT_EQ(queriesValues(all->last.get()), (std::vector<int64_t>{500, 900, 700}));
    sent = server_->requestsTo(kQueriesScores).back();
    for (const char* absent : {"radius", "lat", "lng", "map_me"}) EXPECT_EQ(sent.param(absent), "") << absent;
}

TEST_F(ScoreQueries, ThePlayersBestOnEveryLeaderboardComesInOneRequest) {
    server_->defineLeaderboard({.id = "834956"});
    server_->defineLeaderboard({.id = "741557"});
    server_->defineLeaderboard({.id = "111111"});
    server_->addScore({"7", "834956", 640, ""});
    server_->addScore({"8", "834956", 900, ""});
    server_->addScore({"7", "741557", 30, ""});
    // Only player 8 has a score on this board, so it must not appear in the answer.
    server_->addScore({"8", "111111", 5, ""});

    Ref<OutcomeCatcher> got = NSCreate<OutcomeCatcher>();
    ASSERT_NE(OFHighScoreService::getAllHighScoresForLoggedInUser(got->onSuccess(), got->onFailure()), nullptr);
    ASSERT_TRUE(waitFor([&] { return got->ended() > 0; }));
    ASSERT_EQ(got->successes, 1);
    EXPECT_EQ(queriesValues(got->last.get()), (std::vector<int64_t>{640, 30})) << "boards without a score are left out";
    ASSERT_TRUE(scoreAt(got->last.get(), 0));
    // Player 8's 900 is better than the 640, so the rank counts all players on the board and not
    // just the returned scores.
    EXPECT_EQ(scoreAt(got->last.get(), 0)->rank, 2);
    const auto sent = server_->requestsTo(kQueriesScores).back();
    EXPECT_EQ(sent.param("across_leaderboards"), "1");
    EXPECT_EQ(sent.param("user_id"), "me");
    // The notification is awaited separately, since the success callback does not prove that it
    // has already been shown.
    ASSERT_TRUE(waitFor([] { return !OFNotification::sharedInstance()->shownTexts().empty(); }));
    EXPECT_EQ(OFNotification::sharedInstance()->shownTexts().back(), "Downloaded High Scores");

    Ref<OutcomeCatcher> again = NSCreate<OutcomeCatcher>();
    OFHighScoreService::getAllHighScoresForLoggedInUser(again->onSuccess(), again->onFailure(), "Your bests");
    ASSERT_TRUE(waitFor([&] { return again->ended() > 0; }));
    // The first text is still in the list, so the wait looks for the new one and not just for a
    // list that is not empty. The text passed in replaces the default.
    ASSERT_TRUE(waitFor([] { return OFNotification::sharedInstance()->shownTexts().back() == "Your bests"; }));
}
