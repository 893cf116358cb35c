/*
 * Turns a figure's tables into Box2D bodies and joints and takes them down again. The path runs
 * from initWithWorld, which stores the world, through create, which checks the values and calls
 * the figure's createPhysicObjects, to build, which fills the part and joint arrays. Sprites,
 * outer parts and the questions about parts and joints all read those arrays, so they mean
 * something only after build. The arrays hold plain pointers; the physic-object list and the Box2D
 * world keep the things themselves.
 */
#include "GameEngineCharacterRagdoll.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <cmath>

#include "CCSprite.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "GameEngineBase.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"

NS_IMPLEMENT_CLASS(GameEngineCharacterRagdoll, GameEngineCharacter)

namespace {
// Applies to the position handed in only: 160 points become 20 metres. Table offsets are already
// metres and are multiplied by the scale alone.
constexpr float kRagdollPointsPerMetre = 8.0f;
// Below this the smallest parts' outlines weld into nothing in Box2D; above
// it the figure is kilometres tall.
constexpr float kMinScale = 0.1f;
constexpr float kMaxScale = 100.0f;

float radians(float degrees) { return degrees * b2_pi / 180.0f; }
}  // namespace

// Position and scale are not used at this level; a figure's override passes them on to create.
bool GameEngineCharacterRagdoll::initWithWorld(GameEnginePhysicWorld* world, CGPoint, float) {
    if (!GameEngineCharacter::init()) return false;
    if (!world || !world->world()) {
        NSLog("%s: no physics world", className());
        return false;
    }
    setHasPhysics(true);
    setPhysicsWorld(world);
    return true;
}

bool GameEngineCharacterRagdoll::create(CGPoint position, float scale, float density, float friction,
                                        float restitution) {
    initialScale_ = scale;
    initialDensity_ = density;
    initialFriction_ = friction;
    initialRestitution_ = restitution;
    // Runs before the checks, so they judge the values the hook leaves behind, not the arguments.
    adjustCreateProperties();
    // Box2D asserts on what follows, or builds a figure that cannot move.
    const char* refusal = nullptr;
    // The range tests are written as negated successes because every comparison with NaN is false:
    // a NaN scale fails both bounds and is refused. Restitution need only be finite.
    if (physicsWorld()->isLocked())
        refusal = "the physics world is stepping";
    else if (!std::isfinite(position.x) || !std::isfinite(position.y))
        refusal = "the position is not finite";
    else if (!(initialScale_ >= kMinScale && initialScale_ <= kMaxScale))
        refusal = "the scale lies outside 0.1 to 100";
    else if (!(initialDensity_ >= 0 && std::isfinite(initialDensity_)) ||
             !(initialFriction_ >= 0 && std::isfinite(initialFriction_)) || !std::isfinite(initialRestitution_))
        refusal = "density and friction must be finite and not negative";
    if (refusal) {
        NSLog("%s at %s, scale %g: %s; no figure made", className(), NSStringFromCGPoint(position), initialScale_,
              refusal);
        return false;
    }
    createPhysicObjects(position);
    return true;
}

void GameEngineCharacterRagdoll::build(const Figure& figure, CGPoint position) {
    b2World* world = physicsWorld()->world();
    const b2Vec2 origin(position.x / kRagdollPointsPerMetre, position.y / kRagdollPointsPerMetre);
    const float s = initialScale_;
    // Maps table numbers to bodies: 0 to 16 are parts, 17 to 20 loose bodies. A joint may name
    // only bodies listed in the same figure, since other entries stay null.
    std::array<b2Body*, kPartCount + kMaxLooseBodies> bodies{};

    for (const BodySpec& spec : figure.bodies) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // For a position y of 160 points, an offset of 2 and a scale of 1.5, the body's y is 20 +
        // 3 = 23 metres.
        def.position.Set(origin.x + s * spec.offset.x, origin.y + s * spec.offset.y);
        b2Body* body = world->CreateBody(&def);

        // Both shapes are declared outside the branches because the fixture definition keeps only
        // a pointer, which must stay valid until CreateFixture clones the shape.
        b2PolygonShape polygon;
        b2CircleShape circle;
        b2Shape* shape = &polygon;
        if (spec.shape == BodySpec::kBox) {
            polygon.SetAsBox(s * spec.halfExtents.x, s * spec.halfExtents.y);
        } else if (spec.shape == BodySpec::kPolygon) {
            std::vector<b2Vec2> scaled;
            for (const b2Vec2& v : spec.vertices) scaled.emplace_back(s * v.x, s * v.y);
            polygon.Set(scaled.data(), static_cast<int32>(scaled.size()));
        } else {
            circle.m_radius = s * spec.radius;
            shape = &circle;
        }
        b2FixtureDef fixture;
        fixture.shape = shape;
        fixture.friction = initialFriction_;
        fixture.restitution = initialRestitution_;
        fixture.density = spec.densityFactor * initialDensity_;
        fixture.filter.categoryBits = spec.categoryBits;
        fixture.filter.maskBits = spec.maskBits;
        // In Box2D fixtures sharing a negative group never collide and those sharing a positive
        // one always do; with zero the category and mask bits decide.
        fixture.filter.groupIndex = figure.group;
        body->CreateFixture(&fixture);

        bodies[static_cast<size_t>(spec.part)] = body;
        if (spec.part < kPartCount) {
            GameEnginePhysicObject* object = GameEnginePhysicObject::objectWithDelegate(this, physicsWorld(), body);
            parts_[static_cast<size_t>(spec.part)] = object;
            // The list holds the reference that keeps the object alive; parts_ stores a bare
            // pointer.
            physicObjects()->addObject(object);
        } else {
            looseBodies_.push_back(body);
        }
    }

    for (const JointSpec& spec : figure.joints) {
        b2RevoluteJointDef def;
        // Initialize takes the bodies' present pose as angle zero, so all bodies must be in place
        // first, and the limits count from the pose as built.
        def.Initialize(bodies[static_cast<size_t>(spec.bodyA)], bodies[static_cast<size_t>(spec.bodyB)],
                       b2Vec2(origin.x + s * spec.anchor.x, origin.y + s * spec.anchor.y));
        def.enableLimit = true;
        def.lowerAngle = radians(spec.lower);
        def.upperAngle = radians(spec.upper);
        def.enableMotor = false;
        // Neighbouring parts may overlap at their joint; letting them collide would push them
        // apart against it.
        def.collideConnected = false;
        auto* joint = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
        // Stored twice: by name for the questions and limits, by slot for the teardown. Each joint
        // needs its own slot, or the earlier one drops out of the list the destructor walks.
        namedJoints_[static_cast<size_t>(spec.joint)] = joint;
        joints_[static_cast<size_t>(spec.slot)] = joint;
    }
}

// Copies the pointers as they are now, so call it after build; a part the figure lacks gives
// nullptr.
void GameEngineCharacterRagdoll::setOuterParts(Part lTop, Part rTop, Part lBottom, Part rBottom) {
    LTop_ = parts_[lTop];
    RTop_ = parts_[rTop];
    LBottom_ = parts_[lBottom];
    RBottom_ = parts_[rBottom];
}

// Neck, hands and feet get no sprite here.
void GameEngineCharacterRagdoll::addBoxFigureSprites() {
    addSpriteFor(Head(), "ragdollHead.png");
    addSpriteFor(Chest(), "ragdollTorsoUpper.png");
    addSpriteFor(Stomach(), "ragdollTorsoMiddle.png");
    addSpriteFor(Pelvis(), "ragdollTorsoLower.png");
    addSpriteFor(LUpperArm(), "ragdollUpperArmLeft.png");
    addSpriteFor(RUpperArm(), "ragdollUpperArmRight.png");
    addSpriteFor(LForearm(), "ragdollLowerArmLeft.png");
    addSpriteFor(RForearm(), "ragdollLowerArmRight.png");
    addSpriteFor(LThigh(), "ragdollUpperLegLeft.png");
    addSpriteFor(RThigh(), "ragdollUpperLegRight.png");
    addSpriteFor(LCalf(), "ragdollLowerLegLeft.png");
    addSpriteFor(RCalf(), "ragdollLowerLegRight.png");
}

GameEngineCharacterRagdoll::~GameEngineCharacterRagdoll() {
    GameEnginePhysicWorld* world = physicsWorld();
    b2World* box2d = world ? world->world() : nullptr;
    // Joints go before bodies because Box2D destroys a body's joints along with it, which would
    // leave these pointers dangling. The parts' own bodies follow in the base destructor.
    for (b2RevoluteJoint*& joint : joints_) {
        // Inside a step Box2D refuses; the joint then goes with its bodies,
        // which the world destroys once the step is over.
        if (joint && box2d && !box2d->IsLocked()) box2d->DestroyJoint(joint);
        joint = nullptr;
    }
    namedJoints_.fill(nullptr);
    // Loose bodies have no physic object, so the base destructor would not reach them.
    for (b2Body* body : looseBodies_)
        if (world) world->destroyBody(body);
    looseBodies_.clear();
}

void GameEngineCharacterRagdoll::addSpriteFor(GameEnginePhysicObject* part, const std::string& frameName, int z) {
    // A figure without this part passes nullptr, which is skipped without a log line.
    if (!part) return;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    CCSprite* sprite = sheet ? sheet->spriteWithFrame(frameName, CGPointZero, z) : nullptr;
    if (!sprite) {
        NSLog("%s: no sprite frame %s; that part is not drawn", className(), frameName);
        return;
    }
    // The base destructor uses this list to take the sprites off their parents; a sprite left out
    // would not be removed there.
    sprites()->addObject(sprite);
    part->setSprite(sprite);
    sprite->setScale(initialScale_);
}

void GameEngineCharacterRagdoll::enableArmLimits(bool on) {
    for (Joint j : {kLShoulder, kRShoulder, kLElbow, kRElbow})
        if (b2RevoluteJoint* joint = namedJoints_[j]) joint->EnableLimit(on);
}

CGPoint GameEngineCharacterRagdoll::getPos() const {
    GameEnginePhysicObject* stomach = parts_[kStomach];
    return stomach ? stomach->getPos() : CGPointZero;
}

// False for ankles, elbows and wrists, true for the rest. Absent joints are stored as nullptr, so
// a null argument matches one and answers false in a figure without wrists, for example.
bool GameEngineCharacterRagdoll::canSolveJoint(const b2Joint* joint) const {
    for (Joint j : {kLAnkle, kLElbow, kRElbow, kLWrist, kRWrist, kRAnkle})
        if (joint == namedJoints_[j]) return false;
    return true;
}

bool GameEngineCharacterRagdoll::canApplyForceToPhysicObject(const GameEnginePhysicObject* part) const {
    return part != parts_[kHead] && part != parts_[kNeck];
}

// True for the feet, calves and thighs. A null argument also answers true when the figure lacks
// one of them.
bool GameEngineCharacterRagdoll::isPhysicObjectAllowedTouchGround(const GameEnginePhysicObject* part) const {
    for (Part p : {kLFoot, kRFoot, kRCalf, kLCalf, kLThigh, kRThigh})
        if (part == parts_[p]) return true;
    return false;
}

// Lists the same six leg parts as isPhysicObjectAllowedTouchGround with the answers swapped, so
// the two are exact opposites; a change to one list breaks that.
bool GameEngineCharacterRagdoll::canChangeDampingForPhysicObject(const GameEnginePhysicObject* part) const {
    for (Part p : {kLThigh, kLCalf, kLFoot, kRThigh, kRCalf, kRFoot})
        if (part == parts_[p]) return false;
    return true;
}
