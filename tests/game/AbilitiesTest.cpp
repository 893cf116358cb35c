// The seven abilities fired from the play layer in a headless run of the
// game's scene: a left-half finger held while the bird flies, each firing
// paying 3 seeds, with the kinds' windows, limits and refusals.
#include <gtest/gtest.h>

#include "Bird.h"
#include "BirdTypeManager.h"
#include "GameEngineCamera.h"
#include "GameFixture.h"
#include "GamePilot.h"
#include "Spike.h"
#include "SpikeManager.h"
#include "Support/CCArray.h"

namespace {

class Abilities : public GameFixture {
protected:
    // A run of the kind with the seeds, started by a right-half tap; the
    // pilot then keeps the bird between the spikes of a cave it is known to
    // fly through (a fixed seed: the same cave every time).
    void startRun(int kind, int seeds) {
        GameHelper::setFixedSeed(14);
        store()->setValueForKey("seeds", seeds);
        Bird::Instance()->setBirdType(BirdTypeManager::Instance()->getBirdTypeAt(kind));
        SceneController::Instance()->showGame();
        game = scene->lrGame();
        pilot = std::make_unique<gametest::Pilot>(game);
        tap(400, 160);
        ASSERT_EQ(game->gameState(), 1);
        ASSERT_EQ(GameHelper::Instance()->collectedStars(), seeds);
    }
    void fly(int frames) {
        for (int i = 0; i < frames; ++i) {
            pilot->step();
            step(1);
        }
    }
    void holdAbility() {
        ability = touchAt(CGPointMake(100, 160));
        ability->retain();
        press(ability);
    }
    void releaseAbility() {
        release(ability);
        ability->release();
        ability = nullptr;
    }
    void TearDown() override {
        if (ability) releaseAbility();
        pilot.reset();
        GameHelper::setFixedSeed(std::nullopt);
        GameFixture::TearDown();
    }
    int seeds() const { return GameHelper::Instance()->collectedStars(); }
    static int fired() { return store()->getIntValueForKey("abilitiesActivated"); }

    LrGame* game = nullptr;
    std::unique_ptr<gametest::Pilot> pilot;
    UITouch* ability = nullptr;
};

TEST_F(Abilities, HoldHeightLastsTwoSecondsAndChargesAgainOnlyForANewTouch) {
    startRun(0, 7);
    Bird* bird = Bird::Instance();
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 4);
    EXPECT_EQ(fired(), 1);
    EXPECT_TRUE(bird->doingAbility());
    // Held past 2.0 s: the window closes, the bird sinks again, no new charge.
    fly(118);
    EXPECT_TRUE(bird->executingAbility());
    EXPECT_FLOAT_EQ(bird->speedY(), 0);
    fly(6);
    EXPECT_FALSE(bird->executingAbility());
    EXPECT_FALSE(bird->doingAbility());
    EXPECT_EQ(seeds(), 4);
    releaseAbility();
    fly(2);
    // A new touch pays again; then 1 seed is too few to arm the ability.
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 1);
    EXPECT_EQ(fired(), 2);
    releaseAbility();
    fly(2);
    holdAbility();
    fly(3);
    EXPECT_EQ(seeds(), 1);
    EXPECT_FALSE(bird->abilityTouched());
    EXPECT_EQ(GameHelper::Instance()->deathReason(), 0);
}

TEST_F(Abilities, TimeSlowSlowsTheScrollWhileHeldAndEasesBack) {
    startRun(1, 3);
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 0);
    // 2.0 + (level - 1) / 99 while the window is open.
    const float level = static_cast<float>(GameHelper::Instance()->difficultyLevel());
    EXPECT_NEAR(game->slowMotionFactor(), 2.0f + (level - 1) / 99, 1e-4);
    // The step after the release still sees the window of the step before;
    // then the factor falls by 0.1 a step back to 1.
    releaseAbility();
    fly(2);
    EXPECT_NEAR(game->slowMotionFactor(), 1.9f, 1e-4);
    fly(8);
    EXPECT_GT(game->slowMotionFactor(), 1.0f);
    fly(2);
    EXPECT_FLOAT_EQ(game->slowMotionFactor(), 1.0f);
}

TEST_F(Abilities, DisplaceIsRefusedWithinTwoAndAHalfSecondsAtNoCost) {
    startRun(2, 9);
    SpikeManager* spikes = SpikeManager::Instance();
    ASSERT_GT(spikes->spikes()->count(), 0u);
    // Another ability just now: refused for the whole 0.2 s window, free.
    spikes->setTimeSinceAbility(0);
    holdAbility();
    fly(15);
    EXPECT_EQ(seeds(), 9);
    EXPECT_EQ(fired(), 0);
    releaseAbility();
    fly(150);
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 6);
    EXPECT_EQ(fired(), 1);
    EXPECT_LT(spikes->timeSinceAbility(), 0.1f);
}

TEST_F(Abilities, VanishPassesASpikeAndIsSolidAgainAtFiveSeconds) {
    startRun(3, 3);
    Bird* bird = Bird::Instance();
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 0);
    EXPECT_TRUE(bird->isVanished());
    EXPECT_EQ(bird->userData(), 1);
    releaseAbility();
    // A spike from floor to ceiling right in front of the bird.
    const float worldX = GameEngineCamera::Instance()->posForScreen(bird->getScreenPosition()).x + 40;
    Spike* wall = Spike::spikeWithType(1, worldX, 320, false);
    ASSERT_NE(wall, nullptr);
    SpikeManager::Instance()->spikes()->addObject(wall);
    fly(60);
    EXPECT_LT(wall->getScreenX(), 20);
    EXPECT_EQ(GameHelper::Instance()->deathReason(), 0);
    EXPECT_EQ(game->gameState(), 1);
    // Whatever the finger does, it comes back from 4.0 s and is solid at 5.0 s.
    holdAbility();
    fly(4 * 60 - 62 - 2);
    EXPECT_TRUE(bird->isVanished());
    fly(4);
    EXPECT_GT(bird->sprite()->opacity(), 50);
    fly(70);
    EXPECT_FALSE(bird->isVanished());
    EXPECT_EQ(bird->userData(), 0);
    EXPECT_EQ(bird->sprite()->opacity(), 255);
    EXPECT_EQ(seeds(), 0);
}

TEST_F(Abilities, ExplosionChargesForEveryBurstAndSeedsNeverGoBelowNought) {
    startRun(4, 4);
    SpikeManager* spikes = SpikeManager::Instance();
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 1);
    EXPECT_EQ(fired(), 1);
    EXPECT_TRUE(Bird::Instance()->explosionEffect());
    // A second burst within the same window (the spikes' timer let go) pays again, down to 0 only.
    spikes->setTimeSinceAbility(1000);
    fly(1);
    EXPECT_EQ(fired(), 2);
    EXPECT_EQ(seeds(), 0);
    // The window of 0.2 s closes: the camera shake is taken back.
    fly(20);
    EXPECT_FALSE(Bird::Instance()->executingAbility());
    EXPECT_FLOAT_EQ(game->explosionOffset().x, 0);
    EXPECT_FLOAT_EQ(game->explosionOffset().y, 0);
}

TEST_F(Abilities, BurpPushesTheSpikesAheadAndNeverOpensTheBeakAtRandom) {
    startRun(5, 3);
    Bird* bird = Bird::Instance();
    // Ten seconds of flight without the ability: the beak stays shut.
    for (int i = 0; i < 600 && game->gameState() == 1; ++i) {
        fly(1);
        ASSERT_EQ(bird->timeBeforeCloseBeak(), -1) << "frame " << i;
    }
    ASSERT_EQ(game->gameState(), 1) << "the pilot did not keep the bird alive";
    SpikeManager::Instance()->setTimeSinceAbility(1000);
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 0);
    EXPECT_GT(bird->timeBeforeCloseBeak(), 1.0f);
    EXPECT_TRUE(SpikeManager::Instance()->isSomeSpikeMovingRight());
}

TEST_F(Abilities, ShootingBurstsTheFirstSpikeEachBallMeets) {
    startRun(6, 3);
    Bird* bird = Bird::Instance();
    const float worldX = GameEngineCamera::Instance()->posForScreen(bird->getScreenPosition()).x + 150;
    Spike* wall = Spike::spikeWithType(1, worldX, 320, false);
    Spike* behind = Spike::spikeWithType(1, worldX + 60, 320, false);
    SpikeManager::Instance()->spikes()->addObject(wall);
    SpikeManager::Instance()->spikes()->addObject(behind);
    holdAbility();
    fly(2);
    EXPECT_EQ(seeds(), 0);
    EXPECT_TRUE(bird->isShooting());
    releaseAbility();
    // The first ball reaches the first wall and bursts it; the next ball the one behind.
    for (int i = 0; i < 40 && !wall->exploded(); ++i) fly(1);
    EXPECT_TRUE(wall->exploded());
    EXPECT_FALSE(behind->exploded());
    for (int i = 0; i < 60 && !behind->exploded(); ++i) fly(1);
    EXPECT_TRUE(behind->exploded());
    // Shooting lasts the kind's 3.0 s.
    fly(200);
    EXPECT_FALSE(bird->isShooting());
}

}  // namespace
