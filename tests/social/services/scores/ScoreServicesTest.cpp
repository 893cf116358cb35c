// The public score and achievement calls against the loopback server: what
// reaches the server, when, and what the offline store keeps afterwards;
// with the server down nothing is lost.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "OFHighScoreBatchEntry.h"
#include "OFAchievementService.h"
#include "OFHighScoreService.h"
#include "OFNotificationData.h"
#include "OFOfflineService.h"
#include "OFPaginatedSeries.h"
#include "ScoreServerFixture.h"

namespace {
// Score posts and page reads are both logged under this path, so a count of its requests does not
// tell them apart.
constexpr const char* kServicesScores = "/client_applications/@me/high_scores.xml";
constexpr const char* kServicesUnlocks = "/users/@me/unlocked_achievements.xml";
constexpr const char* kSubmittedNotice = "Submitted Achievements To Server";
}  // namespace

// Player 7 with a third leaderboard, for batches of three.
class ScoreServices : public ScoreServerFixture {
protected:
    // The base set-up has to come first, since it signs the player in and defines the other two
    // leaderboards. A new catcher for each test starts the counts at zero.
    void SetUp() override {
        ScoreServerFixture::SetUp();
        define({{.id = "741567"}});
        outcome_ = NSCreate<OutcomeCatcher>();
    }
    // Compares the whole text, so "New high score! Saving locally." does not pass for "New high
    // score!".
    static bool shown(const std::string& text) {
        for (const auto& t : OFNotification::sharedInstance()->shownTexts())
            if (t == text) return true;
        return false;
    }
    // Background notices with this text, category and type.
    static int notices(const std::string& text, int category, int type) {
        // A notice counts only when text, category and type all agree, and a repeated notice
        // counts again, so a test can tell one from two.
        int n = 0;
        for (const auto& notice : OFNotification::sharedInstance()->shownNotices())
            if (notice->notificationText() == text && notice->notificationCategory() == category &&
                notice->notificationType() == type)
                ++n;
        return n;
    }

    Ref<OutcomeCatcher> outcome_;
};

// 500 is stored, sent and settled. 400 does not beat it, so the second call makes no request, yet
// its success invocation still runs and takes successes from 1 to 2.
TEST_F(ScoreServices, ABetterScoreIsSentSettledAndAWorseOneStaysHome) {
    OFHighScoreService::setHighScore(500, "500 m", {}, nullptr, "834956", false, false, outcome_->onSuccess(),
                                     outcome_->onFailure());
    // The size is tested first so that [0] is not read from an empty result. The row stops being
    // pending once the server's reply has been handled, so this waits for the whole round trip.
    ASSERT_TRUE(waitFor([&] { return rows("834956", "7").size() == 1 && !rows("834956", "7")[0].pending; }));
    EXPECT_EQ(outcome_->successes, 1);
    EXPECT_TRUE(shown("New high score!"));
    ASSERT_EQ(requests(kServicesScores), 1u);
    const auto request = server_->requestsTo(kServicesScores)[0];
    EXPECT_EQ(request.param("high_scores[][leaderboard_id]"), "834956");
    EXPECT_EQ(request.param("high_scores[][score]"), "500");
    EXPECT_EQ(request.param("high_scores[][display_text]"), "500 m");
    ASSERT_EQ(server_->scores().size(), 1u);
    EXPECT_EQ(server_->scores()[0].userId, "7");

    // Without this the first score's banner would still be listed, and the check for no banner
    // below would fail.
    OFNotification::sharedInstance()->clearShownTexts();
    OFHighScoreService::setHighScore(400, "400 m", {}, nullptr, "834956", false, false, outcome_->onSuccess(),
                                     outcome_->onFailure());
    // There is no event to wait for when no request is expected, so an unwanted one gets 0.3
    // seconds to show itself.
    idle(0.3);
    EXPECT_EQ(requests(kServicesScores), 1u) << "not better: no request";
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty()) << "and no banner";
    EXPECT_EQ(outcome_->successes, 2) << "the local record succeeded";
}

// The three calls are made without a turn of the run loop between them, so they all fall within
// the delay and must end as one request with three entries.
TEST_F(ScoreServices, ScoresWithinTheDispatchDelayLeaveInOneBatch) {
    OFHighScoreService::setHighScore(10, {}, "834956", true, nullptr, nullptr);
    OFHighScoreService::setHighScore(20, {}, "741557", true, nullptr, nullptr);
    OFHighScoreService::setHighScore(30, {}, "741567", true, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return requests(kServicesScores) >= 1; }));
    // The wait above ends at the first request. If the batch had been split, the rest would follow
    // during this pause and the count would be 2 or more.
    idle(0.3);
    ASSERT_EQ(requests(kServicesScores), 1u);
    int entries = 0;
    const auto batch = server_->requestsTo(kServicesScores)[0];
    // The entries share one parameter name, so the number of times it occurs is the number of
    // entries in the batch.
    for (const auto& [name, value] : batch.parameters)
        if (name == "high_scores[][leaderboard_id]") ++entries;
    EXPECT_EQ(entries, 3);
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty()) << "silently";
}

TEST_F(ScoreServices, DeferredAndOfflineScoresWaitLocallyWithTheirBanner) {
    // The two flags are silent, false here so that the banner shows, and deferred, true here so
    // that the score is stored but not sent.
    OFHighScoreService::setHighScore(70, {}, {}, nullptr, "834956", false, true, nullptr, nullptr);
    idle(0.2);
    EXPECT_EQ(requests(kServicesScores), 0u);
    EXPECT_TRUE(shown("New high score! Saving locally."));
    // The row holds the score and is still pending, which is what lets the sync below find it.
    EXPECT_EQ(rows("834956", "7"), (std::vector<Row>{{70, true, ""}}));

    // Sent with the next login's pending data, once.
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(waitFor([&] { return !rows("834956", "7")[0].pending; }));
    EXPECT_EQ(requests(kServicesScores), 1u);
    // The first sync settled the row, so a second one finds nothing to send and the count has to
    // stay at 1.
    OFOfflineService::sharedInstance()->sendPendingData("7");
    idle(0.2);
    EXPECT_EQ(requests(kServicesScores), 1u) << "nothing pending any more";
}

// Both sides of the limit are tried: 51200 bytes leave a pending blob, 51201 do not. Both scores
// still go out with has_blob set to 1, so that flag follows the blob passed in and not whether one
// waits for upload.
TEST_F(ScoreServices, BlobsUpTo51200BytesWaitForUploadLargerOnesDoNotButTheirScoreGoes) {
    std::string small(51200, 'a'), large(51201, 'b');
    OFHighScoreService::setHighScore(100, {}, {}, NSData::dataWithBytes(small.data(), small.size()), "834956", true,
                                     false, nullptr, nullptr);
    // Asked straight after the call, before the run loop turns, so the answer comes from what is
    // kept locally under this leaderboard and score.
    EXPECT_NE(OFHighScoreService::getPendingBlob("834956", 100), nullptr);
    OFHighScoreService::setHighScore(100, {}, {}, NSData::dataWithBytes(large.data(), large.size()), "741557", true,
                                     false, nullptr, nullptr);
    EXPECT_EQ(OFHighScoreService::getPendingBlob("741557", 100), nullptr);
    ASSERT_TRUE(waitFor([&] { return requests(kServicesScores) >= 1; }));
    // Only the first request is examined, so finding two flags in it also shows that both scores
    // travelled in the same batch.
    const auto request = server_->requestsTo(kServicesScores)[0];
    int hasBlob = 0;
    for (const auto& [name, value] : request.parameters)
        if (name == "high_scores[][has_blob]" && value == "1") ++hasBlob;
    EXPECT_EQ(hasBlob, 2) << "both scores are sent and announce their blob";
}

TEST_F(ScoreServices, APagesParametersFollowItsArguments) {
    // These scores are put on the server directly and not posted, so the log read below holds
    // nothing but the two page requests.
    server_->addScore({"7", "834956", 900, ""});
    server_->addScore({"8", "834956", 950, ""});
    // The compared user is empty, the friends flag false and the interval 0. Each of these leaves
    // its parameter out of the request instead of sending it blank.
    OFHighScoreService::getPage(1, 25, "834956", {}, false, true, 0, outcome_->onSuccess(), outcome_->onFailure());
    // Counting failures as well ends the wait at once when the page fails, and the next check then
    // reports it.
    ASSERT_TRUE(waitFor([&] { return outcome_->successes + outcome_->failures == 1; }));
    EXPECT_EQ(outcome_->successes, 1);
    // Issued only after the first page has ended, which fixes the order in the log: gets[0] is the
    // first call and gets[1] this one.
    OFHighScoreService::getPage(2, 10, "834956", "8", true, true, 7, outcome_->onSuccess(), outcome_->onFailure());
    ASSERT_TRUE(waitFor([&] { return outcome_->successes + outcome_->failures == 2; }));
    const auto gets = server_->requestsTo(kServicesScores);
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_FALSE(gets[0].hasParam("interval"));
    EXPECT_FALSE(gets[0].hasParam("compared_user_id"));
    EXPECT_FALSE(gets[0].hasParam("friends_leaderboard"));
    EXPECT_EQ(gets[1].param("interval"), "7");
    EXPECT_EQ(gets[1].param("compared_user_id"), "8");
    EXPECT_EQ(gets[1].param("friends_leaderboard"), "1");
    EXPECT_EQ(gets[1].param("follower_id"), "me");
    EXPECT_EQ(gets[1].param("page_size"), "10");
}

TEST_F(ScoreServices, WithTheServerDownScoresAndUnlocksStayPendingAndGoLater) {
    SocialTestServer::Fault down;
    down.dropConnection = true;
    server_->setFault(kServicesScores, down);
    server_->setFault(kServicesUnlocks, down);
    OFHighScoreService::setHighScore(300, {}, "834956", true, nullptr, nullptr);
    OFAchievementService::updateAchievement("974032", 100, false);
    // The server logs a request even when it drops the connection. Waiting for both attempts
    // matters, because the rows would also be pending if nothing had been tried yet.
    ASSERT_TRUE(waitFor([&] { return requests(kServicesScores) >= 1; }));
    ASSERT_TRUE(waitFor([&] { return requests(kServicesUnlocks) >= 1; }));
    // Gives the client time to handle the dropped connections, so that the checks below see the
    // state after the failure and not before it.
    idle(0.3);
    EXPECT_EQ(rows("834956", "7"), (std::vector<Row>{{300, true, ""}}));
    EXPECT_EQ(OFAchievementService::collectPendingAchievements("7").size(), 1u);

    server_->clearFaults();
    OFOfflineService::sharedInstance()->sendPendingData("7");
    // The score row is known to exist from the check above, so [0] is valid. Both kinds of record
    // have to settle from the one sync.
    ASSERT_TRUE(waitFor([&] {
        return !rows("834956", "7")[0].pending && OFAchievementService::collectPendingAchievements("7").empty();
    }));
    // The unlock was requested at least twice, once into the fault and once by the sync, yet the
    // server holds it a single time.
    ASSERT_EQ(server_->achievements().size(), 1u);
    EXPECT_EQ(server_->achievements()[0].achievementId, "974032");
}

// The route runs and stores the score in each case; only the reply goes
// wrong. A 2xx status line says the server took the post whatever follows,
// so the next login must not post it again; any other status leaves it
// pending, to go again, so that nothing is lost.
TEST_F(ScoreServices, APostWhoseReplyIsSpoiledGoesAgainOnlyWhenItsStatusWasNotTaken) {
    struct Case {
        const char* name;
        int status;
        // With cut the connection drops after the headers; with malformed the body arrives but
        // cannot be parsed as XML.
        bool cut, malformed;
        // Whether the post's own reply must end the pending state, before any later sync has run.
        bool settled;
    };
    const Case cases[] = {
        {"200, body cut", 200, true, false, true},
        {"201, body cut", 201, true, false, true},
        {"200, body unreadable", 200, false, true, true},
        {"500, body cut", 500, true, false, false},
    };
    // Each case needs a score better than the stored one, as a score that is not better makes no
    // request. The cases therefore use 110, 120, 130 and 140.
    int64_t score = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->clearFaults();
        // The log starts empty in each case, so the expected totals of 1 and 2 count this case's
        // posts alone.
        server_->clearLog();
        SocialTestServer::Fault spoiled;
        spoiled.status = c.status;
        spoiled.dropAfterHeaders = c.cut;
        spoiled.malformedXml = c.malformed;
        server_->setFault(kServicesScores, spoiled);
        score += 10;
        OFHighScoreService::setHighScore(score, {}, "834956", true, nullptr, nullptr);
        ASSERT_TRUE(waitFor([&] { return requests(kServicesScores) == 1; }));
        // The row from the case before is already settled. Comparing the score makes sure that the
        // pending flag read below belongs to this case's post.
        ASSERT_TRUE(waitFor([&] { return !rows("834956", "7").empty() && rows("834956", "7")[0].score == score; }));
        if (c.settled) {
            EXPECT_TRUE(waitFor([&] { return !rows("834956", "7")[0].pending; })) << "taken, yet still pending";
        } else {
            // The row is pending before the reply is handled too, so without the pause the check
            // would pass too early and prove nothing.
            idle(0.3);
            EXPECT_TRUE(rows("834956", "7")[0].pending);
        }

        // The next login sends what is pending, and only that.
        server_->clearFaults();
        OFOfflineService::sharedInstance()->sendPendingData("7");
        // Where the reply already settled the row this ends at once. After the 500 it waits for
        // the sync's repeat to be accepted.
        ASSERT_TRUE(waitFor([&] { return !rows("834956", "7")[0].pending; }));
        idle(0.3);
        // A 200 with its body cut gives one post and no repeat, so 1. The 500 gives its own post
        // and the one from the sync, so 2. The pause above lets a surplus post show up.
        EXPECT_EQ(requests(kServicesScores), c.settled ? 1u : 2u);
    }
}

TEST_F(ScoreServices, AnUnlockIsSentOnceAndClampedProgressFollowsTheStoredValue) {
    OFHighScoreService::sharedInstance();
    // 150 is clamped to 100, which makes it an unlock, so it is announced and sent at once instead
    // of waiting for a login.
    OFAchievementService::updateAchievement("974032", 150, true, outcome_->onSuccess(), outcome_->onFailure());
    ASSERT_TRUE(waitFor([&] { return outcome_->successes == 1; }));
    EXPECT_TRUE(shown("Achievement Unlocked!"));
    ASSERT_EQ(requests(kServicesUnlocks), 1u);
    // Only the first three characters are compared, so a decimal form such as 100.0 is accepted as
    // well.
    EXPECT_EQ(server_->requestsTo(kServicesUnlocks)[0].param("achievement_list[][percent_complete]").substr(0, 3),
              "100");
    // Waited for separately, since the success invocation alone does not show that the local
    // record is no longer pending.
    ASSERT_TRUE(waitFor([&] { return OFAchievementService::collectPendingAchievements("7").empty(); }))
        << "the server's answer settled it";

    OFNotification::sharedInstance()->clearShownTexts();
    // The stored value is already 100, so this does not raise it. The failure is counted before
    // the call returns, with no banner and no request.
    OFAchievementService::updateAchievement("974032", 100, true, outcome_->onSuccess(), outcome_->onFailure());
    EXPECT_EQ(outcome_->failures, 1);
    EXPECT_TRUE(OFNotification::sharedInstance()->shownTexts().empty());
    idle(0.2);
    EXPECT_EQ(requests(kServicesUnlocks), 1u);

    OFAchievementService::updateAchievement("974052", -5, false, outcome_->onSuccess(), outcome_->onFailure());
    EXPECT_EQ(outcome_->failures, 2) << "-5 counts as 0, which does not rise above nothing";
    OFAchievementService::updateAchievement("974052", 40, false, outcome_->onSuccess(), outcome_->onFailure());
    // 40 lies between 0 and 100, so it is stored as given. It is read before the run loop turns,
    // so it cannot have come from the server.
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974052", "7"), 40);
    idle(0.2);
    EXPECT_EQ(requests(kServicesUnlocks), 1u) << "progress below 100 waits for the next login";
}

TEST_F(ScoreServices, AnApprovedPlayerBeforeLoginIsRecordedUnderZeroAndSentAsTheFirstPlayers) {
    // Takes back the sign-in and the bootstrapping but not the approval given in set-up. The calls
    // below then have no player to record under and use "0".
    VuzoVedev::setLocalUser(OFUser::invalidUser());
    VuzoVedev::setSuccessfullyBootstrapped(false);
    // Checked as a precondition: with a remembered player the records would not be kept under "0".
    ASSERT_EQ(VuzoVedev::lastLoggedInUserId(), "0");
    OFAchievementService::updateAchievement("974032", 100, false);
    OFHighScoreService::setHighScore(42, {}, "834956", true, nullptr, nullptr);
    // Both values are read straight after the calls, so they are stored locally without any server
    // involved.
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("974032", "0"), 100);
    EXPECT_EQ(rows("834956", "0"), (std::vector<Row>{{42, true, ""}}));

    // The sync below names player 7 alone, so the records kept under "0" reach the server only if
    // they have passed to 7 by then. Signing in therefore has to come before it.
    signIn("7");
    VuzoVedev::setSuccessfullyBootstrapped(true);
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(waitFor([&] { return server_->scores().size() == 1 && server_->achievements().size() == 1; }));
    EXPECT_EQ(server_->scores()[0].userId, "7");
    EXPECT_EQ(server_->achievements()[0].userId, "7");
}

TEST_F(ScoreServices, ABatchTheServerTookTellsThePlayerOnlyOutsideTheLoginsSync) {
    struct Case {
        const char* what;
        std::vector<std::string> ids;
        bool syncOnly, serverDown;
        int notices;
    };
    // The notice needs more than one entry, a send outside the sync, and a server that took the
    // batch. The first case has all three, and each other case takes away exactly one.
    const Case cases[] = {
        {"two entries, sent on the game's word", {"974032", "974052"}, false, false, 1},
        {"two entries during the login's sync", {"974032", "974052"}, true, false, 0},
        {"a single entry", {"974032"}, false, false, 0},
        {"the server fails", {"974032", "974052"}, false, true, 0},
    };
    // A local update succeeds only when it raises the stored value, so the cases use 10, 20, 30
    // and 40.
    double percent = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only records the progress; the request is made by sendPendingAchievements below, which
        // is where the sync flag is passed.
        for (const std::string& id : c.ids) ASSERT_TRUE(OFAchievementService::localUpdateAchievement(id, "7", percent));
        percent += 10;
        if (c.serverDown) {
            SocialTestServer::Fault down;
            down.dropConnection = true;
            server_->setFault(kServicesUnlocks, down);
        }
        OFNotification::sharedInstance()->clearShownTexts();
        // A catcher of its own for each case, so that the wait for ended() cannot be met by an
        // earlier case's outcome.
        Ref<OutcomeCatcher> done = NSCreate<OutcomeCatcher>();
        ASSERT_NE(OFAchievementService::sendPendingAchievements("7", c.syncOnly, done->onSuccess(), done->onFailure()),
                  nullptr);
        ASSERT_TRUE(waitFor([&] { return done->ended() > 0; }));
        EXPECT_EQ(done->failures, c.serverDown ? 1 : 0);
        // Leaves time for a notice raised after the invocation, so that a wrong one is counted
        // too.
        idle(0.1);
        EXPECT_EQ(notices(kSubmittedNotice, 6, 4), c.notices);
        // A failed send must leave all its entries pending, 2 in that case; a batch the server
        // took leaves 0.
        EXPECT_EQ(OFAchievementService::collectPendingAchievements("7").size(), c.serverDown ? c.ids.size() : 0u);
        server_->clearFaults();
        // What a failed case left pending goes with the next one.
        if (c.serverDown) {
            // Sent with the sync flag set, so that this repeat raises no notice of its own.
            ASSERT_NE(OFAchievementService::sendPendingAchievements("7", true, nullptr, nullptr), nullptr);
        }
        // Leftovers would join the next case's batch, and the single entry would then no longer be
        // alone.
        ASSERT_TRUE(waitFor([&] { return OFAchievementService::collectPendingAchievements("7").empty(); }));
    }
}

// Takes the two steps apart: updateAchievements only fetches the server's page, and
// onAchievementUpdated, called by hand, stores it, raises the notice and runs the chained call.
TEST_F(ScoreServices, AnUpdatesAnswerIsStoredAndFinishedBeforeTheChainedCallRuns) {
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974032", "7", 100));
    ASSERT_TRUE(OFAchievementService::localUpdateAchievement("974052", "7", 30));
    // The server's real answer, not yet stored anywhere.
    OFAchievementService::updateAchievements({{"974032", 100}, {"974052", 30}}, outcome_->onSuccess(),
                                             outcome_->onFailure());
    ASSERT_TRUE(waitFor([&] { return outcome_->ended() > 0; }));
    ASSERT_EQ(outcome_->successes, 1);
    // The catcher's last holds a reference to the page, so this plain pointer stays valid as long
    // as outcome_ catches nothing else.
    auto* page = dynamic_cast<OFPaginatedSeries*>(outcome_->last.get());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->count(), 2u);
    // Both entries are still pending although the server has answered, so their settling further
    // down is the work of onAchievementUpdated.
    ASSERT_EQ(OFAchievementService::collectPendingAchievements("7").size(), 2u);

    OFNotification::sharedInstance()->clearShownTexts();
    Ref<OutcomeCatcher> next = NSCreate<OutcomeCatcher>();
    OFAchievementService::sharedInstance()->onAchievementUpdated(page, next->onSuccess(), true, true);
    ASSERT_TRUE(waitFor([&] { return next->successes == 1; }));
    EXPECT_EQ(next->last.get(), page) << "the chained call gets the page";
    // Checked without another wait once the chained call has run, so the page must have been
    // stored before that call.
    EXPECT_TRUE(OFAchievementService::collectPendingAchievements("7").empty());
    idle(0.1);
    EXPECT_EQ(notices(kSubmittedNotice, 6, 4), 0) << "during a sync";

    // The same page again, now outside a sync and with no chained call. Its entries were settled
    // already, yet the notice appears, so it does not depend on anything still being pending.
    OFAchievementService::sharedInstance()->onAchievementUpdated(page, nullptr, false, true);
    idle(0.1);
    EXPECT_EQ(notices(kSubmittedNotice, 6, 4), 1);
}

TEST_F(ScoreServices, EachScoreRequestShowsWhatItsKindAndSilenceAskFor) {
    struct Issued {
        std::string method;
        int requestType = -1;
        std::string notice;
        int noticeType = 0;
        // Compares all four fields, so one check per case covers method, request type, notice text
        // and notice type.
        bool operator==(const Issued&) const = default;
    };
    std::mutex lock;
    std::vector<Issued> issued;
    // Gone before what it writes to, however the test ends.
    struct ObserverReset {
        // Locals are destroyed in reverse order, so reset has to stay declared below lock and
        // issued, which the observer refers to.
        ~ObserverReset() { OFService::setActionObserver(nullptr); }
    } reset;
    OFService::setActionObserver(
        [&](const std::string& method, const std::string& path, int type, OFNotificationData* notice, bool) {
            // The path comes without the leading slash here, so kServicesScores would not match.
            // Requests to other paths are ignored.
            if (path != "client_applications/@me/high_scores.xml") return;
            std::lock_guard<std::mutex> guard(lock);
            // A request without a notice is recorded as "" and 0, which is what the neighbours and
            // by place cases expect.
            issued.push_back({method, type, notice ? notice->notificationText() : "", notice ? notice->notificationType() : 0});
        });
    auto batch = [](bool silently) {
        NSArray* entries = NSArray::arrayWithObject(OFHighScoreBatchEntry::entry("834956", {}, {}, nullptr, nullptr, 5));
        OFHighScoreService::submitHighScoreBatchArray(entries, {}, "Sent", silently, nullptr, nullptr);
    };
    struct Case {
        const char* what;
        std::function<void()> call;
        Issued expected;
    };
    // Silence changes the request type to 0 and nothing else: a page goes from 2 to 0 and a batch
    // from 1 to 0, each keeping its notice text and type.
    const Case cases[] = {
        {"a page", [] { OFHighScoreService::getPage(1, 25, "834956", {}, false, false, 0, nullptr, nullptr); },
         {"GET", 2, "Downloaded High Scores", 2}},
        {"a silent page", [] { OFHighScoreService::getPage(1, 25, "834956", {}, false, true, 0, nullptr, nullptr); },
         {"GET", 0, "Downloaded High Scores", 2}},
        {"the player's page",
         [] { OFHighScoreService::getPageWithLoggedInUserWithPageSize(10, "834956", false, nullptr, nullptr); },
         {"GET", 2, "Downloaded High Scores", 2}},
        {"the player's neighbours",
         [] { OFHighScoreService::getHighScoreNearCurrentUserForLeaderboard("834956", 2, 2, nullptr, nullptr); },
         {"GET", 0, "", 0}},
        {"by place", [] { OFHighScoreService::getHighScoresFromLocation(nullptr, 0, 1, "834956", {}, nullptr, nullptr); },
         {"GET", 2, "", 0}},
        {"across leaderboards", [] { OFHighScoreService::getAllHighScoresForLoggedInUser(nullptr, nullptr, "Mine"); },
         {"GET", 2, "Mine", 2}},
        {"across leaderboards, no message",
         [] { OFHighScoreService::getAllHighScoresForLoggedInUser(nullptr, nullptr, {}); },
         {"GET", 2, "Downloaded High Scores", 2}},
        {"a batch", [&] { batch(false); }, {"POST", 1, "Sent", 1}},
        {"a silent batch", [&] { batch(true); }, {"POST", 0, "Sent", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> guard(lock);
            issued.clear();
        }
        // Must run with the lock released: the observer takes it, and a std::mutex cannot be
        // locked twice by the same thread.
        c.call();
        std::lock_guard<std::mutex> guard(lock);
        // There is no wait before this, so the observer has to be told of the request before the
        // call returns.
        ASSERT_EQ(issued.size(), 1u);
        EXPECT_EQ(issued[0], c.expected);
    }
    // The loop waits for no replies, so this turns the run loop for them before the test ends.
    idle(0.3);
}
