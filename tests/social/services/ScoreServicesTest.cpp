// The public score and achievement calls against the loopback server: what
// reaches the server, when, and what the offline store keeps afterwards;
// with the server down nothing is lost.
#include <gtest/gtest.h>

#include "../offline/OfflineStoreFixture.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSRunLoop.h"
#include "OFAchievementService.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFOfflineService.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "SocialTestServer.h"

namespace {
// Runs the main run loop in slices of 0.01 s until the condition holds, so that replies and timers
// handled on that loop can make progress while the test waits. The condition is tested before the
// clock, so one that already holds returns true without running the loop at all. A false result
// means the time ran out, which is why callers wrap it in ASSERT_TRUE.
template <class F>
bool spinUntil(F done, double seconds = 10.0) {
    const double end = NSClock::monotonic() + seconds;
    while (!done()) {
        if (NSClock::monotonic() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}
// Runs the loop for the full time whatever happens. It serves the checks that something does not
// happen, where there is no condition to wait for.
void spinFor(double seconds) {
    const double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
}

// Target for the success and failure invocations of the services. The counts are never reset, so a
// test that passes the same object to several calls checks running totals, not one call's result.
class Outcome : public NSObject {
    NS_CLASS(Outcome, NSObject)
public:
    void succeeded() { ++successes; }
    void failed() { ++failures; }
    OFInvocation* onSuccess() { return OFInvocation::invocationForTarget(this, sel("succeeded")); }
    OFInvocation* onFailure() { return OFInvocation::invocationForTarget(this, sel("failed")); }
    int successes = 0, failures = 0;
};
// These strings have to match those given to sel() in onSuccess and onFailure, because the
// invocations find the methods by name.
NS_IMPLEMENT_CLASS(Outcome, NSObject, cls.method("succeeded", &Outcome::succeeded);
                   cls.method("failed", &Outcome::failed);)

constexpr const char* kScores = "/client_applications/@me/high_scores.xml";
constexpr const char* kUnlocks = "/users/@me/unlocked_achievements.xml";
}  // namespace

// A started client whose services talk to the loopback server as player 7,
// bootstrapped and approved.
class ScoreServices : public OfflineStoreFixture {
protected:
    // The order matters: the server comes first because the provider needs its key, secret and
    // address, and the token is issued for "7", the same id that signs in below. Shown texts are
    // cleared because the notification object is shared by the whole process, and a banner left by
    // an earlier test would satisfy shown().
    void SetUp() override {
        OfflineStoreFixture::SetUp();
        server_ = std::make_unique<SocialTestServer>();
        server_->addUser({"7", "Seven", 0});
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_->options().consumerKey, server_->options().consumerSecret,
                                         server_->url());
        }));
        ASSERT_TRUE(provider_);
        SocialTestServer::Token token = server_->issueAccessToken("7");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_.get());
        VuzoVedev::setUserApprovedRivor();
        signIn("7");
        VuzoVedev::setSuccessfullyBootstrapped(true);
        // The three leaderboards that the tests post to; the batch test needs all of them at once.
        define({{.id = "834956"}, {.id = "741557"}, {.id = "741567"}});
        OFNotification::sharedInstance()->clearShownTexts();
        outcome_ = NSCreate<Outcome>();
    }
    // The loop runs a little first, so that callbacks still under way find the provider and server
    // in place. The provider is then shut down and taken away from the services before the server
    // it talks to goes.
    void TearDown() override {
        spinFor(0.1);
        provider_->shutdown();
        OFService::setProviderForActions(nullptr);
        provider_ = nullptr;
        server_.reset();
    }
    // Counts every logged request to the path, whatever its method: getPage reads from the same
    // path that scores are sent to.
    std::size_t posts(const char* path) const { return server_->requestsTo(path).size(); }
    // Compares whole texts, so "New high score!" does not match "New high score! Saving locally."
    // and the two banners can be told apart.
    static bool shown(const std::string& text) {
        for (const auto& t : OFNotification::sharedInstance()->shownTexts())
            if (t == text) return true;
        return false;
    }

    // Held by pointer so that it starts after the base fixture's SetUp and stops at a chosen point
    // in TearDown.
    std::unique_ptr<SocialTestServer> server_;
    Ref<OFProvider> provider_;
    Ref<Outcome> outcome_;
};

TEST_F(ScoreServices, ABetterScoreIsSentSettledAndAWorseOneStaysHome) {
    OFHighScoreService::setHighScore(500, "500 m", {}, nullptr, "834956", false, false, outcome_->onSuccess(),
                                     outcome_->onFailure());
    // Waits for the stored row to be settled rather than for the request to arrive, which covers
    // the reply as well. The size is tested first so that [0] is not read from an empty result.
    ASSERT_TRUE(spinUntil([&] { return rows("834956", "7").size() == 1 && !rows("834956", "7")[0].pending; }));
    EXPECT_EQ(outcome_->successes, 1);
    EXPECT_TRUE(shown("New high score!"));
    ASSERT_EQ(posts(kScores), 1u);
    const auto request = server_->requestsTo(kScores)[0];
    EXPECT_EQ(request.param("high_scores[][leaderboard_id]"), "834956");
    EXPECT_EQ(request.param("high_scores[][score]"), "500");
    EXPECT_EQ(request.param("high_scores[][display_text]"), "500 m");
    ASSERT_EQ(server_->scores().size(), 1u);
    EXPECT_EQ(server_->scores()[0].userId, "7");

    OFNotification::sharedInstance()->clearShownTexts();
    OFHighScoreService::setHighScore(400, "400 m", {}, nullptr, "834956", false, false, outcome_->onSuccess(),
                                     outcome_->onFailure());
    // A request sent by mistake would need time to reach the log, so the count is only meaningful
    // after this wait.
    spinFor(0.3);
    EXPECT_EQ(posts(kScores), 1u) << "not better: no request";
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty()) << "and no banner";
    // One success from the 500 and one from the 400: a score that is not sent still reports
    // success to its caller.
    EXPECT_EQ(outcome_->successes, 2) << "the local record succeeded";
}

TEST_F(ScoreServices, ScoresWithinTheDispatchDelayLeaveInOneBatch) {
    // The three calls follow each other without a pass of the run loop, so all of them are waiting
    // before anything can be dispatched from it.
    OFHighScoreService::setHighScore(10, {}, "834956", true, nullptr, nullptr);
    OFHighScoreService::setHighScore(20, {}, "741557", true, nullptr, nullptr);
    OFHighScoreService::setHighScore(30, {}, "741567", true, nullptr, nullptr);
    ASSERT_TRUE(spinUntil([&] { return posts(kScores) >= 1; }));
    // Leaves time for a second request, which would show that the scores had been split up.
    spinFor(0.3);
    ASSERT_EQ(posts(kScores), 1u);
    int entries = 0;
    const auto batch = server_->requestsTo(kScores)[0];
    // The parameter name repeats once for each score in the batch, so counting the name counts the
    // scores.
    for (const auto& [name, value] : batch.parameters)
        if (name == "high_scores[][leaderboard_id]") ++entries;
    EXPECT_EQ(entries, 3);
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty()) << "silently";
}

TEST_F(ScoreServices, DeferredAndOfflineScoresWaitLocallyWithTheirBanner) {
    // The two flags before the callbacks are silent and deferred: here the banner is allowed and
    // the sending is held back.
    OFHighScoreService::setHighScore(70, {}, {}, nullptr, "834956", false, true, nullptr, nullptr);
    spinFor(0.2);
    EXPECT_EQ(posts(kScores), 0u);
    EXPECT_TRUE(shown("New high score! Saving locally."));
    EXPECT_EQ(rows("834956", "7"), (std::vector<Row>{{70, true, ""}}));

    // Sent with the next login's pending data, once.
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(spinUntil([&] { return !rows("834956", "7")[0].pending; }));
    EXPECT_EQ(posts(kScores), 1u);
    // The row was settled by the first send, so this one has nothing to pick up and the count
    // stays at 1.
    OFOfflineService::sharedInstance()->sendPendingData("7");
    spinFor(0.2);
    EXPECT_EQ(posts(kScores), 1u) << "nothing pending any more";
}

TEST_F(ScoreServices, BlobsUpTo51200BytesWaitForUploadLargerOnesDoNotButTheirScoreGoes) {
    // One byte either side of the limit: 51200 is still kept, 51201 is not. Both lookups run
    // straight after their calls, before the loop can bring in a server reply.
    std::string small(51200, 'a'), large(51201, 'b');
    OFHighScoreService::setHighScore(100, {}, {}, NSData::dataWithBytes(small.data(), small.size()), "834956", true,
                                     false, nullptr, nullptr);
    EXPECT_NE(OFHighScoreService::getPendingBlob("834956", 100), nullptr);
    OFHighScoreService::setHighScore(100, {}, {}, NSData::dataWithBytes(large.data(), large.size()), "741557", true,
                                     false, nullptr, nullptr);
    EXPECT_EQ(OFHighScoreService::getPendingBlob("741557", 100), nullptr);
    ASSERT_TRUE(spinUntil([&] { return posts(kScores) >= 1; }));
    const auto request = server_->requestsTo(kScores)[0];
    // Only the first request is examined, so reaching 2 also needs both scores to have left in the
    // same batch. The oversized blob is not kept for upload, yet its score is still marked as
    // having one.
    int hasBlob = 0;
    for (const auto& [name, value] : request.parameters)
        if (name == "high_scores[][has_blob]" && value == "1") ++hasBlob;
    EXPECT_EQ(hasBlob, 2) << "both scores are sent and announce their blob";
}

TEST_F(ScoreServices, APagesParametersFollowItsArguments) {
    server_->addScore({"7", "834956", 900, ""});
    server_->addScore({"8", "834956", 950, ""});
    // No compared player, no friends filter and interval 0: each of these must leave its parameter
    // out altogether, not send it empty or as zero.
    OFHighScoreService::getPage(1, 25, "834956", {}, false, true, 0, outcome_->onSuccess(), outcome_->onFailure());
    // Counting both outcomes ends the wait on a failure too, instead of running into the timeout.
    // Waiting here also fixes the order of the log, so gets[0] is this call and gets[1] the next.
    ASSERT_TRUE(spinUntil([&] { return outcome_->successes + outcome_->failures == 1; }));
    EXPECT_EQ(outcome_->successes, 1);
    OFHighScoreService::getPage(2, 10, "834956", "8", true, true, 7, outcome_->onSuccess(), outcome_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return outcome_->successes + outcome_->failures == 2; }));
    const auto gets = server_->requestsTo(kScores);
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_FALSE(gets[0].hasParam("interval"));
    EXPECT_FALSE(gets[0].hasParam("compared_user_id"));
    EXPECT_FALSE(gets[0].hasParam("friends_leaderboard"));
    EXPECT_EQ(gets[1].param("interval"), "7");
    // The friends flag yields two parameters, friends_leaderboard and follower_id; the compared
    // player and the interval yield one each.
    EXPECT_EQ(gets[1].param("compared_user_id"), "8");
    EXPECT_EQ(gets[1].param("friends_leaderboard"), "1");
    EXPECT_EQ(gets[1].param("follower_id"), "me");
    EXPECT_EQ(gets[1].param("page_size"), "10");
}

TEST_F(ScoreServices, WithTheServerDownScoresAndUnlocksStayPendingAndGoLater) {
    SocialTestServer::Fault down;
    // A request whose connection is dropped still appears in the server's log, which is how the
    // test knows that both attempts were made.
    down.dropConnection = true;
    server_->setFault(kScores, down);
    server_->setFault(kUnlocks, down);
    OFHighScoreService::setHighScore(300, {}, "834956", true, nullptr, nullptr);
    OFAchievementService::updateAchievement("974032", 100, false);
    ASSERT_TRUE(spinUntil([&] { return posts(kScores) >= 1; }));
    ASSERT_TRUE(spinUntil([&] { return posts(kUnlocks) >= 1; }));
    // The log shows only that the requests arrived; the client needs this time to notice the lost
    // connections before its store is checked.
    spinFor(0.3);
    EXPECT_EQ(rows("834956", "7"), (std::vector<Row>{{300, true, ""}}));
    EXPECT_EQ(OFAchievementService::collectPendingAchievements("7").size(), 1u);

    // The faults have to go before the resend, or the second attempt would be dropped like the
    // first.
    server_->clearFaults();
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(spinUntil([&] {
        return !rows("834956", "7")[0].pending && OFAchievementService::collectPendingAchievements("7").empty();
    }));
    // Two attempts reached the server, but only the one that was answered counts as an unlock.
    ASSERT_EQ(server_->achievements().size(), 1u);
    EXPECT_EQ(server_->achievements()[0].achievementId, "974032");
}

TEST_F(ScoreServices, AnUnlockIsSentOnceAndClampedProgressFollowsTheStoredValue) {
    OFHighScoreService::sharedInstance();
    // 150 is above the range and is sent as 100, which makes it a full unlock.
    OFAchievementService::updateAchievement("974032", 150, true, outcome_->onSuccess(), outcome_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return outcome_->successes == 1; }));
    EXPECT_TRUE(shown("Achievement Unlocked!"));
    ASSERT_EQ(posts(kUnlocks), 1u);
    // Only the first three characters are compared, so any decimals after the 100 do not matter.
    EXPECT_EQ(server_->requestsTo(kUnlocks)[0].param("achievement_list[][percent_complete]").substr(0, 3), "100");
    ASSERT_TRUE(spinUntil([&] { return OFAchievementService::collectPendingAchievements("7").empty(); }))
        << "the server's answer settled it";

    OFNotification::sharedInstance()->clearShownTexts();
    // Already stored at 100, so 100 is no rise. The failure is expected inside the call itself,
    // before the loop runs again.
    OFAchievementService::updateAchievement("974032", 100, true, outcome_->onSuccess(), outcome_->onFailure());
    EXPECT_EQ(outcome_->failures, 1);
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty());
    spinFor(0.2);
    EXPECT_EQ(posts(kUnlocks), 1u);

    OFAchievementService::updateAchievement("974052", -5, false, outcome_->onSuccess(), outcome_->onFailure());
    EXPECT_EQ(outcome_->failures, 2) << "-5 counts as 0, which does not rise above nothing";
    // 40 rises above the stored nothing, so it is recorded at once and can be read back without
    // waiting for the server.
    OFAchievementService::updateAchievement("974052", 40, false, outcome_->onSuccess(), outcome_->onFailure());
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974052", "7"), 40);
    spinFor(0.2);
    EXPECT_EQ(posts(kUnlocks), 1u) << "progress below 100 waits for the next login";
}

TEST_F(ScoreServices, AnApprovedPlayerBeforeLoginIsRecordedUnderZeroAndSentAsTheFirstPlayers) {
    // Undoes the sign-in made by SetUp, while the approval given there stays in force.
    VuzoVedev::setLocalUser(OFUser::invalidUser());
    VuzoVedev::setSuccessfullyBootstrapped(false);
    ASSERT_EQ(VuzoVedev::lastLoggedInUserId(), "0");
    OFAchievementService::updateAchievement("974032", 100, false);
    OFHighScoreService::setHighScore(42, {}, "834956", true, nullptr, nullptr);
    // Both records must be in the store under "0" before anyone signs in, since the later send
    // draws on them.
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974032", "0"), 100);
    EXPECT_EQ(rows("834956", "0"), (std::vector<Row>{{42, true, ""}}));

    signIn("7");
    VuzoVedev::setSuccessfullyBootstrapped(true);
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(spinUntil([&] { return server_->scores().size() == 1 && server_->achievements().size() == 1; }));
    // The server sees player 7 on both, although they were stored under "0".
    EXPECT_EQ(server_->scores()[0].userId, "7");
    EXPECT_EQ(server_->achievements()[0].userId, "7");
}
