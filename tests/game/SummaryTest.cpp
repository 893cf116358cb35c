// The run summary: totals per cave and overall, the distance achievements,
// the bird kinds' unlocks, a strictly better best to the leaderboard, seeds
// kept in whole threes, the save; the death message; retry after 0.7 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngineImageButton.h"
#include "GameFixture.h"
#include "GameHelper.h"
#include "LrSummary.h"
#include "OFAchievementService.h"
#include "OFClientCallRecord.h"
#include "OFHighScoreService.h"
#include "OFOfflineStore.h"
#include "OFSqlQuery.h"
#include "GameEngineVuzovedev.h"
#include "VuzoVedev.h"
#include "Support/CCArray.h"

namespace {

class Summary : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        OFClientCallRecord::clear();
    }
    LrSummary* summary() { return dynamic_cast<LrSummary*>(scene->lrSummary()); }

    // A finished run of `meters` in the cave type with `seeds` collected.
    void endRun(int caveType, int meters, int seeds, int reason = 1) {
        GameHelper* gh = GameHelper::Instance();
        gh->setCaveType(caveType);
        gh->reset();
        gh->setCollectedStars(seeds);
        gh->setDeathReason(reason);
        gh->setFinalScore(meters);
    }
    static std::vector<std::string> granted() {
        std::vector<std::string> ids;
        for (const auto& call : OFClientCallRecord::calls())
            if (call.selector.rfind("updateAchievement:", 0) == 0 && !call.arguments.empty())
                ids.push_back(call.arguments[0]);
        return ids;
    }
    static std::vector<std::vector<std::string>> submitted() {
        std::vector<std::vector<std::string>> out;
        for (const auto& call : OFClientCallRecord::calls())
            if (call.selector.rfind("setHighScore:", 0) == 0) out.push_back(call.arguments);
        return out;
    }
    static bool has(const std::vector<std::string>& ids, const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

TEST_F(Summary, TotalsBestsAchievementsUnlocksAndSeeds) {
    store()->setValueForKey("totalScore2", 100);
    store()->setValueForKey("totalScore", 400);
    store()->setValueForKey("bestScore2", 300);
    endRun(2, 350, 8);
    scene->showSummary(true);
    LrSummary* layer = summary();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(store()->getIntValueForKey("totalScore2"), 450);
    EXPECT_EQ(store()->getIntValueForKey("totalScore"), 750);
    EXPECT_EQ(store()->getIntValueForKey("bestScore2"), 350);
    EXPECT_EQ(layer->lbScoreVal()->string(), "350");
    EXPECT_EQ(layer->lbBestVal()->string(), "350");
    EXPECT_EQ(layer->lbMessage()->string(), "Crashed!");
    // 750 m in total passes 500, not 1000; 350 m in cave 2 unlocks Pablo.
    const std::vector<std::string> ids = granted();
    EXPECT_TRUE(has(ids, "974122"));
    EXPECT_FALSE(has(ids, "974142"));
    EXPECT_TRUE(has(ids, "974222"));
    EXPECT_TRUE(store()->getBoolValueForKey("unlocked_pablo"));
    // The new best goes to cave 2's leaderboard with its text.
    const auto scores = submitted();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_NE(std::find(scores[0].begin(), scores[0].end(), "741567"), scores[0].end());
    EXPECT_NE(std::find(scores[0].begin(), scores[0].end(), "350"), scores[0].end());
    // Shown on the boards as the other players' distances are.
    EXPECT_NE(std::find(scores[0].begin(), scores[0].end(), "350 m"), scores[0].end());
    // 8 seeds are stored as 6; the game keeps 8 until its next reset.
    EXPECT_EQ(store()->getIntValueForKey("seeds"), 6);
    EXPECT_EQ(GameHelper::Instance()->collectedStars(), 8);
    GameHelper::Instance()->reset();
    EXPECT_EQ(GameHelper::Instance()->collectedStars(), 6);
    // Saved: the file holds the totals.
    Ref<GameEngineStorage> reread = Ref<GameEngineStorage>::adopt(
        NSMake<GameEngineStorage>([](GameEngineStorage* s) { return s->initWithFile("gamedata.plist"); }));
    EXPECT_EQ(reread->getIntValueForKey("totalScore2"), 450);
    scene->showSummary(false);
}

TEST_F(Summary, OnlyAStrictlyBetterBestIsSubmittedAndHardRunsCount) {
    store()->setValueForKey("bestScore3", 1200);
    endRun(3, 1200, 0, 2);
    scene->showSummary(true);
    EXPECT_TRUE(submitted().empty());
    EXPECT_EQ(summary()->lbBestVal()->string(), "1200");
    EXPECT_EQ(summary()->lbMessage()->string(), "Hit by the plane!");
    // Above 1000 m in the hard cave.
    EXPECT_TRUE(has(granted(), "974192"));
    scene->showSummary(false);

    // The distance table: each threshold is "above".
    const std::pair<int, const char*> table[] = {{500, "974122"},    {1000, "974142"},   {5000, "974152"},
                                                 {10000, "974172"}, {25000, "1100202"}, {50000, "1100222"}};
    for (const auto& [meters, id] : table) {
        GameEngineStorage::reset();
        OFClientCallRecord::clear();
        store()->setValueForKey("totalScore", meters - 1);
        endRun(0, 1, 0);
        scene->showSummary(true);
        EXPECT_FALSE(has(granted(), id)) << meters;
        scene->showSummary(false);
        endRun(0, 1, 0);
        scene->showSummary(true);
        EXPECT_TRUE(has(granted(), id)) << meters;
        scene->showSummary(false);
    }
}

TEST_F(Summary, ShowingItTwiceCountsTheRunOnce) {
    endRun(1, 40, 0);
    const unsigned children = scene->children()->count();
    scene->showSummary(true);
    scene->showSummary(true);
    EXPECT_EQ(scene->children()->count(), children + 1);
    EXPECT_EQ(store()->getIntValueForKey("totalScore1"), 40) << "the layer was shown once";
    EXPECT_EQ(store()->getIntValueForKey("totalScore"), 40);
    scene->showSummary(false);
    scene->showSummary(false);
    EXPECT_EQ(scene->children()->count(), children);
    EXPECT_FALSE(scene->summaryVisible());
}

TEST_F(Summary, ANoughtMetreRunStillSavesAndReasonNoughtKeepsTheMessage) {
    endRun(3, 0, 2, 3);
    scene->showSummary(true);
    EXPECT_EQ(summary()->lbMessage()->string(), "Hit ground too hard!");
    scene->showSummary(false);

    const std::string file = store()->dataFilePath();
    std::filesystem::remove(file);
    endRun(1, 0, 2, 0);
    scene->showSummary(true);
    EXPECT_EQ(summary()->lbMessage()->string(), "Hit ground too hard!");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(store()->getIntValueForKey("totalScore1"), 0);
    EXPECT_TRUE(store()->hasKey("totalScore1"));
    EXPECT_EQ(store()->getIntValueForKey("seeds"), 0);
    EXPECT_TRUE(submitted().empty());
    scene->showSummary(false);
}

TEST_F(Summary, RetryStartsANewRunAfterSevenTenths) {
    endRun(1, 10, 0);
    scene->showSummary(true);
    seconds(0.6f);
    LrSummary* layer = summary();
    layer->btnRetryClicked(nullptr);
    step(2);
    // The buttons fade and take no more touches.
    EXPECT_LT(dynamic_cast<CCRGBAProtocol*>(layer->getNodeWithName("btnRetry")->node())->opacity(), 255);
    seconds(0.6f);
    EXPECT_FALSE(GameHelper::Instance()->mustReset());
    seconds(0.1f);
    EXPECT_TRUE(GameHelper::Instance()->mustReset() || !scene->summaryVisible());
    scene->showSummary(false);
}

TEST_F(Summary, ButtonsFlyInThenScoresAndMenu) {
    SceneController::Instance()->showGame();
    endRun(2, 10, 0);
    scene->showSummary(true);
    LrSummary* layer = summary();
    // The screens' entrance: from alternate sides, all arrived within 0.2 s.
    const auto& buttons = layer->nodeButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_FLOAT_EQ(buttons[i]->position().x, buttons[i]->initialPosition().x + (i % 2 == 0 ? -320.f : 320.f)) << i;
    step(13);
    for (GameEngineImageButton* button : buttons) EXPECT_FLOAT_EQ(button->position().x, button->initialPosition().x);

    OFClientCallRecord::clear();
    tap(layer->getNodeWithName("btnHighscore")->node()->position());
    // The button asks the client for the leaderboard's high-score page.
    for (const auto& call : OFClientCallRecord::calls()) EXPECT_NE(call.selector.rfind("launchDashboard", 0), 0u);
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"GameProfile", "Leaderboard", "741567"}));
    EXPECT_TRUE(scene->summaryVisible());

    tap(layer->getNodeWithName("btnMain")->node()->position());
    step(1);
    EXPECT_FALSE(scene->summaryVisible());
    EXPECT_TRUE(scene->lrGame()->menuActive());
    EXPECT_TRUE(shows(scene->lrMenu()));
}

// The best reaches the social client's offline store: with no player signed
// in and no server it waits there, pending, under the device's user "0", and
// an approved player's unlock waits beside it.
TEST_F(Summary, ANewBestWaitsInTheOfflineStoreUntilItCanBeSent) {
    // The game starts its client at start-up; this test may be the first of its program.
    GameEngineVuzovedev::Instance();
    ASSERT_TRUE(VuzoVedev::isInitialized());
    VuzoVedev::setUserApprovedRivor();
    store()->setValueForKey("bestScore2", 0);
    endRun(2, 900001, 0);
    scene->showSummary(true);
    scene->showSummary(false);
    ASSERT_EQ(submitted().size(), 1u);
    int64_t best = 0;
    ASSERT_TRUE(OFHighScoreService::getPreviousHighScoreLocal(&best, "741567", "0"));
    EXPECT_EQ(best, 900001);
    bool pending = false;
    OFOfflineStore::guardedVoid("test", [&] {
        OFSqlQuery* q = OFOfflineStore::statement(
            OFOfflineStore::generalConnection(),
            "SELECT COUNT(*) AS n FROM high_scores WHERE leaderboard_id = 741567 AND user_id = 0 AND score = 900001 "
            "AND display_text = '900,001 m' AND server_sync_at IS NULL");
        pending = q->execute() && q->intValue("n") == 1;
        q->reset();
    });
    EXPECT_TRUE(pending) << "kept to be sent after the first login";
    // 900001 m in all passes every distance achievement; they wait under "0" too.
    EXPECT_DOUBLE_EQ(OFAchievementService::getPercentComplete("1100222", "0"), 100);
    VuzoVedev::_resetHasUserSetRivorAccess();
}

}  // namespace
