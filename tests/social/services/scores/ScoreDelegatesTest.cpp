// The game's side of scores and leaderboards: the class-wide delegates of
// OFHighScore, OFLeaderboard and OFAbridgedHighScore hear each outcome with
// its object, against the loopback server and the offline store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlobStoreTestServer.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "OFAbridgedHighScore.h"
#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFLeaderboard.h"
#include "PngBytes.h"
#include "ScoreServerFixture.h"
#include "UIKit/UIImage.h"

namespace {
// Drives the score classes as a game would and checks what their delegates hear. One recorder is
// installed on three classes and turns each callback into a short text, so one comparison covers
// the outcome, the object and the order. Callbacks may come later than the call, so a test acts,
// takes the new events with next(), and then looks at what the loopback server received.
// Submissions and downloads share the path below, so the latest request has to be read before
// another one is made.
constexpr const char* kDelegatesScores = "/client_applications/@me/high_scores.xml";

// Joins the scores with single spaces, as in "700 640 10". A null array gives an empty string, and
// elements of another type are skipped.
std::string valuesOf(NSArray* scores) {
    std::string out;
    for (unsigned i = 0; scores && i < scores->count(); ++i)
        if (auto* s = dynamic_cast<OFHighScore*>(scores->objectAtIndex(i)))
            out += (out.empty() ? "" : " ") + std::to_string(s->score);
    return out;
}

struct DelegatesRecorder : OFHighScoreDelegate, OFLeaderboardDelegate, OFAbridgedHighScoreDelegate {
    std::vector<std::string> events;
    void didGetHighScoresNearCurrentUser(NSArray* s) override { events.push_back("near " + valuesOf(s)); }
    void didFailGetHighScoresNearCurrentUser() override { events.push_back("near failed"); }
    void didSubmit(OFHighScore* s) override { events.push_back("submitted " + std::to_string(s->score)); }
    void didFailSubmit(OFHighScore* s) override { events.push_back("not submitted " + std::to_string(s->score)); }
    void didDownloadBlob(OFHighScore* s) override {
        // Copies the bytes into the event, so the text stays valid after the score and its blob
        // are gone.
        events.push_back("blob " + (s->blob ? std::string(s->blob->view()) : std::string("none")));
    }
    void didFailDownloadBlob(OFHighScore* s) override { events.push_back("no blob " + std::to_string(s->score)); }
    void didDownloadHighScores(NSArray* s, OFLeaderboard* b) override {
        events.push_back("board " + b->resourceId() + ": " + valuesOf(s));
    }
    void didFailDownloadHighScoresOFLeaderboard(OFLeaderboard* b) override {
        events.push_back("board failed " + b->resourceId());
    }
    void didGetProfilePicture(UIImage* i, OFAbridgedHighScore* s) override {
        const CGSize size = i->size();
        // The sizes are cast to int because std::to_string would write a floating-point 4 as
        // "4.000000" and the expected text is "4x3".
        events.push_back("picture of " + s->userName + " " + std::to_string(static_cast<int>(size.width)) + "x" +
                         std::to_string(static_cast<int>(size.height)));
    }
    void didFailGetProfilePictureOFAbridgedHighScore(OFAbridgedHighScore* s) override {
        events.push_back("no picture of " + s->userName);
    }
};

class ScoreDelegates : public ScoreServerFixture {
protected:
    void SetUp() override {
        ScoreServerFixture::SetUp();
        // The delegates belong to the classes, not to objects, so they must be set again for each
        // test's new recorder.
        OFHighScore::setDelegate(&recorder_);
        OFLeaderboard::setDelegate(&recorder_);
        OFAbridgedHighScore::setDelegate(&recorder_);
    }
    // Clears the class-wide pointers while recorder_ still exists. It dies with the fixture object
    // after each test, and a pointer left behind would dangle.
    void TearDown() override {
        OFHighScore::setDelegate(nullptr);
        OFLeaderboard::setDelegate(nullptr);
        OFAbridgedHighScore::setDelegate(nullptr);
        ScoreServerFixture::TearDown();
    }
    // The events after the first `seen`, once there are n more.
    std::vector<std::string> next(std::size_t n) {
        // The result of the wait is not checked here: if the events do not come, the list is
        // shorter and the caller's comparison fails.
        waitFor([&] { return recorder_.events.size() >= seen_ + n; });
        // Takes everything past the mark, not just n events, so an unexpected extra callback also
        // fails the caller's exact comparison.
        std::vector<std::string> out(recorder_.events.begin() + static_cast<long>(seen_), recorder_.events.end());
        seen_ = recorder_.events.size();
        return out;
    }
    DelegatesRecorder recorder_;
    // Index of the first event that next() has not yet returned.
    std::size_t seen_ = 0;
};

TEST_F(ScoreDelegates, ALeaderboardSubmitsRemembersAndDownloadsItsScores) {
    Ref<OFLeaderboard> board = OFLeaderboard::leaderboard("834956");
    ASSERT_TRUE(board);
    EXPECT_EQ(OFLeaderboard::leaderboard("999"), nullptr);
    bool listed = false;
    for (unsigned i = 0; i < OFLeaderboard::leaderboards()->count(); ++i)
        if (auto* b = dynamic_cast<OFLeaderboard*>(OFLeaderboard::leaderboards()->objectAtIndex(i)))
            listed |= b->resourceId() == "741557";
    EXPECT_TRUE(listed);
    EXPECT_EQ(board->highScoreForCurrentUser(), nullptr) << "no score yet";

    // A score submitted through the object: recorded, then sent.
    Ref<OFHighScore> score = NSMakeAutoreleased<OFHighScore>([](OFHighScore* s) { return s->initForSubmissionWithScore(640); });
    score->submitTo(board.get());
    EXPECT_EQ(next(1), (std::vector<std::string>{"submitted 640"}));
    // The event and the request are awaited separately, because an event does not prove a send:
    // the score of 10 below is also reported as submitted.
    ASSERT_TRUE(waitFor([&] { return requests(kDelegatesScores) == 1; }));
    ASSERT_TRUE(board->highScoreForCurrentUser());
    EXPECT_EQ(board->highScoreForCurrentUser()->score, 640);

    // A worse one is kept among the ten best but never sent.
    Ref<OFHighScore> worse = NSMakeAutoreleased<OFHighScore>([](OFHighScore* s) { return s->initForSubmissionWithScore(10); });
    worse->submitTo(board.get());
    EXPECT_EQ(next(1), (std::vector<std::string>{"submitted 10"}));
    // A request that should not happen cannot be waited for, so the run loop gets a little time in
    // which a stray one would show up.
    idle(0.2);
    EXPECT_EQ(requests(kDelegatesScores), 1u);
    // Submitting through the board is expected to add no event: the exact comparison after the
    // first download would otherwise also contain "submitted 700".
    board->submitScore(NSMakeAutoreleased<OFHighScore>([](OFHighScore* s) { return s->initForSubmissionWithScore(700); }));
    ASSERT_TRUE(waitFor([&] { return requests(kDelegatesScores) == 2; }));
    EXPECT_EQ(board->highScoreForCurrentUser()->score, 700);
    // Best first, and 10 is included although it was not sent.
    EXPECT_EQ(valuesOf(board->locallySubmittedScores()), "700 640 10");

    NSArray* bests = OFHighScore::allHighScoresForCurrentUser();
    EXPECT_EQ(valuesOf(bests), "700") << "the other board has no score of the player";

    // The first page, everyone's and friends only (the server keeps each score it was sent).
    server_->addScore({"8", "834956", 900, ""});
    EXPECT_NE(board->downloadHighScoresWithFilter(0), nullptr);
    // 900 is the other player's, 700 and 640 were sent from here, and 10 is missing because the
    // server did not receive it.
    EXPECT_EQ(next(1), (std::vector<std::string>{"board 834956: 900 700 640"}));
    auto sent = server_->requestsTo(kDelegatesScores).back();
    EXPECT_EQ(sent.param("friends_leaderboard"), "");
    EXPECT_EQ(sent.param("page_size"), "25");
    board->downloadHighScoresWithFilter(1);
    // Waits for the friends page and uses up its event, so that the comparison after the fault
    // starts clean.
    next(1);
    EXPECT_EQ(board->filter, 1);
    EXPECT_EQ(server_->requestsTo(kDelegatesScores).back().param("friends_leaderboard"), "1");

    server_->setFault(kDelegatesScores, SocialTestServer::Fault{.status = 500});
    board->downloadHighScoresWithFilter(0);
    EXPECT_EQ(next(1), (std::vector<std::string>{"board failed 834956"}));
}

TEST_F(ScoreDelegates, ScoresNearThePlayerAndBlobsReachTheDelegate) {
    server_->addScore({"8", "834956", 900, ""});
    server_->addScore({"7", "834956", 640, ""});
    server_->addScore({"9", "834956", 100, ""});
    Ref<OFLeaderboard> board = OFLeaderboard::leaderboard("834956");
    // One better and one worse neighbour are asked for, so the player's 640 comes between 900 and
    // 100.
    EXPECT_NE(OFHighScore::getHighScoresNearCurrentUserForLeaderboard(board.get(), 1, 1), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"near 900 640 100"}));
    // A missing leaderboard is reported through the delegate, not passed over in silence.
    OFHighScore::getHighScoresNearCurrentUserForLeaderboard(nullptr, 1, 1);
    EXPECT_EQ(next(1), (std::vector<std::string>{"near failed"}));

    // Blobs: none at all fails at once, one in hand succeeds at once, one on the server is fetched.
    Ref<OFHighScore> bare = NSMakeAutoreleased<OFHighScore>([](OFHighScore* s) { return s->initForSubmissionWithScore(1); });
    // A null handle means there is no request to follow, yet the delegate still hears the outcome.
    EXPECT_EQ(bare->downloadBlob(), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"no blob 1"}));
    // The length 4 leaves out the terminating zero, so the blob reads back as exactly "held".
    bare->_setBlob(NSData::dataWithBytes("held", 4));
    EXPECT_EQ(bare->downloadBlob(), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"blob held"}));

    BlobStoreTestServer store;
    store.putObject("replay.bin", "flight path");
    Ref<OFHighScore> remote = NSMakeAutoreleased<OFHighScore>([](OFHighScore* s) { return s->initForSubmissionWithScore(2); });
    remote->setBlobUrl(store.objectUrl("replay.bin"));
    // With a URL and no blob in hand a request is needed, so this time a handle comes back.
    EXPECT_NE(remote->downloadBlob(), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"blob flight path"}));
}

TEST_F(ScoreDelegates, AShortScoreRowsPictureComesWithItsRow) {
    BlobStoreTestServer images;
    images.putObject("face.png", pngBytes(4, 3));
    // This object downloads normally but is no image, so it tests the decoding step and not the
    // transfer.
    images.putObject("junk.png", "not a picture");
    struct Case {
        std::string object, name, expected;
    } cases[] = {{"face.png", "Ann", "picture of Ann 4x3"}, {"junk.png", "Bo", "no picture of Bo"},
                 {"", "Cy", "no picture of Cy"}};
    for (const Case& c : cases) {
        Ref<OFAbridgedHighScore> row = NSCreate<OFAbridgedHighScore>();
        row->setUserName(c.name);
        // The third case leaves the URL unset, so the row has nothing to fetch and must report
        // failure.
        if (!c.object.empty()) row->setUserProfilePictureUrl(images.objectUrl(c.object));
        row->getProfilePicture();
        // The row is held until its event has arrived, and using up one event per case keeps the
        // cases apart.
        EXPECT_EQ(next(1), (std::vector<std::string>{c.expected})) << c.name;
    }
}

}  // namespace
