// The Verlet rope on the extras' sheet, where "rope.png" is 20 points wide.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "CCSprite.h"
#include "ExtrasFixtures.h"
#include "GameEngineVerletPoint.h"
#include "GameEngineVerletRope.h"
#include "GameEngineVerletStick.h"

namespace {

using RopeTest = ExtrasTest;

// Sums the lengths the sticks are meant to have, whatever the points are doing. Compared with
// currentLength it shows how far the rope is stretched.
float restLength(const GameEngineVerletRope* rope) {
    float sum = 0;
    for (const auto& s : rope->sticks()) sum += s->hypotenuse();
    return sum;
}

// Measures the actual distance between the two ends of each stick, so it changes as the points
// move.
float currentLength(const GameEngineVerletRope* rope) {
    float sum = 0;
    for (const auto& s : rope->sticks())
        sum += std::hypot(s->pointB()->x() - s->pointA()->x(), s->pointB()->y() - s->pointA()->y());
    return sum;
}

}  // namespace

TEST_F(RopeTest, LaidOutShortOfTheFarEndWithOneSpritePerStick) {
    const unsigned before = sheetChildren();
    GameEngineVerletRope* rope = GameEngineVerletRope::ropeWithPoints(CGPointMake(10, 50), CGPointMake(110, 50));
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->segmentLength(), 20);
    // 100 points of distance make five segments of 20, and a chain has one point more than it has
    // sticks.
    ASSERT_EQ(rope->numPoints(), 6);
    ASSERT_EQ(rope->points().size(), 6u);
    ASSERT_EQ(rope->sticks().size(), 5u);
    ASSERT_EQ(rope->ropeSprites().size(), 5u);
    EXPECT_EQ(sheetChildren(), before + 5);
    for (int i = 0; i < 6; ++i) {
        // The points are laid 18 apart, not 20, so the last one starts at 10 + 5 * 18 = 100, ten
        // short of the far end at 110.
        EXPECT_NEAR(rope->points()[i]->x(), 10 + 18.0f * i, 1e-4) << i;
        EXPECT_EQ(rope->points()[i]->y(), 50);
    }
    for (const auto& s : rope->sticks()) EXPECT_NEAR(s->hypotenuse(), 18, 1e-4);
    // Sprites sit over their sticks; the first tick scales them to 1.1 x the stick.
    EXPECT_NEAR(rope->ropeSprites()[0]->position().x, 19, 1e-4);
    rope->tick(1.0f / 60);
    // An unstretched stick would give 1.1 * 18 / 20 = 0.99. The tick pulls the last point out to
    // 110, so the sticks grow and the scale must be larger.
    EXPECT_GT(rope->ropeSprites()[2]->scaleX(), 1.1f * 18 / 20);
}

TEST_F(RopeTest, ShortensByWholeSegmentsWhenTheEndsComeCloser) {
    struct Case {
        float distance;
        int points;
        float length;
    } cases[] = {{81, 6, 100}, {75, 5, 80}, {45, 4, 60}, {1, 2, 20}};
    // The rope keeps as many whole segments as the distance needs, rounded up: 81 still needs
    // five, 75 needs four, 45 needs three. At a distance of 1 one segment and its two points
    // remain.
    for (const Case& c : cases) {
        GameEngineVerletRope* rope = GameEngineVerletRope::ropeWithPoints(CGPointZero, CGPointMake(100, 0));
        ASSERT_NE(rope, nullptr);
        // Counted after the rope is built, because ropes of earlier rows may still have sprites on
        // the sheet.
        const unsigned before = sheetChildren();
        rope->setPointB(CGPointMake(c.distance, 0));
        rope->tick(1.0f / 60);
        EXPECT_EQ(rope->numPoints(), c.points) << c.distance;
        EXPECT_EQ(rope->sticks().size(), static_cast<size_t>(c.points - 1)) << c.distance;
        EXPECT_EQ(rope->ropeSprites().size(), static_cast<size_t>(c.points - 1)) << c.distance;
        // One sprite leaves the sheet with each point removed; at distance 45 the rope goes from 6
        // points to 4 and two sprites go.
        EXPECT_EQ(sheetChildren(), before - (6 - c.points)) << c.distance;
        EXPECT_EQ(rope->ropeLength(), c.length) << c.distance;
        // The end was pinned where it was asked to be (the relaxation moves
        // it afterwards; its previous position keeps the pin).
        EXPECT_EQ(rope->points().back()->oldx(), c.distance);
    }
}

TEST_F(RopeTest, DegenerateRopesKeepBothEndsAndStayFinite) {
    // Shorter than one segment, and both ends on one point.
    for (float d : {5.0f, 0.0f}) {
        GameEngineVerletRope* rope = GameEngineVerletRope::ropeWithPoints(CGPointMake(3, 3), CGPointMake(3 + d, 3));
        ASSERT_NE(rope, nullptr);
        EXPECT_EQ(rope->numPoints(), 2);
        // With both ends on one point a stick has no length, and dividing by it would give NaN,
        // which then spreads to every later position. Thirty ticks give that time to show.
        for (int i = 0; i < 30; ++i) rope->tick(1.0f / 60);
        for (const auto& p : rope->points()) EXPECT_TRUE(std::isfinite(p->x()) && std::isfinite(p->y()));
        rope->reset();
        EXPECT_TRUE(std::isfinite(rope->points().back()->x()));
    }
    EXPECT_EQ(GameEngineVerletRope::ropeWithPoints(CGPointZero, CGPointMake(100, 0), "nothing.png"), nullptr);
}

TEST_F(RopeTest, APointFallsWithVerletSteps) {
    Ref<GameEngineVerletPoint> p = Ref<GameEngineVerletPoint>::adopt(
        NSMake<GameEngineVerletPoint>([](GameEngineVerletPoint* q) { return q->init(); }));
    p->setPos(4, 0);
    // An update without gravity must not move the point, so setPos has to set the previous
    // position too; otherwise the jump to x 4 would count as speed.
    p->update();
    EXPECT_EQ(p->y(), 0);
    p->applyGravity(1.0f / 60);
    p->update();
    // The numbers match a pull of 1/6 per gravity call that the update carries on: -1/6 doubles to
    // -1/3. The next pull gives -1/2, and the update adds the step from -1/6, making -5/6.
    EXPECT_NEAR(p->y(), -1.0f / 3, 1e-6);
    p->applyGravity(1.0f / 60);
    p->update();
    EXPECT_NEAR(p->y(), -1.0f / 3 - 0.5f, 1e-6);
    EXPECT_EQ(p->x(), 4);
}

TEST_F(RopeTest, SagsBetweenFixedPointsAndKeepsItsLength) {
    GameEngineVerletRope* rope = GameEngineVerletRope::ropeWithPoints(CGPointMake(0, 100), CGPointMake(100, 100));
    ASSERT_NE(rope, nullptr);
    // Fifteen points closer: less than a segment, so slack and nothing removed.
    rope->setPointB(CGPointMake(85, 100));
    // Ten seconds of ticks let the swinging settle before the lengths are compared.
    for (int i = 0; i < 600; ++i) rope->tick(1.0f / 60);
    ASSERT_EQ(rope->numPoints(), 6);
    const float rest = restLength(rope);
    EXPECT_NEAR(currentLength(rope), rest, rest * 0.01f);
    // Only the four inner points can sag; the first and last are pinned.
    for (int i = 1; i < 5; ++i) EXPECT_LT(rope->points()[i]->y(), 100) << i;
    EXPECT_LT(rope->points()[2]->y(), 95);
    EXPECT_EQ(rope->points()[5]->oldx(), 85);
}

TEST_F(RopeTest, FollowsAFallingBody) {
    b2World world(b2Vec2(0, -10));
    b2BodyDef anchorDef;
    anchorDef.position.Set(0, 20);
    b2Body* anchor = world.CreateBody(&anchorDef);
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position.Set(10, 20);
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    ball->CreateFixture(&circle, 1);

    GameEngineVerletRope* rope = GameEngineVerletRope::ropeWithBody(anchor, ball);
    ASSERT_NE(rope, nullptr);
    // The bodies are 10 metres apart at 8 points to the metre: 80 points, four segments, five rope
    // points.
    EXPECT_EQ(rope->numPoints(), 5);  // 80 points between the bodies
    for (int i = 0; i < 60; ++i) {
        // The world moves first, so the rope's end is pinned to the body's position of the same
        // frame. The other way round it would trail by one step and the comparison with p would
        // fail.
        world.Step(1.0f / 60, 8, 3);
        rope->tick(1.0f / 60);
    }
    const b2Vec2 p = ball->GetPosition();
    EXPECT_LT(p.y, 16);  // about five metres down
    EXPECT_NEAR(rope->points().back()->oldx(), p.x * 8, 1e-3);
    EXPECT_NEAR(rope->points().back()->oldy(), p.y * 8, 1e-3);
    // The anchor is a static body and stays at height 20, which is 160 points.
    EXPECT_NEAR(rope->points().front()->oldy(), 160, 1e-3);
    // The middle of the rope goes down with its end.
    EXPECT_LT(rope->points()[2]->y(), 150);
    EXPECT_EQ(GameEngineVerletRope::ropeWithBody(anchor, nullptr), nullptr);
}
