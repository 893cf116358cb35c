// Walking a leaderboard through the loopback server: the page enumerator,
// the enumerator by score range, the leaderboard list and the achievement
// definitions, and the short score row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OFAbridgedHighScore.h"
#include "OFAchievement.h"
#include "OFAchievementService.h"
#include "OFDistributedScoreEnumerator.h"
#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardService.h"
#include "OFPaginatedSeries.h"
#include "OFScoreEnumerator.h"
#include "OFXmlElement.h"
#include "ScoreServerFixture.h"

namespace {
// Walks a board of 24 scores page by page and by score range, then reads leaderboards,
// achievements and score rows. Creating an enumerator already sends its first request, so
// delegates, scores and faults have to be in place before that. The enumerator tests follow a
// rhythm: move, wait until the listener holds the expected total of events, then check the page
// and the requests sent. The list tests use a catcher for success and failure instead, and the
// last two tests parse XML directly without the server.
constexpr const char* kPagesScores = "/client_applications/@me/high_scores.xml";

// What the enumerators told their delegate, in order.
struct PagesListener : OFScoreEnumeratorDelegate, OFDistributedScoreEnumeratorDelegate {
    std::vector<std::string> events;
    // Both kinds of enumerator record the same words, so a test can tell them apart only by using
    // one kind at a time.
    void didReceiveScoresOFScoreEnumerator(OFScoreEnumerator*) override { events.push_back("scores"); }
    void didFailReceiveScoresOFScoreEnumerator(OFScoreEnumerator*) override { events.push_back("failed"); }
    void didReceiveScoresOFDistributedScoreEnumerator(OFDistributedScoreEnumerator*) override {
        events.push_back("scores");
    }
    // The range test waits for this as its fourth event, for the range that comes back empty.
    void didReachLastPageOFDistributedScoreEnumerator(OFDistributedScoreEnumerator*) override {
        events.push_back("last");
    }
    void didFailReceiveScoresOFDistributedScoreEnumerator(OFDistributedScoreEnumerator*) override {
        events.push_back("failed");
    }
};

// Gives the scores in array order. A null array gives an empty list, and elements of another type
// are skipped.
std::vector<int64_t> pagesValues(NSArray* scores) {
    std::vector<int64_t> out;
    for (unsigned i = 0; scores && i < scores->count(); ++i)
        if (auto* s = dynamic_cast<OFHighScore*>(scores->objectAtIndex(i))) out.push_back(s->score);
    return out;
}

class ScorePages : public ScoreServerFixture {
protected:
    void SetUp() override {
        ScoreServerFixture::SetUp();
        // 23 scores of other players, 1000 down to 560 by 20; the player's 705 is 16th.
        for (int i = 0; i < 23; ++i) server_->addScore({"p" + std::to_string(i), "834956", 1000 - 20 * i, ""});
        // The 15 scores from 1000 down to 720 are better, which makes this one 16th of 24. With
        // ten a page it falls on page 2, and there are 3 pages.
        server_->addScore({"7", "834956", 705, ""});
        // Must be set before a test creates an enumerator, since the first page is requested on
        // creation.
        OFScoreEnumerator::setDelegate(&listener_);
        OFDistributedScoreEnumerator::setDelegate(&listener_);
    }
    void TearDown() override {
        // The listener is a member of the fixture, so the classes must let go of it before it is
        // destroyed.
        OFScoreEnumerator::setDelegate(nullptr);
        OFDistributedScoreEnumerator::setDelegate(nullptr);
        ScoreServerFixture::TearDown();
    }
    // Here n counts from the start of the test, not from the previous call, so each step waits for
    // a total one higher than the last.
    bool events(std::size_t n) { return waitFor([&] { return listener_.events.size() >= n; }); }

    PagesListener listener_;
};

TEST_F(ScorePages, TheEnumeratorWalksPagesWithinTheTotalAndFindsThePlayersPage) {
    Ref<OFScoreEnumerator> pages = NSMakeAutoreleased<OFScoreEnumerator>(
        [](OFScoreEnumerator* e) { return e->initWithLeaderboardId("834956", 10, 0); });
    // The page number is already 1 while its scores are still on the way.
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_FALSE(pages->hasScores());
    pages->jumpToPage(3);
    EXPECT_EQ(pages->currentPage(), 1) << "refused before the first page has arrived";
    ASSERT_TRUE(events(1));
    EXPECT_EQ(requests(kPagesScores), 1u);
    // 24 scores at ten a page make 2.4 pages, rounded up to 3.
    EXPECT_EQ(pages->totalPages(), 3);
    EXPECT_EQ(pagesValues(pages->scores()).front(), 1000);
    EXPECT_EQ(pages->scores()->count(), 10u);
    EXPECT_FALSE(pages->isCurrentUserPage());
    // The handle is dropped once the answer is in, so a null handle means that no page is being
    // loaded.
    EXPECT_EQ(pages->activeRequest(), nullptr);

    EXPECT_FALSE(pages->previousPage()) << "already on page 1";
    EXPECT_TRUE(pages->nextPage());
    ASSERT_TRUE(events(2));
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_TRUE(pages->isCurrentUserPage()) << "705 is the 16th score";
    EXPECT_TRUE(pages->nextPage());
    ASSERT_TRUE(events(3));
    // Places 21 to 24. The player's 705 pushes the scores below it down one place, so the page
    // starts at 620 and not at 600.
    EXPECT_EQ(pagesValues(pages->scores()), (std::vector<int64_t>{620, 600, 580, 560}));
    EXPECT_FALSE(pages->nextPage()) << "no page after the last";
    // Gives the refused moves time to show a stray request. The three requests counted next are
    // the three pages that loaded.
    idle(0.2);
    EXPECT_EQ(requests(kPagesScores), 3u);

    // The caller gives no page number: the request asks for the page near "me", and the enumerator
    // moves from page 3 to page 2.
    pages->pageWithCurrentUser();
    ASSERT_TRUE(events(4));
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_TRUE(pages->isCurrentUserPage());
    const auto near = server_->requestsTo(kPagesScores).back();
    EXPECT_EQ(near.param("near_user_id"), "me");
    EXPECT_EQ(near.param("page_size"), "10");

    // Changing the size loads again at once and goes back to page 1, because the old page number
    // no longer marks the same places. 24 scores at five a page make 5 pages.
    pages->setPageSize(5);
    ASSERT_TRUE(events(5));
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(pages->totalPages(), 5);
    EXPECT_EQ(server_->requestsTo(kPagesScores).back().param("page_size"), "5");
}

TEST_F(ScorePages, FriendsOnlyAndAFailedPageReachTheDelegate) {
    Ref<OFScoreEnumerator> friends = NSMakeAutoreleased<OFScoreEnumerator>(
        [](OFScoreEnumerator* e) { return e->initWithLeaderboardId("834956", 25, 1); });
    // The friends page has to arrive before the fault is set below, or it could be hit by it.
    ASSERT_TRUE(events(1));
    const auto request = server_->requestsTo(kPagesScores).back();
    EXPECT_EQ(request.param("friends_leaderboard"), "1");
    EXPECT_EQ(request.param("follower_id"), "me");
    // hasParam is used because the parameter must be missing altogether, not just empty.
    EXPECT_FALSE(request.hasParam("interval"));

    SocialTestServer::Fault broken;
    broken.status = 500;
    // Set before the next enumerator is created, because creation sends the request that is meant
    // to fail.
    server_->setFault(kPagesScores, broken);
    Ref<OFScoreEnumerator> failing = NSMakeAutoreleased<OFScoreEnumerator>(
        [](OFScoreEnumerator* e) { return e->initWithLeaderboardId("834956", 25, 0); });
    ASSERT_TRUE(events(2));
    EXPECT_EQ(listener_.events.back(), "failed");
    // A failure also drops the handle, and the page total stays 0 because no page has told it.
    EXPECT_EQ(failing->activeRequest(), nullptr);
    EXPECT_EQ(failing->totalPages(), 0);
}

TEST_F(ScorePages, ANewPageCancelsTheRequestForThePreviousOne) {
    Ref<OFScoreEnumerator> pages = NSMakeAutoreleased<OFScoreEnumerator>(
        [](OFScoreEnumerator* e) { return e->initWithLeaderboardId("834956", 10, 0); });
    // The first page must be in before the hold is set. Otherwise its answer could be held too,
    // and no total would be known to move within.
    ASSERT_TRUE(events(1));
    // The second page's answer waits until the third was asked for.
    SocialTestServer::Fault held;
    held.hold = true;
    server_->setFault(kPagesScores, held);
    EXPECT_TRUE(pages->nextPage());
    // Keeping a reference stops the old handle's address from being reused, so the comparison with
    // the new handle means something.
    Ref<OFRequestHandle> second = pages->activeRequest();
    ASSERT_TRUE(second);
    // The request must have reached the server, so that the next move cancels one that is really
    // under way.
    ASSERT_TRUE(waitFor([&] { return server_->heldCount(kPagesScores) == 1; }));
    // The page number moves when a page is asked for, not when it arrives, so this second step
    // goes on from 2 to 3.
    EXPECT_TRUE(pages->nextPage());
    EXPECT_NE(pages->activeRequest(), second.get());
    // Both answers are now waiting and are released together, so the old one would have its chance
    // to arrive if it were not cancelled.
    ASSERT_TRUE(waitFor([&] { return server_->heldCount(kPagesScores) == 2; }));
    server_->releaseHeld(kPagesScores);
    ASSERT_TRUE(events(2));
    ASSERT_TRUE(server_->waitForRequests(kPagesScores, 3));
    // Leaves time for a late answer. Two events are right: the first page and the third.
    idle(0.8);
    EXPECT_EQ(listener_.events.size(), 2u) << "the cancelled page never arrives";
    EXPECT_EQ(pages->currentPage(), 3);
    EXPECT_EQ(pagesValues(pages->scores()).front(), 620);
}

TEST_F(ScorePages, TheRangeEnumeratorKeepsPagesAndStopsAtTheFirstEmptyOne) {
    // Ranges of 200 from 500 up: [500,700) [700,900) [900,1100) [1100,...) empty.
    Ref<OFDistributedScoreEnumerator> ranges = NSMakeAutoreleased<OFDistributedScoreEnumerator>(
        [&](OFDistributedScoreEnumerator* e) { return e->initWithLeaderboardId("834956", 25, 200, 500, &listener_); });
    ASSERT_TRUE(events(1));
    // The path carries the start 500, the width 200 and the page size 25 that were given on
    // creation.
    const auto first = server_->requestsTo("/leaderboards/834956/high_scores/range/500/200/1/25.xml");
    ASSERT_EQ(first.size(), 1u);
    // The upper bound is excluded: 700 belongs to the next range, so this one starts at 680.
    EXPECT_EQ(pagesValues(ranges->scores()), (std::vector<int64_t>{680, 660, 640, 620, 600, 580, 560}));
    // The largest 32-bit int stands for an end not yet known. It is replaced by 4 when the fourth
    // range turns out empty.
    EXPECT_EQ(ranges->lastPage(), 2147483647);

    EXPECT_TRUE(ranges->nextPage());
    ASSERT_TRUE(events(2));
    EXPECT_EQ(pagesValues(ranges->scores()).front(), 880);
    EXPECT_EQ(ranges->scores()->count(), 11u) << "ten of others and the player's 705";
    EXPECT_TRUE(ranges->nextPage());
    ASSERT_TRUE(events(3));
    EXPECT_TRUE(ranges->nextPage());
    ASSERT_TRUE(events(4));
    EXPECT_EQ(listener_.events.back(), "last");
    EXPECT_EQ(ranges->lastPage(), 4);
    // An empty page that has arrived still counts as having scores, so hasScores() tells loaded
    // from not loaded, and count() tells whether there is anything in it.
    EXPECT_TRUE(ranges->hasScores());
    EXPECT_EQ(ranges->scores()->count(), 0u);

    // Going back to a kept page still tells the delegate, so the game can redraw in the same way
    // as after a download.
    EXPECT_TRUE(ranges->previousPage());
    ASSERT_TRUE(events(5));
    EXPECT_EQ(ranges->currentPage(), 3);
    EXPECT_EQ(listener_.events.back(), "scores");
    // Before the end was known this same step was allowed. Now page 4 is known to be empty, so
    // page 3 is the last one that can be reached by it.
    EXPECT_FALSE(ranges->nextPage()) << "the next page is the empty one";
    ranges->jumpToPage(1);
    ASSERT_TRUE(events(6));
    EXPECT_EQ(pagesValues(ranges->scores()).front(), 680);
    ranges->jumpToPage(0);
    EXPECT_EQ(ranges->currentPage(), 1) << "pages start at 1";
    idle(0.2);
    // Each range has its own path, so the whole log is searched for the common part. Four requests
    // match the four ranges, and the returns to pages 3 and 1 add none.
    std::size_t rangeRequests = 0;
    for (const auto& r : server_->requestLog())
        if (r.path.find("/high_scores/range/") != std::string::npos) ++rangeRequests;
    EXPECT_EQ(rangeRequests, 4u) << "kept pages were shown again without a request";
}

TEST_F(ScorePages, LeaderboardsComeWithThePlayersAndTheComparedPlayersScores) {
    server_->defineLeaderboard({"834956", "Cave", true});
    server_->defineLeaderboard({"741557", "Sprint", false});
    server_->addScore({"8", "741557", 30, ""});
    server_->addScore({"7", "741557", 42, ""});
    // A second score of the same player, lower than 42, shows that the board's order decides which
    // one is the best.
    server_->addScore({"7", "741557", 35, ""});
    Ref<OutcomeCatcher> got = NSCreate<OutcomeCatcher>();
    OFLeaderboardService::getLeaderboardsForApplication({}, "8", got->onSuccess(), got->onFailure());
    // ended() is also reached by a failure, so the wait does not run out for nothing, and the
    // success is checked afterwards.
    ASSERT_TRUE(waitFor([&] { return got->ended() > 0; }));
    ASSERT_EQ(got->successes, 1);
    auto* list = dynamic_cast<OFPaginatedSeries*>(got->last.get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);
    auto* cave = dynamic_cast<OFLeaderboard*>(list->objectAtIndex(0));
    auto* sprint = dynamic_cast<OFLeaderboard*>(list->objectAtIndex(1));
    ASSERT_TRUE(cave && sprint);
    EXPECT_EQ(cave->name, "Cave");
    EXPECT_TRUE(cave->descendingScoreOrder);
    ASSERT_TRUE(cave->currentUserScore);
    EXPECT_EQ(cave->currentUserScore->score, 705);
    EXPECT_EQ(cave->currentUserScore->rank, 16);
    EXPECT_FALSE(cave->isComparison()) << "player 8 has no score there";
    EXPECT_FALSE(sprint->descendingScoreOrder);
    ASSERT_TRUE(sprint->currentUserScore);
    EXPECT_EQ(sprint->currentUserScore->score, 35) << "lower is better on an ascending board";
    ASSERT_TRUE(sprint->isComparison());
    EXPECT_EQ(sprint->comparedUserScore->score, 30);
    const auto request = server_->requestsTo("/client_applications/@me/leaderboards.xml");
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].param("compared_user_id"), "8");

    // Offline the list comes from the offline store.
    VuzoVedev::setSuccessfullyBootstrapped(false);
    Ref<OutcomeCatcher> local = NSCreate<OutcomeCatcher>();
    OFLeaderboardService::getLeaderboardsForApplication({}, {}, local->onSuccess(), local->onFailure());
    ASSERT_TRUE(waitFor([&] { return local->ended() > 0; }));
    EXPECT_EQ(local->successes, 1);
    // The count is still 1, which shows that the offline list was made without asking the server.
    EXPECT_EQ(server_->requestsTo("/client_applications/@me/leaderboards.xml").size(), 1u);
}

TEST_F(ScorePages, AchievementDefinitionsCarryTheProgressOfBothPlayers) {
    server_->defineAchievement({"974032", "First flight", "Fly once", 10});
    server_->defineAchievement({"974052", "Deep cave", "Reach 1000 m", 20});
    // Progress is a percentage: 100 unlocks, while 40 stays locked. Player 8 gets no entry for
    // this achievement, which must read as not unlocked.
    server_->setAchievement({"7", "974032", 100});
    server_->setAchievement({"7", "974052", 40});
    server_->setAchievement({"8", "974052", 100});
    Ref<OutcomeCatcher> got = NSCreate<OutcomeCatcher>();
    OFAchievementService::getAchievementsForApplication("@me", "8", 1, true, got->onSuccess(), got->onFailure());
    ASSERT_TRUE(waitFor([&] { return got->ended() > 0; }));
    ASSERT_EQ(got->successes, 1);
    auto* list = dynamic_cast<OFPaginatedSeries*>(got->last.get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);
    auto* first = dynamic_cast<OFAchievement*>(list->objectAtIndex(0));
    auto* deep = dynamic_cast<OFAchievement*>(list->objectAtIndex(1));
    ASSERT_TRUE(first && deep);
    EXPECT_EQ(first->title, "First flight");
    EXPECT_TRUE(first->isUnlocked());
    EXPECT_FALSE(first->isUnlockedByComparedToUser);
    EXPECT_DOUBLE_EQ(deep->percentComplete, 40);
    EXPECT_TRUE(deep->isUnlockedByComparedToUser);
    const auto request = server_->requestsTo("/client_applications/@me/achievement_definitions.xml");
    ASSERT_EQ(request.size(), 1u);
    EXPECT_FALSE(request[0].hasParam("by_app")) << "\"@me\" is the game itself";
    EXPECT_EQ(request[0].param("per_page"), "25");
    EXPECT_EQ(request[0].param("get_unlocked_info"), "1");
    EXPECT_EQ(request[0].param("compared_to_user_id"), "8");
}

TEST_F(ScorePages, AShortScoreRowReadsItsFieldsAndShowsTheNumberWithoutText) {
    struct Case {
        const char* xml;
        int64_t score;
        std::string shown, userName;
        unsigned gamerScore;
    };
    // The first score does not fit in 32 bits and has no text, so its digits are shown. The second
    // has a text that wins over its number, an empty name, and a gamer score of -4 that must
    // become 0, because the field is unsigned.
    const Case cases[] = {
        {"<abridged_score><score>9000000000</score><leaderboard_id>834956</leaderboard_id><user_id>7</user_id>"
         "<user_name>Seven</user_name><user_gamer_score>120</user_gamer_score></abridged_score>",
         9000000000LL, "9000000000", "Seven", 120},
        {"<abridged_score><score>-3</score><display_text>3 s</display_text><user_name></user_name>"
         "<user_gamer_score>-4</user_gamer_score></abridged_score>",
         -3, "3 s", "", 0},
    };
    for (const Case& c : cases) {
        // The row is wrapped because the reader returns a series made from the elements inside the
        // root.
        const std::string xml = std::string("<abridged_scores>") + c.xml + "</abridged_scores>";
        OFPaginatedSeries* read =
            OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()),
                                         OFHighScoreService::sharedInstance()->knownResources());
        ASSERT_TRUE(read && read->count() == 1) << c.xml;
        // The cast checks that the element name led to the right class, not just that something
        // was read.
        auto* row = dynamic_cast<OFAbridgedHighScore*>(read->objectAtIndex(0));
        ASSERT_TRUE(row) << c.xml;
        EXPECT_EQ(row->score, c.score) << c.xml;
        EXPECT_EQ(row->displayText(), c.shown) << c.xml;
        EXPECT_EQ(row->userName, c.userName) << c.xml;
        EXPECT_EQ(row->userGamerScore, c.gamerScore) << c.xml;
    }
}

TEST_F(ScorePages, AScoreReadsItsGameCenterTimeLocationAndUploadForm) {
    const std::string xml =
        "<high_scores><high_score><id>9</id><score>120</score><leaderboard_id>834956</leaderboard_id>"
        "<gamecenter_timestamp>1700000000</gamecenter_timestamp><lat>51.5</lat><lng>-0.25</lng>"
        "<distance>3.5</distance><blob_upload_parameters><action>http://127.0.0.1:1/storage/upload</action>"
        "<key>blobs/k</key><AWSAccessKeyId>id</AWSAccessKeyId><acl>public-read</acl><policy>p</policy>"
        "<signature>s</signature></blob_upload_parameters></high_score>"
        "<high_score><id>10</id><score>1</score><gamecenter_timestamp>-5</gamecenter_timestamp></high_score>"
        "</high_scores>";
    OFPaginatedSeries* read = OFResource::resourcesFromXml(
        OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()), OFHighScoreService::sharedInstance()->knownResources());
    ASSERT_TRUE(read && read->count() == 2);
    auto* score = dynamic_cast<OFHighScore*>(read->objectAtIndex(0));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->gameCenterSeconds, 1700000000u);
    EXPECT_DOUBLE_EQ(score->latitude, 51.5);
    EXPECT_DOUBLE_EQ(score->longitude, -0.25);
    EXPECT_DOUBLE_EQ(score->distance, 3.5);
    ASSERT_TRUE(score->blobUploadParameters);
    EXPECT_EQ(score->blobUploadParameters->key(), "blobs/k");
    EXPECT_EQ(score->blobUploadParameters->signature(), "s");
    // -1 marks a score without a rank, as neither score in this XML carries one.
    EXPECT_EQ(score->rank, -1) << "not ranked by the reply";
    // A negative timestamp is read as 0 and does not wrap around to a huge unsigned number.
    EXPECT_EQ(dynamic_cast<OFHighScore*>(read->objectAtIndex(1))->gameCenterSeconds, 0u);
}

}  // namespace
