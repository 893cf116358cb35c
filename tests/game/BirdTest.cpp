// The bird's flight rule, its borders with the contact budget, wings, the
// death fall and the nest birds, on the real Box2D world.
#include <gtest/gtest.h>

#include "Bird.h"
#include "BirdType.h"
#include "BirdTypeManager.h"
#include "CCAnimation.h"
#include "CCLayer.h"
#include "CCParticleSystemQuad.h"
#include "CCSprite.h"
#include "Foundation/NSArray.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Nest.h"
#include "Support/CCArray.h"

namespace {

// Steps one shared bird by hand at a fixed 1/60 s and checks its speed, height, contact budget,
// wing frames, beak and death fall. The tests set position, speed and touch flags first, then tick
// and read the result from the bird. A death shows as a nonzero deathReason in the shared
// GameHelper. resetWorld separates cases within a test, so that a spent budget or a death reason
// does not leak into the next one. Step counts in the tests are sixtieths of a second: 120 steps
// are 2 s.
constexpr float kBirdStep = 1.0f / 60;

class BirdTest : public GameTest {
protected:
    // Fetched when the fixture is constructed, before SetUp runs, and still used after resetWorld,
    // so resetWorld has to keep the same bird object alive.
    Bird* bird = Bird::Instance();
    GameHelper* gh = GameHelper::Instance();

    // Steps until the death reason is set; the step's number, or 0 within max.
    int stepsUntilDeath(int max) {
        // Counting starts at 1 so that 0 is free to mean no death within max. A second call counts
        // from its own first step.
        for (int i = 1; i <= max; ++i) {
            bird->tick(kBirdStep);
            if (gh->deathReason() != 0) return i;
        }
        return 0;
    }
    // Height and speed are set together because a speed left from the last fall would upset the
    // step counts.
    void placeAt(float y, float speedY) {
        bird->setPos(CGPointMake(50, y));
        bird->setSpeedY(speedY);
    }
};

// The bird moves by half its speed each step. From 100.25, fifteen steps of 5.75 leave it at 14
// and the sixteenth would reach 8.25, past the border at 10, hence 16 + 16 = 32.
TEST_F(BirdTest, FreeFallOntoTheGroundKillsAtTheFloorSpeed) {
    // 16 steps reach the floor of -11.5 at y 100.25, 16 more at 5.75 a step pass y 10.
    EXPECT_EQ(stepsUntilDeath(200), 32);
    EXPECT_EQ(gh->deathReason(), GameHelperDeathReasonGround);
    EXPECT_TRUE(bird->touchesGround());
    // Contact puts the bird back on the border and cuts its sink speed from 11.5 to 2.
    EXPECT_FLOAT_EQ(bird->getPosY(), bird->lowerCaveBorder());
    EXPECT_FLOAT_EQ(bird->speedY(), -2.0f);
}

TEST_F(BirdTest, CaveZeroSparesTheFirstTwoSecondsOfFlight) {
    resetWorld(0);
    // 118 steps are 1.97 s and four more end at 2.03 s, so the two calls bracket the 2 s mark.
    EXPECT_EQ(stepsUntilDeath(118), 0) << "alive through the first 2 s, lying on the ground";
    EXPECT_TRUE(bird->touchesGround());
    EXPECT_LT(bird->allowedGroundTouchTime(), 0.0f);
    EXPECT_GT(stepsUntilDeath(4), 0) << "the spent budget kills once the 2 s are over";
    EXPECT_EQ(gh->deathReason(), GameHelperDeathReasonGround);
}

TEST_F(BirdTest, CeilingKillsOnlyAtFullClimb) {
    bird->setGravityTouched(true);
    const int step = stepsUntilDeath(200);
    // A step of 0 would mean the bird did not die, and the ceiling checks below would then
    // describe a free flight.
    ASSERT_GT(step, 0);
    EXPECT_TRUE(bird->touchesGround());
    EXPECT_FLOAT_EQ(bird->getPosY(), bird->upperCaveBorder());
    EXPECT_FLOAT_EQ(bird->speedY(), 1.2f);

    // Slower: only budget and a capped speed.
    resetWorld();
    // At a speed near 6 one step covers about 3 points, enough to pass the border at 310 from 308.
    placeAt(308, 6);
    bird->tick(kBirdStep);
    EXPECT_TRUE(bird->touchesGround());
    EXPECT_EQ(gh->deathReason(), 0);
    EXPECT_FLOAT_EQ(bird->speedY(), 1.2f);
    EXPECT_FLOAT_EQ(bird->getPosY(), 310);
    EXPECT_NEAR(bird->allowedGroundTouchTime(), 0.7f - kBirdStep, 1e-6);
}

TEST_F(BirdTest, ScrapingBudgetIsSevenTenthsRefilledAtThreeQuarters) {
    placeAt(10, 0);
    const int step = stepsUntilDeath(100);
    // 0.7 s is 42 steps; summing sixtieths in floats may push the death one step later.
    EXPECT_GE(step, 42);
    EXPECT_LE(step, 43);

    // 0.6 s of contact, 0.2 s off (0.15 s refilled), then up to 0.25 s more.
    struct Case {
        int secondContactSteps;
        bool dies;
    };
    // After 36 steps 0.1 s is left, and 0.2 s in the air gives back three quarters of that time,
    // 0.15 s. The 0.25 s makes 15 steps, so 14 survive and 16 kill; 15 itself would hang on
    // rounding.
    for (const Case& c : {Case{14, false}, Case{16, true}}) {
        resetWorld();
        placeAt(10, 0);
        for (int i = 0; i < 36; ++i) bird->tick(kBirdStep);
        // Twelve steps of fall from rest cost about 29 points, so the bird stays clear of the
        // ground for the whole refill.
        placeAt(150, 0);
        for (int i = 0; i < 12; ++i) bird->tick(kBirdStep);
        EXPECT_NEAR(bird->allowedGroundTouchTime(), 0.1f + 0.15f, 1e-4);
        placeAt(10, 0);
        for (int i = 0; i < c.secondContactSteps; ++i) bird->tick(kBirdStep);
        EXPECT_EQ(gh->deathReason() != 0, c.dies) << c.secondContactSteps << " steps";
    }
}

TEST_F(BirdTest, ContactRequestsEffectsAboutEveryHalfSecond) {
    placeAt(10, 0);
    std::vector<int> requests;
    for (int i = 1; i <= 72; ++i) {  // 1.2 s
        bird->tick(kBirdStep);
        if (bird->requestGroundTouchEffect()) {
            requests.push_back(i);
            // Taken down by the test so that each recorded step is a fresh request.
            bird->setRequestGroundTouchEffect(false);
        }
    }
    // The requests come near steps 1, 31 and 61. The last lies beyond the 42 or 43 steps of the
    // budget, so they go on after it is spent.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], 1);
    for (size_t k = 1; k < requests.size(); ++k) {
        EXPECT_GE(requests[k] - requests[k - 1], 30);
        EXPECT_LE(requests[k] - requests[k - 1], 31);
    }
}

TEST_F(BirdTest, AbilityTouchChangesTheFlightRule) {
    BirdTypeManager* kinds = BirdTypeManager::Instance();
    // Time slow: half rates.
    bird->setBirdType(kinds->birdTypeForType(1));
    placeAt(150, 0);
    bird->setAbilityTouched(true);
    bird->setGravityTouched(true);
    bird->tick(kBirdStep);
    // Half of the usual climb of 0.6 a step; the sink below is half of 0.75.
    EXPECT_FLOAT_EQ(bird->speedY(), 0.3f);
    bird->setGravityTouched(false);
    bird->tick(kBirdStep);
    EXPECT_FLOAT_EQ(bird->speedY(), 0.3f - 0.375f);

    // Hold height: no climb, no sink, until the ability's time is up.
    resetWorld();
    bird->setBirdType(kinds->birdTypeForType(0));
    // Starting at -3 makes sure that a speed of 0 comes from the hold and not from the placement.
    placeAt(150, -3);
    bird->setAbilityTouched(true);
    int held = 0;
    for (int i = 0; i < 180; ++i) {
        bird->tick(kBirdStep);
        if (bird->speedY() == 0) ++held;
    }
    EXPECT_NEAR(held, 120, 1) << "2.0 s of hold";
    EXPECT_LT(bird->speedY(), 0) << "sinks again after";
}

TEST_F(BirdTest, WingsCycleWhileFlappingAndGlideOtherwise) {
    CCAnimation* wings = bird->birdAnimation();
    ASSERT_NE(wings, nullptr);
    ASSERT_EQ(wings->frames()->count(), 3u);
    bird->setGravityTouched(true);
    std::vector<int> indices;
    for (int i = 0; i < 9; ++i) {
        bird->tick(kBirdStep);
        indices.push_back(bird->animationIndex());
        EXPECT_TRUE(bird->sprite()->isFrameDisplayed(
            static_cast<CCSpriteFrame*>(wings->frames()->objectAtIndex(static_cast<unsigned>(bird->animationIndex())))));
    }
    // Each frame lasts three steps and the index wraps from 2 to 0. The count is already under way
    // at the start, so index 1 shows for only two steps.
    EXPECT_EQ(indices, (std::vector<int>{1, 1, 2, 2, 2, 0, 0, 0, 1}));
    bird->setGravityTouched(false);
    bird->tick(kBirdStep);
    EXPECT_EQ(bird->animationIndex(), 1);

    // Sitting in the tree: the standing frame stays.
    resetWorld();
    bird->setSitsInTree(true);
    bird->setGravityTouched(true);
    // Six steps would have taken a flapping bird through index 2 and on to 0.
    for (int i = 0; i < 6; ++i) bird->tick(kBirdStep);
    EXPECT_EQ(bird->animationIndex(), 1);
}

TEST_F(BirdTest, KindWithoutFramesFliesWithoutLookingPastTheFrames) {
    Ref<BirdType> ghost = Ref<BirdType>::adopt(NSMake<BirdType>([](BirdType* t) { return t->initWithName("Ghost"); }));
    Ref<BirdType> kirby = bird->birdType();
    bird->setBirdType(ghost.get());
    bird->setGravityTouched(true);
    for (int i = 0; i < 10; ++i) bird->tick(kBirdStep);
    EXPECT_EQ(bird->sprite(), nullptr);
    // The bird is shared and ghost ends with this test, so the former kind is put back.
    bird->setBirdType(kirby.get());
    EXPECT_NE(bird->sprite(), nullptr);
}

TEST_F(BirdTest, DeathFallSpinsDownToTheFallFloor) {
    placeAt(200, 7);
    bird->fallDown();
    EXPECT_TRUE(bird->isFalling());
    EXPECT_FLOAT_EQ(bird->speedY(), 0);
    EXPECT_GE(bird->reverseFallSpeed(), 4.0f);
    EXPECT_LE(bird->reverseFallSpeed(), 5.9f);
    const float y0 = bird->sprite()->position().y;
    bird->tick(kBirdStep);
    EXPECT_FLOAT_EQ(bird->speedY(), -0.3f);
    // At 0.3 a step the limit of -14.5 is reached on the 49th step, well within these.
    for (int i = 0; i < 100; ++i) bird->tick(kBirdStep);
    EXPECT_FLOAT_EQ(bird->speedY(), -14.5f);
    EXPECT_LT(bird->sprite()->position().y, y0 - 300) << "falls through the ground";
    EXPECT_EQ(gh->deathReason(), 0) << "a falling bird does not die again";
}

TEST_F(BirdTest, BeakOpensAtRandomExceptForTheBurpingKind) {
    auto opensIn = [&](int kind, int steps) {
        bird->setBirdType(BirdTypeManager::Instance()->birdTypeForType(kind));
        bird->reset();
        bird->setSitsInTree(false);
        int opened = 0;
        for (int i = 0; i < steps; ++i) {
            // Put back in mid-air before each tick, otherwise the long runs would end on the
            // ground.
            placeAt(150, 0);
            // -1 stands for a closed beak; only the change from closed to open is counted, not
            // each step it stays open.
            const bool closed = bird->timeBeforeCloseBeak() == -1;
            bird->tick(kBirdStep);
            if (closed && bird->timeBeforeCloseBeak() != -1) {
                ++opened;
                EXPECT_GT(bird->timeBeforeCloseBeak(), 0.49f);
                EXPECT_LT(bird->timeBeforeCloseBeak(), 1.2f);
                EXPECT_FLOAT_EQ(bird->timeSinceLastBeakOpen(), 0);
            }
        }
        return opened;
    };
    EXPECT_EQ(opensIn(0, 420), 0) << "not within 7 s of the last opening";
    // 6000 steps are 100 s; the bound is loose because the openings are random.
    EXPECT_GT(opensIn(0, 6000), 3);
    EXPECT_EQ(opensIn(5, 6000), 0);
}

TEST_F(BirdTest, BurpingKindHasOneBurpCloud) {
    CCLayer* layer = gametest::playLayer();
    auto clouds = [&] {
        int n = 0;
        // Counts whatever quad particle systems the layer holds, so the checks compare with the
        // number before.
        for (NSObject* o : *layer->children()) n += dynamic_cast<CCParticleSystemQuad*>(o) != nullptr;
        return n;
    };
    const int before = clouds();
    {
        BirdType* burpy = BirdTypeManager::Instance()->birdTypeForType(5);
        // This Ref owns the new bird, so leaving the block gives up that reference and the cloud
        // has to go too.
        Ref<Bird> b = Ref<Bird>::adopt(NSMake<Bird>([&](Bird* x) { return x->initWithBirdType(burpy); }));
        ASSERT_NE(b->particleBurp(), nullptr);
        EXPECT_EQ(clouds(), before + 1);
        b->reset();
        EXPECT_EQ(clouds(), before + 1);
    }
    EXPECT_EQ(clouds(), before) << "leaves with its bird";
}

TEST_F(BirdTest, NestBirdsRiseFromBelowTheScreenInBursts) {
    Ref<Nest> nest = Ref<Nest>::adopt(NSMake<Nest>([](Nest* n) { return n->init(); }));
    ASSERT_EQ(nest->birds()->count(), 7u);
    float highest = -1000;
    for (NSObject* o : *nest->birds()) {
        auto* b = static_cast<Bird*>(o);
        EXPECT_FALSE(b->hasPhysics());
        EXPECT_FALSE(b->sitsInTree());
        EXPECT_LT(b->sprite()->position().y, -9);
        EXPECT_GE(b->posX(), 30);
        EXPECT_LT(b->posX(), 150);
    }
    // Two seconds of ticks; only the highest point is kept, since the birds need not be up at the
    // same time.
    for (int i = 0; i < 120; ++i) {
        nest->tick(kBirdStep);
        for (NSObject* o : *nest->birds()) highest = std::max(highest, static_cast<Bird*>(o)->sprite()->position().y);
    }
    EXPECT_GT(highest, 0) << "some bird came into view";
    nest->show(false);
    for (NSObject* o : *nest->birds()) EXPECT_EQ(static_cast<Bird*>(o)->sprite()->parent(), nullptr);
    nest->show(true);
    for (NSObject* o : *nest->birds()) EXPECT_NE(static_cast<Bird*>(o)->sprite()->parent(), nullptr);
    nest->show(false);  // the test's nest leaves the sheet as it found it
}

}  // namespace
