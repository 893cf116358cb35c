// Seeds: bobbing, the body near the bird, pick-up on the real Box2D world,
// the burp push, removal from the front; the tree that scrolls away.
#include <gtest/gtest.h>

#include "Bird.h"
#include "CCSprite.h"
#include "Coin.h"
#include "CoinManager.h"
#include "GameEngineCamera.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Support/CCArray.h"
#include "Tree.h"

namespace {

// Runs seeds through bobbing, pick-up, the burp push and removal, and a tree through its scroll
// out of view. Seeds belong to the shared CoinManager, which ticks them, and screen positions
// follow from the shared camera. Tests that need contact with the bird use step, which scrolls,
// ticks the seeds and then steps Box2D; the others tick alone, so that the motion they measure is
// the object's own.
constexpr float kCoinStep = 1.0f / 60;

class CoinTest : public GameTest {
protected:
    CoinManager* manager = CoinManager::Instance();
    GameHelper* gh = GameHelper::Instance();
    Bird* bird = Bird::Instance();
    // The manager outlives the test, and the tests count on their first seed having index 0.
    void TearDown() override { manager->reset(); }

    // Index 0 is the oldest seed. Removal from the front shifts the others down.
    Coin* coinAt(unsigned i) const { return static_cast<Coin*>(manager->coins()->objectAtIndex(i)); }
    // The camera scrolls 3 points, the seeds and the world step.
    void step() {
        // Scroll first, so the seeds take their new screen places before the world step looks for
        // contacts.
        GameEngineCamera::Instance()->moveXBy(3);
        manager->tick(kCoinStep);
        stepPhysics();
    }
};

TEST_F(CoinTest, BobsAndSpinsAroundItsRestingPlace) {
    manager->addCoinAt(CGPointMake(400, 200));
    Coin* coin = coinAt(0);
    float low = 1000, high = -1000, lastRotation = 0;
    for (int i = 0; i < 120; ++i) {
        manager->tick(kCoinStep);
        low = std::min(low, coin->sprite()->position().y);
        high = std::max(high, coin->sprite()->position().y);
        EXPECT_GT(coin->sprite()->rotation(), lastRotation);
        lastRotation = coin->sprite()->rotation();
    }
    // A swing of 6 points either way around the resting height of 200.
    EXPECT_FLOAT_EQ(low, 194);
    EXPECT_FLOAT_EQ(high, 206);
    EXPECT_FALSE(coin->hasPhysics()) << "far from the bird";
}

TEST_F(CoinTest, TheBirdTakesASeedOnceEvenVanished) {
    bird->setPos(CGPointMake(50, 200));
    bird->setUserData(1);  // vanished birds take seeds too
    manager->addCoinAt(CGPointMake(200, 200));
    Coin* coin = coinAt(0);
    bool hadBodyBeforeX100 = false;
    // The second condition ends the loop if the bird misses the seed.
    while (!coin->isCollected() && coin->sprite()->position().x > -40) {
        step();
        // Remembers a body seen too early, at x 100 or more; the seed starts at 200 and comes 3
        // points closer each step.
        hadBodyBeforeX100 |= coin->hasPhysics() && coin->sprite()->position().x >= 100;
    }
    EXPECT_FALSE(hadBodyBeforeX100);
    ASSERT_TRUE(coin->isCollected());
    EXPECT_NEAR(coin->sprite()->position().x, 50, 25);
    EXPECT_EQ(gh->collectedStars(), 1);
    // Touched again: counted once.
    bird->setPos(CGPointMake(50, 100));
    // The world steps once with the bird away and once with it back, so the old contact can end
    // and a new one begin.
    stepPhysics();
    bird->setPos(CGPointMake(50, 200));
    stepPhysics();
    EXPECT_EQ(gh->collectedStars(), 1);
    // It shrinks away and leaves.
    int steps = 0;
    // The limit of 100 keeps a seed that stays from hanging the test.
    while (manager->isCoinActive() && steps < 100) {
        step();
        ++steps;
    }
    EXPECT_FALSE(manager->isCoinActive());
    EXPECT_LE(steps, 22);
    bird->setUserData(0);
}

TEST_F(CoinTest, SeedsLeaveOnlyFromTheFront) {
    manager->addCoinAt(CGPointMake(300, 100));
    manager->addCoinAt(CGPointMake(60, 250));
    bird->setPos(CGPointMake(50, 250));
    // Forty steps bring the first seed from 300 to 180, still on screen and far above or below the
    // bird's path, while the second is taken almost at once.
    for (int i = 0; i < 40; ++i) step();
    ASSERT_TRUE(coinAt(1)->isCollected());
    EXPECT_TRUE(coinAt(1)->mustRemove());
    EXPECT_FALSE(coinAt(0)->isCollected());
    EXPECT_EQ(manager->coins()->count(), 2u) << "waits behind the first";
    EXPECT_FLOAT_EQ(coinAt(1)->sprite()->scaleX(), 0) << "held at nothing, not mirrored";
    while (coinAt(0)->sprite()->position().x >= -40) step();
    // Two steps for two seeds, as one leaves per step.
    step();
    step();
    EXPECT_EQ(manager->coins()->count(), 0u) << "one per step once the first goes";
}

TEST_F(CoinTest, BurpPushSlowsToRestAndBobbingGoesOn) {
    manager->addCoinAt(CGPointMake(300, 150));
    manager->addCoinAt(CGPointMake(40, 150));
    manager->moveCoinsRightFromScreenX(55);
    Coin* pushed = coinAt(0);
    EXPECT_FLOAT_EQ(pushed->moveRightSpeed(), 14.0f);
    EXPECT_GE(pushed->additionalRotation(), 3.5f);
    EXPECT_FLOAT_EQ(coinAt(1)->moveRightSpeed(), 0) << "behind the bird";
    // Each tick takes 0.05 times the scroll speed off the push, so this is the number of ticks
    // until it is used up.
    const float limit = 14.0f / (0.05f * gh->scrollSpeed());
    int steps = 0;
    while (pushed->moveRightSpeed() > 0 && steps < 1000) {
        manager->tick(kCoinStep);
        ++steps;
    }
    EXPECT_LE(steps, static_cast<int>(std::ceil(limit)) + 1);
    const float restX = pushed->worldPos().x;
    // With 0.125 lost per tick, the 14 lasts 112 ticks, and 0.125 * (111 + 110 + ... + 0) = 777.
    // The speed drops before the seed moves, so the first move is 13.875.
    EXPECT_NEAR(restX, 300 + 777, 2) << "13.875 + 13.75 + ... + 0";
    const float y0 = pushed->sprite()->position().y;
    manager->tick(kCoinStep);
    EXPECT_FLOAT_EQ(pushed->worldPos().x, restX);
    EXPECT_NE(pushed->sprite()->position().y, y0) << "still bobbing";
}

TEST_F(CoinTest, TreeScrollsAwayAndStaysHiddenUntilReset) {
    Ref<Tree> tree = Ref<Tree>::adopt(NSMake<Tree>([](Tree* t) { return t->init(); }));
    ASSERT_NE(tree->sprite(), nullptr);
    EXPECT_FALSE(tree->sprite()->visible());
    tree->show(true);
    tree->reset();
    GameEngineCamera* camera = GameEngineCamera::Instance();
    camera->moveXBy(100);
    tree->tick(kCoinStep);
    EXPECT_TRUE(tree->sprite()->visible());
    // The tree rests at x 57, so a scroll of 100 puts it at -43.
    EXPECT_FLOAT_EQ(tree->sprite()->position().x, -43);
    camera->moveXBy(100);
    tree->tick(kCoinStep);
    EXPECT_FLOAT_EQ(tree->sprite()->position().x, -143);
    tree->tick(kCoinStep);
    EXPECT_FALSE(tree->sprite()->visible());
    // With the camera back at its start the tree would be in view again, which shows that hiding
    // is remembered and not worked out from the position.
    camera->reset();
    tree->tick(kCoinStep);
    EXPECT_FALSE(tree->sprite()->visible()) << "hidden for good";
    tree->reset();
    EXPECT_TRUE(tree->sprite()->visible());
    EXPECT_FLOAT_EQ(tree->sprite()->position().x, 57);
}

}  // namespace
