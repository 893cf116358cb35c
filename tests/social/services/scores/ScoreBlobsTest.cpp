// Score blobs against the loopback server: the upload to the storage form
// the server hands out, the row settled by it, the retry through the next
// synchronisation, the download, and the report of a blob storage lost.
#include <gtest/gtest.h>

#include "Foundation/NSData.h"
#include "OFHighScore.h"
#include "OFHighScoreService.h"
#include "OFOfflineService.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "ScoreServerFixture.h"

namespace {
constexpr const char* kBlobsScores = "/client_applications/@me/high_scores.xml";

// Bytes that no compression or text handling leaves unchanged by accident.
std::string pattern(std::size_t n, unsigned seed) {
    // A linear congruential generator: the same seed gives the same bytes, so a failing run can be
    // repeated. The bytes come from bits 16 to 23, because the lowest bits of such a generator
    // repeat after a few steps. With seed 1 the first state is 0x41C67EA6 and the first byte 0xC6.
    // Unsigned overflow wraps by definition.
    std::string s(n, '\0');
    unsigned x = seed;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}
// The size is passed along, so zero bytes inside the pattern don't cut the data short.
NSData* blobsData(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }
}  // namespace

class ScoreBlobs : public ScoreServerFixture {
protected:
    // The first page of a leaderboard, as the client reads it.
    OFHighScore* firstScore(const std::string& board) {
        // Returns null if no answer comes, the answer is not a series, or the page is empty.
        // Callers therefore assert the result before using it.
        Ref<OutcomeCatcher> page = NSCreate<OutcomeCatcher>();
        OFHighScoreService::getPage(1, 25, board, {}, false, true, 0, page->onSuccess(), page->onFailure());
        if (!waitFor([&] { return page->ended() > 0; })) return nullptr;
        auto* series = dynamic_cast<OFPaginatedSeries*>(page->last.get());
        if (!series || series->count() == 0) return nullptr;
        // The global page comes in sections: everyone's scores are the last.
        if (auto* last = dynamic_cast<OFTableSectionDescription*>(series->objectAtIndex(series->count() - 1)))
            series = last->page();
        if (!series || series->count() == 0) return nullptr;
        OFHighScore* score = dynamic_cast<OFHighScore*>(series->objectAtIndex(0));
        // The local catcher that holds the answer is gone when this method returns. This reference
        // keeps the returned score alive, but only until the next call replaces it, so a test must
        // be done with one score before it asks for another.
        kept_ = score;
        return score;
    }

    Ref<NSObject> kept_;
};

TEST_F(ScoreBlobs, ABlobAtTheLimitReachesStorageAndSettlesItsRowOneByteMoreDoesNot) {
    // 51200 bytes is 50 times 1024, the largest blob that is uploaded; the second is one byte
    // longer. Different seeds keep the two contents apart.
    const std::string small = pattern(51200, 1), large = pattern(51201, 2);
    OFHighScoreService::setHighScore(100, {}, {}, blobsData(small), "834956", true, false, nullptr, nullptr);
    OFHighScoreService::setHighScore(200, {}, {}, blobsData(large), "741557", true, false, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return server_->storedBlobs().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !rows("834956", "7").empty() && !rows("834956", "7")[0].pending; }))
        << "the upload settles the row";
    ASSERT_TRUE(waitFor([&] { return !rows("741557", "7").empty() && !rows("741557", "7")[0].pending; }))
        << "the score without an upload is settled by the server's copy";
    EXPECT_EQ(server_->scores().size(), 2u) << "both scores were sent";
    // Both rows are settled by now. The pause gives a late upload of the large blob time to show
    // up before the count is checked again.
    idle(0.3);
    EXPECT_EQ(server_->storedBlobs().size(), 1u) << "the large blob never went to storage";
    const auto uploads = server_->requestsTo("/storage/upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].status, 204);

    // What storage holds comes back whole through the score's download.
    OFHighScore* score = firstScore("834956");
    ASSERT_TRUE(score);
    ASSERT_FALSE(score->blobUrl.empty());
    EXPECT_TRUE(score->hasBlob());
    Ref<OutcomeCatcher> download = NSCreate<OutcomeCatcher>();
    OFHighScoreService::downloadBlobForHighScore(score, download->onSuccess(), download->onFailure());
    ASSERT_TRUE(waitFor([&] { return download->ended() > 0; }));
    ASSERT_EQ(download->successes, 1);
    // The success callback hands back the very score that was passed in, with its blob filled in.
    EXPECT_EQ(download->last.get(), score);
    ASSERT_TRUE(score->blob);
    EXPECT_EQ(std::string(score->blob->view()), small);

    OFHighScore* other = firstScore("741557");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->hasBlob());
    Ref<OutcomeCatcher> nothing = NSCreate<OutcomeCatcher>();
    // Without a blob no request is started, and the failure callback has already run when the call
    // returns, so the check below needs no wait.
    EXPECT_EQ(OFHighScoreService::downloadBlobForHighScore(other, nothing->onSuccess(), nothing->onFailure()),
              nullptr);
    EXPECT_EQ(nothing->failures, 1) << "nothing to fetch fails at once";
}

TEST_F(ScoreBlobs, AFailedUploadLeavesTheRowPendingAndTheNextSynchronisationUploadsAgain) {
    SocialTestServer::Fault down;
    down.dropConnection = true;
    // The fault covers the upload path alone. The score itself still reaches the server, so what
    // keeps the row pending is the missing blob.
    server_->setFault("/storage/upload", down);
    const std::string blob = pattern(3000, 3);
    OFHighScoreService::setHighScore(150, "150 m", {}, blobsData(blob), "834956", true, false, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return server_->requestsTo("/storage/upload").size() >= 1; }));
    idle(0.3);
    EXPECT_TRUE(server_->storedBlobs().empty());
    EXPECT_EQ(rows("834956", "7"), (std::vector<Row>{{150, true, "150 m"}})) << "nothing lost, still to send";

    server_->clearFaults();
    // The synchronisation starts over with the score and doesn't just repeat the upload, because
    // the upload needs a form that comes with the server's answer to a score.
    OFOfflineService::sharedInstance()->sendPendingData("7");
    ASSERT_TRUE(waitFor([&] { return !rows("834956", "7")[0].pending; }));
    ASSERT_EQ(server_->storedBlobs().size(), 1u);
    EXPECT_EQ(server_->storedBlobs().begin()->second.size() > 0, true);
    EXPECT_EQ(server_->requestsTo(kBlobsScores).size(), 2u) << "the score went again with its blob announced";
    // Index 1 is the second submission, the one made by the synchronisation.
    EXPECT_EQ(server_->requestsTo(kBlobsScores)[1].param("high_scores[][has_blob]"), "1");

    OFHighScore* score = firstScore("834956");
    ASSERT_TRUE(score);
    Ref<OutcomeCatcher> download = NSCreate<OutcomeCatcher>();
    OFHighScoreService::downloadBlobForHighScore(score, download->onSuccess(), download->onFailure());
    ASSERT_TRUE(waitFor([&] { return download->ended() > 0; }));
    ASSERT_EQ(download->successes, 1);
    EXPECT_EQ(std::string(score->blob->view()), blob);
}

TEST_F(ScoreBlobs, AFormThatWasNotHandedOutIsRefusedByStorage) {
    OFHighScoreService::setHighScore(90, {}, {}, blobsData(pattern(10, 4)), "834956", true, false, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return server_->storedBlobs().size() == 1; }));
    // The same key again (the form is used up) and a forged signature.
    OFHighScore* score = firstScore("834956");
    ASSERT_TRUE(score);
    OFS3UploadParameters* forged = NSCreate<OFS3UploadParameters>();
    forged->setAction(server_->url() + "storage/upload");
    // The key of the blob already stored: if storage accepted this form, "other" would replace the
    // content, which the last check would notice.
    forged->setKey(server_->storedBlobs().begin()->first);
    forged->setSignature("forged");
    score->setBlobUploadParameters(forged);
    OFHighScoreService::uploadBlob(blobsData("other"), score);
    // The first upload was the regular one, so the refused one is at index 1.
    ASSERT_TRUE(waitFor([&] { return server_->requestsTo("/storage/upload").size() >= 2; }));
    EXPECT_EQ(server_->requestsTo("/storage/upload")[1].status, 403);
    EXPECT_NE(server_->storedBlobs().begin()->second, "other");
}

TEST_F(ScoreBlobs, ABlobStorageLostIsReportedOnceAndTheScoreNoLongerOffersIt) {
    OFHighScoreService::setHighScore(80, {}, {}, blobsData(pattern(500, 5)), "834956", true, false, nullptr, nullptr);
    ASSERT_TRUE(waitFor([&] { return server_->storedBlobs().size() == 1; }));
    // The download path ends in this key, so the fault below hits this one blob and leaves uploads
    // working.
    const std::string key = server_->storedBlobs().begin()->first;
    SocialTestServer::Fault gone;
    gone.status = 404;
    server_->setFault("/storage/" + key, gone);

    OFHighScore* score = firstScore("834956");
    ASSERT_TRUE(score);
    // Copied now, because the next firstScore call may release this score.
    const std::string id = score->resourceId();
    Ref<OutcomeCatcher> download = NSCreate<OutcomeCatcher>();
    OFHighScoreService::downloadBlobForHighScore(score, download->onSuccess(), download->onFailure());
    ASSERT_TRUE(waitFor([&] { return download->ended() > 0; }));
    EXPECT_EQ(download->failures, 1);
    // The test doesn't send this report itself: the failed download triggers it.
    ASSERT_TRUE(waitFor([&] { return server_->requestsTo("/high_scores/" + id + "/invalidate_blob.xml").size() >= 1; }));
    EXPECT_EQ(server_->invalidatedBlobs(), std::vector<std::string>{id});

    OFHighScore* again = firstScore("834956");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->blobUrl.empty()) << "the server forgot the blob";
    // Without a score there is nothing to report, and the call returns null instead of a request.
    EXPECT_EQ(OFHighScoreService::reportMissingBlobForHighScore(nullptr), nullptr);
}
