// Ragdoll figures built in a real Box2D world from their tables, falling onto
// a ground edge, torn down, and drawn with the fixture sheet's sprites.
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTextureCache.h"
#include "CharacterFixtures.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "GameEngineCharacterRagdollDetailed.h"
#include "GameEngineCharacterRagdollSide.h"
#include "GameEngineCharacterRagdollSimple.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineVerletPoint.h"
#include "GameEngineVerletRope.h"

namespace {

using Ragdoll = GameEngineCharacterRagdoll;
using Make = std::function<Ragdoll*(GameEnginePhysicWorld*, CGPoint, float)>;

// One row per figure type with the values its tables should produce. The tests loop over these
// rows, so a new figure needs a row here before the build and drop tests cover it.
struct FigureCase {
    const char* name;
    Make make;
    int bodies;  // in the world, feet without parts included
    int parts;
    // Joint slots that must be filled; all others must be null. The joints form a tree over the
    // bodies, so the size of this set is bodies minus one: 16 for 17, 13 for 14 and 11 for 12.
    std::set<int> slots;
    float density;
    // Box2D collision group of each fixture. Fixtures sharing a negative group never collide with
    // each other; with 0 the category and mask bits decide.
    int16_t group;
    Ragdoll::Part followed;  // by getPos
    Ragdoll::Part lTop, rTop, lBottom, rBottom;
    // The world has 8 points to the metre, so 44 starts a figure at 5.5 m and its lowest part at
    // 0.5 m. Scale 1 is assumed.
    float dropY;  // points: the lowest part half a metre above y = 0
};

// Wraps a figure's static factory in the common Make signature, so that figures of different
// classes fit in one table.
template <class Figure>
Make maker() {
    return [](GameEnginePhysicWorld* w, CGPoint p, float s) { return Figure::ragdollWithWorld(w, p, s); };
}

// Both ends are included: range(0, 15) gives 16 slots. It is empty when to is less than from.
std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

// Built on the first call and shared by the tests afterwards, hence the const reference.
const std::vector<FigureCase>& figures() {
    static const std::vector<FigureCase> cases{
        {"detailed", maker<GameEngineCharacterRagdollDetailed>(), 17, 17, range(0, 15), 2.0f, -1, Ragdoll::kChest, Ragdoll::kLHand,
         Ragdoll::kRHand, Ragdoll::kLFoot, Ragdoll::kRFoot, 25},
        {"side",
         maker<GameEngineCharacterRagdollSide>(),
         14,
         12,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13},
         1.5f,
         -1,
         Ragdoll::kStomach,
         Ragdoll::kLForearm,
         Ragdoll::kRForearm,
         Ragdoll::kLCalf,
         Ragdoll::kRCalf,
         44},
        {"simple", maker<GameEngineCharacterRagdollSimple>(), 12, 12, range(0, 10), 1.5f, 0, Ragdoll::kStomach, Ragdoll::kLForearm,
         Ragdoll::kRForearm, Ragdoll::kLCalf, Ragdoll::kRCalf, 44},
    };
    return cases;
}

// Box2D keeps joint angles and limits in radians, while the expectations here are in degrees.
float degrees(float radians) { return radians * 180.0f / b2_pi; }

// A side figure whose parts are all heavier.
class HeavySide : public GameEngineCharacterRagdollSide {
public:
    // Overrides the side figure's density of 1.5. The value has to be in place before the fixtures
    // are made, since they take their density from it.
    void adjustCreateProperties() override { setInitialDensity(3); }
};

class RagdollTest : public CharacterTest {
protected:
    // The same 160 by 120 that the drawing test passes to beginFrame and readFrame.
    RagdollTest() : CharacterTest(160, 120) {}
    void SetUp() override {
        CharacterTest::SetUp();
        // Each test gets a fresh world, so body and joint counts start from zero. Gravity points
        // down the y axis, towards the ground at y = 0.
        world = GameEnginePhysicWorld::worldWithGravity(CGPointMake(0, -10));
    }

    b2World* box2d() const { return world->world(); }

    // A static edge along y = 0 (metres) from x = -50 to 50, with no object.
    void addGround() {
        // A default body definition is a static body at the origin, so the edge's local
        // coordinates are also world coordinates.
        b2BodyDef def;
        b2Body* ground = box2d()->CreateBody(&def);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-50, 0), b2Vec2(50, 0));
        // Box2D mixes friction as the square root of the product: with the parts' 0.4 this gives
        // about 0.49 at a contact.
        ground->CreateFixture(&edge, 0)->SetFriction(0.6f);
    }

    Ref<GameEnginePhysicWorld> world;
};

// The figures share one world and are built one after another. Each must leave it empty, or the
// exact counts for the next one would be off.
TEST_F(RagdollTest, EachFigureBuildsItsTableAndTearsDownToAnEmptyWorld) {
    for (const FigureCase& f : figures()) {
        SCOPED_TRACE(f.name);
        {
            // The figure's reference is declared after the pool, so it is released first and the
            // pool then drains what was autoreleased. Both must happen before the counts below
            // this block, which expect nothing left.
            NSAutoreleasePool pool;
            Ref<Ragdoll> r = f.make(world, CGPointMake(80, 160), 1);
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->hasPhysics());
            EXPECT_EQ(box2d()->GetBodyCount(), f.bodies);
            EXPECT_EQ(box2d()->GetJointCount(), static_cast<int>(f.slots.size()));
            EXPECT_EQ(r->physicObjects()->count(), static_cast<unsigned>(f.parts));
            EXPECT_EQ(r->sprites()->count(), static_cast<unsigned>(f.parts));
            EXPECT_EQ(sheetChildren(), static_cast<unsigned>(f.parts));
            // Walks the whole slot table, not just the expected slots, so a joint stored in the
            // wrong slot fails twice: once where it is missing and once where it appears. The side
            // figure, for example, must leave slot 11 null.
            for (int slot = 0; slot < Ragdoll::kJointSlots; ++slot) {
                b2RevoluteJoint* joint = r->joints()[slot];
                EXPECT_EQ(joint != nullptr, f.slots.count(slot) == 1) << "slot " << slot;
                if (joint) {
                    EXPECT_TRUE(joint->IsLimitEnabled()) << "slot " << slot;
                    EXPECT_FALSE(joint->IsMotorEnabled()) << "slot " << slot;
                }
            }
            // Covers bodies that have a part. The side figure's two feet are bodies without one,
            // so 12 of its 14 bodies are checked here.
            for (NSObject* o : *r->physicObjects()) {
                auto* part = static_cast<GameEnginePhysicObject*>(o);
                const b2Fixture* fixture = part->getBody()->GetFixtureList();
                ASSERT_NE(fixture, nullptr);
                EXPECT_EQ(fixture->GetNext(), nullptr);
                EXPECT_EQ(part->getBody()->GetType(), b2_dynamicBody);
                // The link between part and body must hold in both directions, as code that starts
                // from a Box2D body finds its part this way.
                EXPECT_EQ(GameEnginePhysicObject::objectOfBody(part->getBody()), part);
                EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.4f);
                EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.1f);
                EXPECT_EQ(fixture->GetFilterData().groupIndex, f.group);
                // The side figure's left thigh and right calf have nine tenths of the common
                // density: 0.9 × 1.5 = 1.35.
                const bool lighter = std::string(f.name) == "side" && (part == r->LThigh() || part == r->RCalf());
                EXPECT_FLOAT_EQ(fixture->GetDensity(), lighter ? 0.9f * f.density : f.density);
                // Only the side figure's arms are of their own category.
                const bool sideArm =
                    std::string(f.name) == "side" && (part == r->LUpperArm() || part == r->RUpperArm() ||
                                                      part == r->LForearm() || part == r->RForearm());
                EXPECT_EQ(fixture->GetFilterData().categoryBits, sideArm ? 0x0002 : 0x0001);
                // 0xFFFD is every bit except 0x0002, so the mask keeps these arms from colliding
                // with others of the arm category. Within a group of -1 the group rule already
                // decides before the masks are looked at.
                EXPECT_EQ(fixture->GetFilterData().maskBits, sideArm ? 0xFFFD : 0xFFFF);
                ASSERT_NE(part->sprite(), nullptr);
                EXPECT_EQ(part->sprite()->parent(), sheet->spriteBatchNode());
            }
            EXPECT_EQ(r->LTop(), r->part(f.lTop));
            EXPECT_EQ(r->RTop(), r->part(f.rTop));
            EXPECT_EQ(r->LBottom(), r->part(f.lBottom));
            EXPECT_EQ(r->RBottom(), r->part(f.rBottom));
            // A figure has no position of its own: it reports that of one part, the chest for the
            // detailed figure and the stomach for the other two.
            EXPECT_EQ(r->getPos(), r->part(f.followed)->getPos());
            EXPECT_EQ(r->getPosX(), r->part(f.followed)->getPosX());
        }
        // Joints, bodies (the side figure's feet too) and sprites are gone.
        EXPECT_EQ(box2d()->GetBodyCount(), 0);
        EXPECT_EQ(box2d()->GetJointCount(), 0);
        EXPECT_EQ(sheetChildren(), 0u);
    }
}

// Samples two joints per figure, including limits that are not symmetric, so swapped or negated
// bounds show up.
TEST_F(RagdollTest, LimitsAreTheFiguresInRadians) {
    NSAutoreleasePool pool;
    struct Case {
        Make make;
        Ragdoll::Joint joint;
        float lower, upper;
    } cases[] = {
        {maker<GameEngineCharacterRagdollDetailed>(), Ragdoll::kRElbow, -160, 0},
        {maker<GameEngineCharacterRagdollDetailed>(), Ragdoll::kLShoulder, -60, 180},
        {maker<GameEngineCharacterRagdollSide>(), Ragdoll::kLKnee, -150, 0},
        {maker<GameEngineCharacterRagdollSide>(), Ragdoll::kRAnkle, -30, 30},
        {maker<GameEngineCharacterRagdollSimple>(), Ragdoll::kRHip, -45, 25},
        {maker<GameEngineCharacterRagdollSimple>(), Ragdoll::kLElbow, -130, 10},
    };
    // Figures pile up at the origin until the pool drains. That does no harm, because the world is
    // never stepped here and limits do not depend on position.
    for (const Case& c : cases) {
        Ragdoll* r = c.make(world, CGPointMake(0, 0), 1);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->joint(c.joint), nullptr);
        // The tolerance covers the rounding of degrees to float radians and back.
        EXPECT_NEAR(degrees(r->joint(c.joint)->GetLowerLimit()), c.lower, 1e-3) << c.joint;
        EXPECT_NEAR(degrees(r->joint(c.joint)->GetUpperLimit()), c.upper, 1e-3) << c.joint;
    }
}

// Scale applies to distances from the figure's position, not to the position itself: (80, 40)
// points stay at (10, 5) metres, where the head is. The chest's offset below it doubles from
// 0.9975 to 1.995, giving y = 3.005.
TEST_F(RagdollTest, AtScaleTwoOffsetsShapesAndAnchorsDoubleButThePositionDoesNot) {
    NSAutoreleasePool pool;
    Ragdoll* r = GameEngineCharacterRagdollSimple::ragdollWithWorld(world, CGPointMake(80, 40), 2);
    ASSERT_NE(r, nullptr);
    b2Body* head = r->Head()->getBody();
    EXPECT_FLOAT_EQ(head->GetPosition().x, 10);
    EXPECT_FLOAT_EQ(head->GetPosition().y, 5);
    ASSERT_EQ(head->GetFixtureList()->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(head->GetFixtureList()->GetShape()->m_radius, 0.890625f);

    b2Body* chest = r->Chest()->getBody();
    EXPECT_FLOAT_EQ(chest->GetPosition().x, 10);
    EXPECT_FLOAT_EQ(chest->GetPosition().y, 3.005f);
    const auto* box = static_cast<const b2PolygonShape*>(chest->GetFixtureList()->GetShape());
    ASSERT_EQ(box->m_count, 4);
    // Vertex order does not matter: a box centred on its body has the same absolute x and y at
    // each corner, namely its half width and half height.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[i].x), 1.06875f);
        EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[i].y), 0.7125f);
    }
    // The anchor lies 0.534375 m below the head's centre at scale 1, and twice that here: 5 -
    // 1.06875 = 3.93125.
    const b2Vec2 neck = r->UpperNeck()->GetAnchorA();
    EXPECT_FLOAT_EQ(neck.x, 10);
    EXPECT_FLOAT_EQ(neck.y, 5 - 2 * 0.534375f);
    EXPECT_FLOAT_EQ(r->Head()->sprite()->scaleX(), 2);
}

TEST_F(RagdollTest, AdjustedPropertiesReachEveryPart) {
    NSAutoreleasePool pool;
    // HeavySide declares no factory, so the test creates the object and runs the initializer
    // itself.
    auto* r = NSMakeAutoreleased<HeavySide>([&](HeavySide* h) { return h->initWithWorld(world, CGPointZero, 1); });
    ASSERT_NE(r, nullptr);
    std::multiset<float> densities;
    // Goes through the world's bodies instead of the figure's parts, because the feet have no
    // part. The 12 and 2 counted below add up to all 14 bodies.
    for (b2Body* b = box2d()->GetBodyList(); b; b = b->GetNext()) densities.insert(b->GetFixtureList()->GetDensity());
    EXPECT_EQ(densities.count(3.0f), 12u);  // the feet too
    // The multiset looks for an equal float, so the expected value is computed with the same float
    // product and not written as 2.7.
    EXPECT_EQ(densities.count(0.9f * 3.0f), 2u);
}

TEST_F(RagdollTest, ArmLimitsSwitchAndQueriesCompareParts) {
    NSAutoreleasePool pool;
    Ragdoll* side = GameEngineCharacterRagdollSide::ragdollWithWorld(world, CGPointZero, 1);
    Ragdoll* detailed = GameEngineCharacterRagdollDetailed::ragdollWithWorld(world, CGPointMake(200, 0), 1);
    ASSERT_NE(side, nullptr);
    ASSERT_NE(detailed, nullptr);
    // Off comes first and on second, which shows that the switch works both ways and leaves the
    // limits enabled at the end.
    for (bool on : {false, true}) {
        detailed->enableArmLimits(on);
        for (Ragdoll::Joint j : {Ragdoll::kLShoulder, Ragdoll::kRShoulder, Ragdoll::kLElbow, Ragdoll::kRElbow})
            EXPECT_EQ(detailed->joint(j)->IsLimitEnabled(), on) << j;
        // Wrists do not count as arm joints here: they keep their limits along with the hips,
        // knees and neck.
        for (Ragdoll::Joint j : {Ragdoll::kLHip, Ragdoll::kRKnee, Ragdoll::kUpperNeck, Ragdoll::kLWrist})
            EXPECT_TRUE(detailed->joint(j)->IsLimitEnabled()) << j;
    }
    side->enableArmLimits(false);
    EXPECT_FALSE(side->LElbow()->IsLimitEnabled());
    EXPECT_TRUE(side->LKnee()->IsLimitEnabled());

    EXPECT_FALSE(detailed->canApplyForceToPhysicObject(detailed->Head()));
    EXPECT_FALSE(detailed->canApplyForceToPhysicObject(detailed->Neck()));
    EXPECT_TRUE(detailed->canApplyForceToPhysicObject(detailed->Chest()));
    // A null argument must be refused as well, though a figure without a neck has a null there.
    EXPECT_FALSE(side->canApplyForceToPhysicObject(nullptr));  // it has no neck
    EXPECT_FALSE(detailed->canSolveJoint(detailed->LAnkle()));
    EXPECT_FALSE(detailed->canSolveJoint(detailed->RWrist()));
    EXPECT_TRUE(detailed->canSolveJoint(detailed->LKnee()));
    EXPECT_TRUE(detailed->isPhysicObjectAllowedTouchGround(detailed->LCalf()));
    EXPECT_FALSE(detailed->isPhysicObjectAllowedTouchGround(detailed->Head()));
    EXPECT_FALSE(detailed->canChangeDampingForPhysicObject(detailed->RFoot()));
    EXPECT_TRUE(detailed->canChangeDampingForPhysicObject(detailed->Stomach()));
    EXPECT_FALSE(detailed->hasPhysicObjectReducedForce(detailed->Head()));
}

// Dropped upright with no damping (as the tables make them), the figures
// topple and settle in three to six seconds; Box2D puts each body to sleep
// once it has been still for half a second.
TEST_F(RagdollTest, FiguresFallOntoTheGroundAndComeToRestWithinTheirLimits) {
    addGround();
    for (const FigureCase& f : figures()) {
        SCOPED_TRACE(f.name);
        {
            NSAutoreleasePool pool;
            Ref<Ragdoll> r = f.make(world, CGPointMake(40, f.dropY), 1);
            ASSERT_NE(r, nullptr);
            const float start = r->Head()->getPos().y;
            // 480 ticks are 8 seconds, which leaves room for the slowest fall of about six seconds
            // plus the half second of stillness before sleep.
            for (int tick = 1; tick <= 8 * 60; ++tick) {
                world->tick(1.0f / 60);
                // The checks run twice per simulated second, 16 times per figure, which keeps the
                // test quick while still catching a failure in mid-fall.
                if (tick % 30) continue;
                // The world's list also reaches the side figure's feet. The type test in the inner
                // loop leaves out the static ground.
                for (b2Body* b = box2d()->GetBodyList(); b; b = b->GetNext())
                    for (b2Fixture* fx = b->GetFixtureList(); b->GetType() == b2_dynamicBody && fx; fx = fx->GetNext()) {
                        b2AABB box;
                        fx->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
                        // Two slops are 0.01 m. Box2D lets resting shapes overlap slightly to keep
                        // contacts stable, so a bound of exactly zero would be too strict.
                        ASSERT_GT(box.lowerBound.y, -2 * b2_linearSlop) << "through the ground at tick " << tick;
                    }
                for (int slot = 0; slot < Ragdoll::kJointSlots; ++slot) {
                    const b2RevoluteJoint* j = r->joints()[slot];
                    if (!j) continue;
                    const float angle = degrees(j->GetJointAngle());
                    // The solver is iterative and may overshoot a limit briefly on impact, hence
                    // the 3 degrees of slack on either side.
                    ASSERT_GE(angle, degrees(j->GetLowerLimit()) - 3) << "slot " << slot << " at tick " << tick;
                    ASSERT_LE(angle, degrees(j->GetUpperLimit()) + 3) << "slot " << slot << " at tick " << tick;
                    // Held together: the two anchors stay on each other.
                    ASSERT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 0.05f) << "slot " << slot;
                }
            }
            // Box2D puts connected bodies to sleep together, so a single part that keeps jittering
            // would hold its whole figure awake and fail here.
            for (b2Body* b = box2d()->GetBodyList(); b; b = b->GetNext()) EXPECT_FALSE(b->IsAwake());
            // Fallen, and its sprites went with the bodies.
            const CGPoint head = r->Head()->getPos();
            // 8 points are one metre, more than the half metre of free fall, so a figure that
            // landed and stayed upright would not pass.
            EXPECT_LT(head.y, start - 8);
            EXPECT_NEAR(r->Head()->sprite()->position().x, head.x, 1e-3);
            EXPECT_NEAR(r->Head()->sprite()->position().y, head.y, 1e-3);
        }
        // The ground stays for the next figure, so one body is the clean state here, not zero.
        EXPECT_EQ(box2d()->GetBodyCount(), 1);  // the ground
        EXPECT_EQ(box2d()->GetJointCount(), 0);
    }
}

// Each refusal must return null, log its reason and leave no body behind. NaN gets its own rows
// because ordinary range comparisons with it are false.
TEST_F(RagdollTest, NoFigureWhereNoneCanBeBuilt) {
    NSLogCapture log;
    NSAutoreleasePool pool;
    struct Case {
        GameEnginePhysicWorld* world;
        CGPoint position;
        float scale;
        const char* line;
    } cases[] = {
        {nullptr, CGPointZero, 1, "GameEngineCharacterRagdollSimple: no physics world"},
        {world, CGPointMake(NAN, 0), 1, "the position is not finite"},
        {world, CGPointMake(0, INFINITY), 1, "the position is not finite"},
        {world, CGPointZero, 0, "the scale lies outside 0.1 to 100"},
        {world, CGPointZero, -1, "the scale lies outside 0.1 to 100"},
        {world, CGPointZero, NAN, "the scale lies outside 0.1 to 100"},
        {world, CGPointZero, 1000, "the scale lies outside 0.1 to 100"},
    };
    for (const Case& c : cases) {
        // Several rows expect the same line, so the log is emptied to make sure the line comes
        // from this call.
        log.clear();
        EXPECT_EQ(GameEngineCharacterRagdollSimple::ragdollWithWorld(c.world, c.position, c.scale), nullptr) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_EQ(box2d()->GetBodyCount(), 0) << c.line;
    }
    // Without its frames a figure is built but not drawn.
    GameEngineBase::setSpriteSheet(nullptr);
    log.clear();
    // Missing images cost a figure its sprites but not its physics, so creation still succeeds
    // with an empty sprite list.
    Ragdoll* bare = GameEngineCharacterRagdollDetailed::ragdollWithWorld(world, CGPointZero, 1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->sprites()->count(), 0u);
    EXPECT_EQ(bare->Head()->sprite(), nullptr);
    EXPECT_TRUE(log.contains("no sprite frame ragdollDetailedHead.png; that part is not drawn"));
}

// The review picture "ragdoll-on-ground.png": a side figure fallen onto a
// pattern-filled ground shape, a rope hanging beside it.
TEST_F(RagdollTest, ARagdollLiesOnATexturedGroundBesideAHangingRope) {
    constexpr int W = 160, H = 120;
    NSAutoreleasePool pool;
    CCTexture2D* pattern = CCTextureCache::sharedTextureCache()->addImage("ground.png");
    ASSERT_NE(pattern, nullptr);
    Ref<GameEngineLandscapeShapeBezier> ground =
        Ref<GameEngineLandscapeShapeBezier>::adopt(NSMake<GameEngineLandscapeShapeBezier>(
            [](GameEngineLandscapeShapeBezier* s) { return s->initWithDict(nullptr); }));
    // The first two points are the bottom corners; the other five trace the surface from right to
    // left.
    ground->setVertices({{0, 0}, {160, 0}, {160, 22}, {120, 18}, {80, 22}, {40, 20}, {0, 24}});
    ground->computeBoundingBox();
    GameEngineLandscapeShapeNode* fill = ground->createShapeNodeWithTexture(pattern, true);
    ASSERT_NE(fill, nullptr);
    Ref<GameEnginePhysicObject> groundBody = Ref<GameEnginePhysicObject>::adopt(
        NSMake<GameEnginePhysicObject>([](GameEnginePhysicObject* o) { return o->init(); }));
    ASSERT_TRUE(groundBody->createRawBodyInWorld(world, CGPointZero));
    // Starting at 2 skips the bottom and the right side, and the loop does not close the shape on
    // the left. Four edges result, from x = 160 to 0, matching the visible surface.
    for (size_t i = 2; i + 1 < ground->vertices().size(); ++i)
        ASSERT_NE(groundBody->addEdgeFrom(ground->vertices()[i], ground->vertices()[i + 1], false, 0, 0.8f, 0, false),
                  nullptr);

    // At scale 1 the lowest part is 40 points below the position, so at scale 2 it is 80 below:
    // the figure starts at about y = 30, above ground that is 21 high at x = 60.
    Ref<Ragdoll> figure = GameEngineCharacterRagdollSide::ragdollWithWorld(world, CGPointMake(60, 110), 2);
    ASSERT_NE(figure, nullptr);
    Ref<GameEngineVerletRope> rope = GameEngineVerletRope::ropeWithPoints(CGPointMake(8, 112), CGPointMake(88, 112));
    ASSERT_NE(rope, nullptr);
    // The rope was made 80 points long and its ends are now 62 apart, so the spare length makes it
    // sag.
    rope->setPointB(CGPointMake(70, 112));  // slack short of a segment: the rope keeps its length
    for (int i = 0; i < 8 * 60; ++i) {
        // The rope is not part of the Box2D world and has to be stepped separately, with the same
        // time step.
        world->tick(1.0f / 60);
        rope->tick(1.0f / 60);
    }

    beginFrame(W, H, 0.55f, 0.75f, 1);
    // The ground is drawn first so that the sprites lie over it.
    fill->visit();
    sheet->spriteBatchNode()->visit();
    const std::vector<uint8_t> rgba = readFrame(W, H);
    writeReview("ragdoll-on-ground.png", W, H, rgba);
    // Maps a point to its RGBA pixel, one point to a pixel and rows counted from the bottom: (5,
    // 5) is byte (5 × 160 + 5) × 4 = 3220.
    auto at = [&](CGPoint p) { return &rgba[(static_cast<size_t>(std::lround(p.y)) * W + std::lround(p.x)) * 4]; };

    // Fallen: the head lies low, just above the ground, not where it started.
    const CGPoint head = figure->Head()->getPos();
    // The head started at 110. The lower bound of 18 is the lowest height of the surface, at x =
    // 120.
    EXPECT_LT(head.y, 45);
    EXPECT_GT(head.y, 18);
    // The colour bounds are loose to allow for filtering, but the low blue rules out the sky,
    // whose blue is at full strength.
    const uint8_t* skin = at(head);
    EXPECT_GT(skin[0], 200);
    EXPECT_GT(skin[1], 150);
    EXPECT_LT(skin[2], 150);
    const uint8_t* shirt = at(figure->Chest()->getPos());
    EXPECT_GT(shirt[0], 120);
    EXPECT_LT(shirt[1], 60);
    EXPECT_LT(shirt[2], 60);
    // Ground pattern below the outline, sky above it.
    for (CGPoint p : {CGPointMake(5, 5), CGPointMake(150, 10), CGPointMake(80, 2)}) EXPECT_LT(at(p)[2], 100);
    EXPECT_GT(at(CGPointMake(150, 110))[2], 240);
    // The rope sags between its ends, in its own colour.
    const GameEngineVerletPoint* mid = rope->points()[rope->points().size() / 2].get();
    // The ends hang at 112, so the middle must have sunk by more than 4 points; a rope drawn
    // straight would fail.
    EXPECT_LT(mid->y(), 108);
    const uint8_t* cord = at(CGPointMake(mid->x(), mid->y()));
    EXPECT_GT(cord[0], 120);
    EXPECT_LT(cord[2], 80);
}

}  // namespace
