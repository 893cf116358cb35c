/*
 * Checks the physics world's tick: how it divides time into Box2D steps, moves sprites after their
 * bodies, and passes contacts on to the objects. Bodies are created first and the world is then
 * ticked, because creating a body inside a contact message is refused. Small subclasses override
 * the object's callbacks to record what they were told and when. The last tests cover a world that
 * ends before its objects and the conversion between points and metres.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CCSprite.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/Ref.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "GameEnginePhysicWorld.h"
#include "PhysicsTestSupport.h"

namespace {

// Semi-implicit Euler from rest, in float as Box2D integrates: where a body
// under gravity g ends after `steps` steps of dt / steps.
float fallAfter(float g, float dt, int steps) {
    const float h = dt / static_cast<float>(steps);
    float v = 0, y = 0;
    for (int i = 0; i < steps; ++i) {
        // Velocity is updated before position, as Box2D does; the other order would leave the body
        // in place on the first step.
        v += h * g;
        y += h * v;
    }
    return y;
}

}  // namespace

TEST_F(PhysicsTest, TwoStepsOfHalfTheTickOrOneOnASlowDevice) {
    struct Case {
        bool slow;
        int steps;
    };
    for (Case c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.slow ? "slow device" : "ordinary device");
        // Set before the world is made, so the world is built and ticked with this case's answer.
        GameEnginePhysicWorld::setSlowDeviceQuery([&] { return c.slow; });
        Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointMake(0, -10));
        EXPECT_EQ(world->stepsPerTick(), c.steps);
        EXPECT_TRUE(world->world()->GetAllowSleeping());

        Ref<GameEnginePhysicObject> ball = makeObject();
        ASSERT_TRUE(ball->createCircleBody(world, CGPointZero, 4, 1, 0, 0, false, false));
        world->tick(1.0f / 60);
        // Two steps of 1/120 s land the body at 3/4 of where one step of
        // 1/60 s does; four of 1/240 s at 5/8.
        const float y = ball->getBody()->GetPosition().y;
        EXPECT_NEAR(y, fallAfter(-10, 1.0f / 60, c.steps), 1e-7f);
        // 3 - steps is the other case's count, 2 for 1 and 1 for 2. The two landing points are
        // about 0.0007 metres apart, well above the limit, so a wrong step count cannot pass.
        EXPECT_GT(std::abs(y - fallAfter(-10, 1.0f / 60, 3 - c.steps)), 1e-4f);
        // Velocity after the tick is the same for either count, which shows that the steps add up
        // to the full tick.
        EXPECT_NEAR(ball->getVelocity().y, -10.0f / 60, 1e-6f);
    }
}

// The objects differ in what their sprite may follow, and they stand far enough apart not to touch
// during three ticks.
TEST_F(PhysicsTest, SpritesFollowTheirBodiesAfterTheSteps) {
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointZero);
    struct Mover : GameEnginePhysicObject {
        std::vector<CGPoint> seen;  // the sprite's position when told
        void changedPosition() override { seen.push_back(sprite()->position()); }
    };
    Ref<Mover> turning = Ref<Mover>::adopt(new Mover());
    turning->init();
    ASSERT_TRUE(turning->createBoxBody(world, CGPointMake(80, 40), 4, 4, 1, 0, 0, false, false));
    turning->setSprite(CCSprite::node());
    turning->setReactOnPositionChange(true);
    turning->setVelocity(CGPointMake(6, 0));
    turning->setAngularVelocity(3);

    Ref<GameEnginePhysicObject> fixedAngle = makeObject();
    ASSERT_TRUE(fixedAngle->createBoxBody(world, CGPointMake(200, 40), 4, 4, 1, 0, 0, false, false));
    fixedAngle->setSprite(CCSprite::node());
    // An angle the body never has, so any write to the rotation would show.
    fixedAngle->sprite()->setRotation(33);
    fixedAngle->setEnableSpriteRotation(false);
    fixedAngle->setAngularVelocity(3);

    Ref<GameEnginePhysicObject> still = makeObject();  // sprite kept where it was put
    ASSERT_TRUE(still->createBoxBody(world, CGPointMake(300, 40), 4, 4, 1, 0, 0, false, false));
    still->setSprite(CCSprite::node());
    still->sprite()->setPosition(CGPointMake(1, 2));
    still->setEnableSpriteUpdate(false);
    still->setVelocity(CGPointMake(0, 5));

    // Bodies of no object, and an object without a sprite, are stepped and left alone.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.linearVelocity.Set(3, 0);
    b2Body* bare = world->world()->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 1;
    bare->CreateFixture(&shape, 1);
    Ref<GameEnginePhysicObject> spriteless = makeObject();
    ASSERT_TRUE(spriteless->createCircleBody(world, CGPointMake(400, 40), 4, 1, 0, 0, false, false));
    spriteless->setVelocity(CGPointMake(1, 0));

    for (int i = 0; i < 3; ++i) world->tick(1.0f / 60);

    const b2Body* body = turning->getBody();
    // Eight points to the metre. Velocity is in metres per second: 6 for three ticks of 1/60 s is
    // 0.3 metres, or 2.4 points past 80.
    const CGPoint expected = CGPointMake(body->GetPosition().x * 8, body->GetPosition().y * 8);
    EXPECT_GT(expected.x, 80.5f);
    EXPECT_EQ(turning->sprite()->position(), expected);
    // Radians to degrees with the sign turned: 3 radians per second for 0.05 s is 0.15, which
    // gives about -8.6 degrees.
    EXPECT_FLOAT_EQ(turning->sprite()->rotation(), body->GetAngle() * -57.29578f);
    EXPECT_LT(turning->sprite()->rotation(), -1.0f);  // counter-clockwise body, clockwise sprite
    // One message per tick, not one per Box2D step.
    ASSERT_EQ(turning->seen.size(), 3u);
    EXPECT_EQ(turning->seen.back(), expected);  // told after its sprite moved

    EXPECT_EQ(fixedAngle->sprite()->rotation(), 33);
    EXPECT_EQ(fixedAngle->sprite()->position(), fixedAngle->getPos());
    EXPECT_EQ(still->sprite()->position(), CGPointMake(1, 2));
    EXPECT_GT(bare->GetPosition().x, 0.1f);
    EXPECT_GT(spriteless->getPosX(), 400);
}

namespace {
// Every collidesWith, with the fixture-A object of the contact at the time.
struct Call {
    GameEnginePhysicObject* receiver;
    GameEnginePhysicObject* other;
    // Looked up during the callback, while the contact is valid, and kept as a plain pointer for
    // comparison.
    GameEnginePhysicObject* objectOfA;
};

// Needs calls to be set before the first contact, which makeRecorder does. It records first and
// then calls the base, so that delivery to the delegate is still exercised.
struct PhysicRecorder : GameEnginePhysicObject {
    std::vector<Call>* calls = nullptr;
    void collidesWith(GameEnginePhysicObject* other, b2Contact* contact) override {
        calls->push_back({this, other, objectOfBody(contact->GetFixtureA()->GetBody())});
        GameEnginePhysicObject::collidesWith(other, contact);
    }
};

struct Listener : NSObject, GameEnginePhysicObjectDelegate {
    std::vector<GameEnginePhysicObject*> others;
    void collisionWith(GameEnginePhysicObject* other, b2Contact*) override { others.push_back(other); }
};

Ref<PhysicRecorder> makeRecorder(std::vector<Call>& calls, NSObject* delegate = nullptr) {
    Ref<PhysicRecorder> r = Ref<PhysicRecorder>::adopt(new PhysicRecorder());
    r->initWithDelegate(delegate);
    r->calls = &calls;
    return r;
}
}  // namespace

TEST_F(PhysicsTest, ABodyOfNoObjectGivesOneContactMessageWithNil) {
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointMake(0, -10));
    b2BodyDef groundDef;  // static, no user data
    b2Body* ground = world->world()->CreateBody(&groundDef);
    b2PolygonShape slab;
    slab.SetAsBox(50, 1);
    ground->CreateFixture(&slab, 0);

    std::vector<Call> calls;
    Ref<Listener> listener = Ref<Listener>::adopt(NSMake<Listener>([](Listener* l) { return l->init(); }));
    Ref<PhysicRecorder> box = makeRecorder(calls, listener);
    // The box starts with its underside at 1.5 metres and the slab's top is at 1, so it lands
    // after roughly 19 of the 60 ticks. Resting on the slab afterwards must add no further
    // messages.
    ASSERT_TRUE(box->createBoxBody(world, CGPointMake(0, 16), 4, 4, 1, 0, 0, false, false));
    for (int i = 0; i < 60; ++i) world->tick(1.0f / 60);  // falls, lands, rests

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].receiver, box.get());
    EXPECT_EQ(calls[0].other, nullptr);
    ASSERT_EQ(listener->others.size(), 1u);  // the base hands it to a delegate that listens
    EXPECT_EQ(listener->others[0], nullptr);
}

TEST_F(PhysicsTest, TwoObjectsHearEachOtherFixtureAFirst) {
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointZero);
    std::vector<Call> calls;
    Ref<NSObject> deaf = NSCreate<NSObject>();  // a delegate that does not listen hears nothing
    Ref<PhysicRecorder> left = makeRecorder(calls, deaf);
    Ref<PhysicRecorder> right = makeRecorder(calls);
    // The gap is 5 - 1 - 1 = 3 metres, crossed at 20 metres per second in about 9 ticks. The
    // circle is a sensor, so the box passes through and leaves again within the 30 ticks; parting
    // sends nothing, and the count stays at two.
    ASSERT_TRUE(left->createBoxBody(world, CGPointMake(0, 0), 8, 8, 1, 0, 0, false, false));
    ASSERT_TRUE(right->createCircleBody(world, CGPointMake(40, 0), 8, 1, 0, 0, false, true));
    left->setVelocity(CGPointMake(20, 0));
    for (int i = 0; i < 30; ++i) world->tick(1.0f / 60);

    ASSERT_EQ(calls.size(), 2u);
    // Which of the two is fixture A is not assumed but read from the contact; the second call must
    // mirror the first.
    EXPECT_EQ(calls[0].receiver, calls[0].objectOfA);
    EXPECT_EQ(calls[1].receiver, calls[0].other);
    EXPECT_EQ(calls[1].other, calls[0].receiver);
    EXPECT_NE(calls[0].receiver, calls[1].receiver);
}

TEST_F(PhysicsTest, BodiesDroppedOrMadeDuringAContactAreHandledSafely) {
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointZero);
    struct Dropper : GameEnginePhysicObject {
        Ref<GameEnginePhysicObject> victim;
        // Starts true, so the check for false fails if the callback never ran.
        bool madeBody = true;
        void collidesWith(GameEnginePhysicObject*, b2Contact*) override {
            // Makes the callback act once; with the victim gone, later contacts are ignored.
            if (!victim) return;
            Ref<GameEnginePhysicObject> extra = NSCreate<GameEnginePhysicObject>();
            madeBody = extra->createBoxBody(world(), CGPointZero, 4, 4, 1, 0, 0, false, false);
            victim = nullptr;  // its last reference: the object goes now, its body after the step
        }
    };
    Ref<Dropper> dropper = Ref<Dropper>::adopt(new Dropper());
    dropper->init();
    ASSERT_TRUE(dropper->createBoxBody(world, CGPointMake(0, 0), 8, 8, 1, 0, 0, false, false));
    dropper->victim = makeObject();
    // The centres are 1 metre apart and the half-widths are 1 metre, so the boxes overlap from the
    // start and touch in the first tick.
    ASSERT_TRUE(dropper->victim->createBoxBody(world, CGPointMake(8, 0), 8, 8, 1, 0, 0, false, false));
    // With a sprite the victim would be due for an update after the steps, so the tick must not
    // reach it through its leftover body.
    dropper->victim->setSprite(CCSprite::node());
    ASSERT_EQ(world->world()->GetBodyCount(), 2);

    NSLogCapture log;
    world->tick(1.0f / 60);
    EXPECT_EQ(dropper->victim, nullptr);
    EXPECT_FALSE(dropper->madeBody);
    EXPECT_TRUE(log.contains("createBoxBody: the physics world is stepping"));
    // The victim's body was destroyed once the step was over, and the refused one was never made,
    // so the dropper's is left.
    EXPECT_EQ(world->world()->GetBodyCount(), 1);
    EXPECT_EQ(GameEnginePhysicObject::objectOfBody(world->world()->GetBodyList()), dropper.get());
}

TEST_F(PhysicsTest, AWorldThatEndsFirstLeavesItsObjectsWithoutBodies) {
    // Declared outside the block so that it outlives the world.
    Ref<GameEnginePhysicObject> object = makeObject();
    {
        // Declared before the world's Ref and so destroyed after it: draining the pool then drops
        // references that were autoreleased inside the block, and the world ends at the closing
        // brace.
        NSAutoreleasePool pool;
        Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointZero);
        ASSERT_TRUE(object->createBoxBody(world, CGPointMake(0, 0), 8, 8, 1, 0, 0, false, false));
        ASSERT_NE(object->getLastAddedFixture(), nullptr);
    }
    EXPECT_FALSE(object->hasBody());
    // The object does not keep its world alive, so the pointer has to be cleared when the world
    // ends, along with the body and the last fixture.
    EXPECT_EQ(object->world(), nullptr);
    EXPECT_EQ(object->getLastAddedFixture(), nullptr);
    object->setXPos(3);  // nothing to move
    EXPECT_EQ(object->getPosX(), 0);
}

// 16 points times 0.125 is 2 metres and -4 is -0.5. The factor is a power of two, so these values
// convert exactly both ways and can be compared without a tolerance.
TEST(GameEnginePhysic, EightPointsToTheMetre) {
    GameEnginePhysic* physic = GameEnginePhysic::Instance();
    EXPECT_EQ(GameEnginePhysic::Instance(), physic);
    EXPECT_EQ(physic->convertPointsToMeters(CGPointMake(16, -4)), CGPointMake(2, -0.5f));
    EXPECT_EQ(physic->convertMetersToPoints(CGPointMake(2, -0.5f)), CGPointMake(16, -4));
}
