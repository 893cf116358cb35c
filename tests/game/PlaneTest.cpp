// The plane: its flight and bobbing, the nose dive, the engine sound's level
// and the contact that kills the bird, on the real Box2D world.
#include <gtest/gtest.h>

#include "Bird.h"
#include "CCSprite.h"
#include "GameEngineCamera.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Plane.h"

namespace {

// Drives the one shared plane by hand, a tick at a time, and checks its sprite, gain and dive
// state along the way. Three tests need only ticks; the last also steps the physics world, because
// the bird dies through a contact. Movement scales with the step, so a speed of 4 means 4 points
// per 1/60 second and 2 per half step.
constexpr float kPlaneStep = 1.0f / 60;

class PlaneTest : public GameTest {
protected:
    Plane* plane = Plane::Instance();
    // Plane::Instance() gives each test the same plane, so one left flying or diving would carry
    // over into the next.
    void TearDown() override { plane->deactivate(); }
};

TEST_F(PlaneTest, FliesLeftBobbingAndSlowsWithTheStep) {
    EXPECT_FALSE(plane->isActive());
    plane->activateAt(CGPointMake(600, 200), 4);
    ASSERT_TRUE(plane->isActive());
    EXPECT_FLOAT_EQ(plane->sprite()->position().x, 600);
    EXPECT_FLOAT_EQ(plane->sprite()->scaleX(), -1) << "faces left";
    plane->tick(kPlaneStep);
    EXPECT_FLOAT_EQ(plane->sprite()->position().x, 596);
    plane->tick(kPlaneStep / 2);  // half-speed slow motion
    EXPECT_FLOAT_EQ(plane->sprite()->position().x, 594);
    float low = 1000, high = -1000;
    // Each quarter step moves 1 point, so 400 of them take x from 594 to 194: still on screen,
    // with the plane active throughout.
    for (int i = 0; i < 400; ++i) {
        plane->tick(kPlaneStep / 4);
        low = std::min(low, plane->sprite()->position().y);
        high = std::max(high, plane->sprite()->position().y);
    }
    EXPECT_GE(low, 196);
    EXPECT_LE(high, 204);
    EXPECT_GT(high - low, 7.5f) << "bobs 4 points each way";
    // Leaves at the left edge.
    while (plane->isActive()) plane->tick(kPlaneStep);
    EXPECT_LT(plane->sprite()->position().x, -90);
    EXPECT_FALSE(plane->hasPhysics());
}

TEST_F(PlaneTest, EngineLevelAcrossAndBeyondTheScreen) {
    plane->activateAt(CGPointMake(600, 200), 4);
    struct Case {
        float x, gain;
    } cases[] = {{600, 0}, {530, 0}, {485, 0.35f * 0.5f}, {440, 0.35f}, {200, 0.35f}, {0, 0.35f}, {-45, 0.175f},
                 {-90, 0}, {-100, 0}};
    // The gain ramps over 90 points at each side: 485 lies halfway between 530 and 440, giving
    // 0.175. gainFor takes the position as arguments, so the plane itself need not move.
    for (const Case& c : cases) EXPECT_NEAR(plane->gainFor(c.x, 200), c.gain, 1e-5) << "x " << c.x;
    EXPECT_FLOAT_EQ(plane->gainFor(200, -250), 0);
    plane->doKamikaze();
    EXPECT_FLOAT_EQ(plane->gainFor(-150, 100), 0.35f) << "a diving plane is heard past the left edge";
    EXPECT_NEAR(plane->gainFor(100, -100), 0.175f, 1e-5);
}

TEST_F(PlaneTest, NoseDiveEndsOnlyBelowTheScreen) {
    plane->activateAt(CGPointMake(0, 2000), 4);
    plane->deactivate();
    plane->doKamikaze();
    EXPECT_FALSE(plane->doingKamikaze()) << "an inactive plane does not dive";
    EXPECT_EQ(plane->userData(), 0);
    // From y 2000 the dive lasts long enough to cross x -90 before it gets below y -200.
    plane->activateAt(CGPointMake(0, 2000), 4);
    plane->doKamikaze();
    EXPECT_EQ(plane->userData(), 1);
    int ticks = 0;
    bool passedLeftEdge = false;
    while (plane->isActive() && ticks < 2000) {
        plane->tick(kPlaneStep);
        passedLeftEdge |= plane->isActive() && plane->sprite()->position().x < -90;
        ++ticks;
    }
    EXPECT_TRUE(passedLeftEdge);
    EXPECT_LT(plane->sprite()->position().y, -200);
    EXPECT_FLOAT_EQ(plane->sprite()->rotation(), -90);
    // The speed starts at 1 and gains 0.25 a tick, the last one included: 40 ticks would give 11.
    EXPECT_FLOAT_EQ(plane->kamikazeSpeed(), 1.0f + 0.25f * static_cast<float>(ticks));
}

TEST_F(PlaneTest, HittingTheBirdKillsItAndSendsThePlaneDown) {
    GameHelper* gh = GameHelper::Instance();
    Bird* bird = Bird::Instance();
    // One tick at speed 3 takes x from 152 to 149, just past the 150 where the body appears.
    plane->activateAt(CGPointMake(152, 151), 3);
    plane->tick(kPlaneStep);
    EXPECT_TRUE(plane->hasPhysics()) << "a body once past x 150";
    bird->setPos(CGPointMake(50, 250));
    while (plane->sprite()->position().x > 60) {
        plane->tick(kPlaneStep);
        stepPhysics();
    }
    EXPECT_EQ(gh->deathReason(), 0);
    bird->setIsVanished(true);  // a vanished bird passes
    bird->setPos(CGPointMake(50, 151));
    stepPhysics();
    EXPECT_EQ(gh->deathReason(), 0);
    bird->setIsVanished(false);
    // Box2D begins a contact once per overlap, so the bird has to move clear and be stepped there
    // before it can hit the plane anew.
    bird->setPos(CGPointMake(50, 250));
    stepPhysics();
    bird->setPos(CGPointMake(50, 151));
    stepPhysics();
    EXPECT_EQ(gh->deathReason(), GameHelperDeathReasonPlane);
    EXPECT_TRUE(plane->doingKamikaze());
}

}  // namespace
