// The game-wide state over a fresh store: difficulty and speed per cave type,
// seeds, first death reason and score, the seed pack, fixed seeds.
#include <gtest/gtest.h>

#include "CCSprite.h"
#include "Foundation/Ref.h"
#include "GameEngineInAppPurchase.h"
#include "GameEngineRandom.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"

namespace {

// Checks the shared game state against the key-value store it loads from and saves to. Each test
// starts with an emptied store and no fixed seed, sets a cave type or stored value, and then calls
// reset, which is what brings level, speed, seeds and random draws into line with it. Because the
// state is a singleton that outlives each test, TearDown puts it back to the first cave as well as
// clearing the store.
class GameState : public testing::Test {
protected:
    void SetUp() override {
        GameEngineStorage::reset();
        GameHelper::setFixedSeed(std::nullopt);
    }
    void TearDown() override {
        GameEngineStorage::reset();
        GameHelper::setFixedSeed(std::nullopt);
        gh()->setCaveType(1);
        // Setting the cave type writes it to the store, so the store is emptied again before the
        // game state reloads from it.
        GameEngineStorage::reset();
        gh()->reset();
    }
    GameEngineStorage* store() { return GameEngineStorage::Instance(); }
    GameHelper* gh() { return GameHelper::Instance(); }
};

TEST_F(GameState, CaveTypeGivesStartLevelAndSpeed) {
    EXPECT_EQ(gh()->getCaveType(), 1);  // nothing stored
    {
        // A game state made over a store without a cave type runs the first cave's start.
        Ref<GameHelper> fresh = Ref<GameHelper>::adopt(NSMake<GameHelper>([](GameHelper* h) { return h->init(); }));
        EXPECT_EQ(fresh->caveType(), 1);
        EXPECT_EQ(fresh->difficultyLevel(), 1);
        EXPECT_FLOAT_EQ(fresh->scrollSpeed(), 2.5f);
        // It took the seed pack over from the game's own state: give it back.
        if (GameEngineInAppPurchase* store = GameEngineInAppPurchase::existingInstance())
            store->setUnlockDelegateForProduct(GameHelper::seedPackProductId(), gh());
    }
    struct Case {
        int cave, level;
        float speed;
    };
    // Expected speed is 2.5 + (level - 1) * 2.5 / 99, so level 1 gives 2.5 and level 51 gives
    // about 3.76.
    const Case cases[] = {{0, 1, 2.5f}, {1, 1, 2.5f}, {2, 51, 2.5f + 50 * 2.5f / 99}, {3, 80, 2.5f + 79 * 2.5f / 99},
                          {5, 48, 2.5f + 47 * 2.5f / 99}};
    for (const Case& c : cases) {
        gh()->setCaveType(c.cave);
        gh()->reset();
        EXPECT_EQ(gh()->difficultyLevel(), c.level) << c.cave;
        EXPECT_NEAR(gh()->scrollSpeed(), c.speed, 1e-5f) << c.cave;
        EXPECT_EQ(store()->getIntValueForKey("caveType"), c.cave);
    }
    // The loop leaves cave 5 set, and the expected seed is (5 + 1) * 123 = 738.
    EXPECT_EQ(gh()->lastSeed(), 6u * 123u);  // a practice cave always lays the same caves

    gh()->setCaveType(3);
    gh()->reset();
    // From level 80, thirty raises of one level would reach 110; the level must stop at 100, where
    // the speed is 2.5 + 99 * 2.5 / 99 = 5.
    for (int i = 0; i < 30; ++i) gh()->incDifficulty();
    EXPECT_EQ(gh()->difficultyLevel(), 100);
    EXPECT_FLOAT_EQ(gh()->scrollSpeed(), 5.0f);
    EXPECT_EQ(gh()->getSpikeOffsetToIncDifficulty(), 6);
    gh()->setCaveType(0);
    gh()->reset();
    EXPECT_EQ(gh()->getSpikeOffsetToIncDifficulty(), 5);
}

// A reason of 0 and a score of -1 mean nothing is recorded yet. The first value set wins, so 42
// stays when 43 follows, until reset restores the markers.
TEST_F(GameState, FirstDeathReasonAndScoreStickUntilReset) {
    gh()->reset();
    EXPECT_EQ(gh()->deathReason(), 0);
    EXPECT_EQ(gh()->finalScore(), -1);
    gh()->setDeathReason(GameHelperDeathReasonSpike);
    gh()->setDeathReason(GameHelperDeathReasonGround);
    gh()->setFinalScore(42);
    gh()->setFinalScore(43);
    EXPECT_EQ(gh()->deathReason(), GameHelperDeathReasonSpike);
    EXPECT_EQ(gh()->finalScore(), 42);
    // These three are moved off their start values so that the reset has something to undo.
    gh()->setMustReset(true);
    gh()->setShowingMenu(true);
    gh()->setTutorialEndBehavior(0);
    gh()->reset();
    EXPECT_EQ(gh()->deathReason(), 0);
    EXPECT_EQ(gh()->finalScore(), -1);
    EXPECT_FALSE(gh()->mustReset());
    EXPECT_FALSE(gh()->showingMenu());
    EXPECT_EQ(gh()->tutorialEndBehavior(), 1);
}

TEST_F(GameState, SeedPackAddsFifteenAndStoresWholeThrees) {
    store()->setValueForKey("seeds", 7);
    gh()->reset();
    EXPECT_EQ(gh()->collectedStars(), 7);
    gh()->grantProduct("Burpy");  // not ours
    EXPECT_EQ(gh()->collectedStars(), 7);
    gh()->grantProduct("SeedPack5");
    EXPECT_EQ(gh()->collectedStars(), 22);
    // In memory the count is 7 + 15 = 22, but the store keeps only whole threes: 22 - 22 % 3 = 21.
    EXPECT_EQ(store()->getIntValueForKey("seeds"), 21);
    gh()->grantProduct("com.studio.BirdGameHD.SeedPack5FIX");
    // The second grant builds on the stored 21, not the 22 in memory: 21 + 15 = 36, already a
    // multiple of three, so both counts agree.
    EXPECT_EQ(gh()->collectedStars(), 36);
    EXPECT_EQ(store()->getIntValueForKey("seeds"), 36);
    gh()->starCollected();
    EXPECT_EQ(gh()->collectedStars(), 37);
    EXPECT_EQ(GameHelper::seedPackProductId(), "SeedPack5");
}

TEST_F(GameState, FixedSeedRepeatsTheLandscapeDraws) {
    GameHelper::setFixedSeed(77);
    gh()->reset();
    EXPECT_EQ(gh()->lastSeed(), 77u);
    // Braced initialisers are evaluated left to right, so first[0] is surely the earlier draw.
    const int first[] = {GameEngineRandom::Instance()->rand(), GameEngineRandom::Instance()->rand()};
    // Resetting with the fixed seed still set rewinds the generator, so the same two draws must
    // come again.
    gh()->reset();
    EXPECT_EQ(GameEngineRandom::Instance()->rand(), first[0]);
    EXPECT_EQ(GameEngineRandom::Instance()->rand(), first[1]);
}

TEST_F(GameState, LeaderboardPerCaveType) {
    const char* boards[] = {"834956", "741557", "741567", "741577", ""};
    for (int cave = 0; cave < 5; ++cave) {
        // No reset is needed here: the board follows the cave type as soon as it is set.
        gh()->setCaveType(cave);
        EXPECT_EQ(gh()->getLeaderboardForCaveType(), boards[cave]) << cave;
    }
}

// The sprite is centred on its position, so 20 x 10 at (100, 50) covers x 90 to 110 and y 45 to
// 55, edges included. A border of 5 widens that to 85 to 115 and 40 to 60. Had the scale of 3
// counted, x would reach 130 and the miss at 111 would be a hit. A null sprite is never clicked.
TEST_F(GameState, SpriteClickIncludesTheWidenedBorder) {
    CCSprite* s = CCSprite::node();
    s->setContentSize(CGSizeMake(20, 10));
    s->setPosition(CGPointMake(100, 50));
    s->setScale(3);  // not applied
    EXPECT_TRUE(gh()->isSpriteClicked(s, CGPointMake(110, 55)));
    EXPECT_FALSE(gh()->isSpriteClicked(s, CGPointMake(111, 55)));
    EXPECT_TRUE(gh()->isSpriteClicked(s, CGPointMake(115, 60), 5));
    EXPECT_TRUE(gh()->isSpriteClicked(s, CGPointMake(85, 40), 5));
    EXPECT_FALSE(gh()->isSpriteClicked(s, CGPointMake(115.5f, 60), 5));
    EXPECT_FALSE(gh()->isSpriteClicked(nullptr, CGPointMake(100, 50), 5));
}

}  // namespace
