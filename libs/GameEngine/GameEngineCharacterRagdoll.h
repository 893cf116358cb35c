#pragma once
// A humanoid figure of rigid Box2D bodies ("parts") joined by limited
// revolute joints, each part a physic object carrying its sprite from the
// engine's default sprite sheet. The concrete figures (detailed, side,
// simple) give the tables of bodies, joints and sprites; this class builds
// from them, answers what a game asks about parts and joints, switches the arm
// limits and tears the figure down, joints first.
//
// Positions handed in are points; Box2D works in metres at 8 points per metre.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <box2d/b2_math.h>

#include "Foundation/CGGeometry.h"
#include "GameEngineCharacter.h"

class b2Body;
class b2Joint;
class b2RevoluteJoint;
class GameEnginePhysicObject;

class GameEngineCharacterRagdoll : public GameEngineCharacter {
    NS_CLASS(GameEngineCharacterRagdoll, GameEngineCharacter)

    // clang-format off
    enum Part {
        kLFoot, kRFoot, kLCalf, kRCalf, kLThigh, kRThigh, kPelvis, kStomach, kChest, kNeck, kHead,
        kLUpperArm, kRUpperArm, kLForearm, kRForearm, kLHand, kRHand, kPartCount
    };
    enum Joint {
        kLAnkle, kRAnkle, kLKnee, kRKnee, kLHip, kRHip, kLowerAbs, kUpperAbs, kLowerNeck, kUpperNeck,
        kLShoulder, kRShoulder, kLElbow, kRElbow, kLWrist, kRWrist, kJointCount
    };
    // clang-format on
    static constexpr int kJointSlots = 32;

    // Keeps the world; builds nothing (the figures' initialisers do).
    virtual bool initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale);

    // Called once the initial properties are set, before any body exists: a
    // figure may change the density, friction, restitution or scale here.
    virtual void adjustCreateProperties() {}
    // The figure's bodies, fixtures, physic objects and joints; ends with addSprites.
    virtual void createPhysicObjects(CGPoint /*position*/) {}
    virtual void addSprites() {}
    // A sprite of the default sheet's frame (z 10) for the part, scaled with
    // the figure; a frame the sheet lacks leaves the part without a sprite.
    void addSpriteFor(GameEnginePhysicObject* part, const std::string& frameName) { addSpriteFor(part, frameName, 10); }
    void addSpriteFor(GameEnginePhysicObject* part, const std::string& frameName, int z);

    // Switches the shoulder and elbow limits; the other joints keep theirs.
    void enableArmLimits(bool on);
    // The Stomach's position in points (figures may follow another part).
    virtual CGPoint getPos() const;
    virtual float getPosX() const { return getPos().x; }

    // What a game asks when it drives the figure; arguments compare by identity.
    bool canSolveJoint(const b2Joint* joint) const;
    bool canApplyForceToPhysicObject(const GameEnginePhysicObject* part) const;
    bool hasPhysicObjectReducedForce(const GameEnginePhysicObject*) const { return false; }
    bool isPhysicObjectAllowedTouchGround(const GameEnginePhysicObject* part) const;
    bool canChangeDampingForPhysicObject(const GameEnginePhysicObject* part) const;

    GameEnginePhysicObject* part(Part p) const { return parts_[p]; }
    void setPart(Part p, GameEnginePhysicObject* object) { parts_[p] = object; }
    b2RevoluteJoint* joint(Joint j) const { return namedJoints_[j]; }
    void setJoint(Joint j, b2RevoluteJoint* joint) { namedJoints_[j] = joint; }
    // Every joint made, in the figure's slots; empty slots hold nullptr.
    b2RevoluteJoint* const* joints() const { return joints_.data(); }

    // The named parts and joints, each with its setter.
    // clang-format off
#define RAGDOLL_PART(Name)                                           \
    GameEnginePhysicObject* Name() const { return parts_[k##Name]; } \
    void set##Name(GameEnginePhysicObject* object) { parts_[k##Name] = object; }
    RAGDOLL_PART(LFoot) RAGDOLL_PART(RFoot) RAGDOLL_PART(LCalf) RAGDOLL_PART(RCalf) RAGDOLL_PART(LThigh)
    RAGDOLL_PART(RThigh) RAGDOLL_PART(Pelvis) RAGDOLL_PART(Stomach) RAGDOLL_PART(Chest) RAGDOLL_PART(Neck)
    RAGDOLL_PART(Head) RAGDOLL_PART(LUpperArm) RAGDOLL_PART(RUpperArm) RAGDOLL_PART(LForearm)
    RAGDOLL_PART(RForearm) RAGDOLL_PART(LHand) RAGDOLL_PART(RHand)
#undef RAGDOLL_PART
#define RAGDOLL_JOINT(Name)                                         \
    b2RevoluteJoint* Name() const { return namedJoints_[k##Name]; } \
    void set##Name(b2RevoluteJoint* joint) { namedJoints_[k##Name] = joint; }
    RAGDOLL_JOINT(LAnkle) RAGDOLL_JOINT(RAnkle) RAGDOLL_JOINT(LKnee) RAGDOLL_JOINT(RKnee) RAGDOLL_JOINT(LHip)
    RAGDOLL_JOINT(RHip) RAGDOLL_JOINT(LowerAbs) RAGDOLL_JOINT(UpperAbs) RAGDOLL_JOINT(LowerNeck)
    RAGDOLL_JOINT(UpperNeck) RAGDOLL_JOINT(LShoulder) RAGDOLL_JOINT(RShoulder) RAGDOLL_JOINT(LElbow)
    RAGDOLL_JOINT(RElbow) RAGDOLL_JOINT(LWrist) RAGDOLL_JOINT(RWrist)
#undef RAGDOLL_JOINT
    // clang-format on

    // The outermost parts of the arms (Top) and legs (Bottom).
    GameEnginePhysicObject* LTop() const { return LTop_; }
    GameEnginePhysicObject* RTop() const { return RTop_; }
    GameEnginePhysicObject* LBottom() const { return LBottom_; }
    GameEnginePhysicObject* RBottom() const { return RBottom_; }

    float initialScale() const { return initialScale_; }
    void setInitialScale(float s) { initialScale_ = s; }
    float initialDensity() const { return initialDensity_; }
    void setInitialDensity(float d) { initialDensity_ = d; }
    float initialFriction() const { return initialFriction_; }
    void setInitialFriction(float f) { initialFriction_ = f; }
    float initialRestitution() const { return initialRestitution_; }
    void setInitialRestitution(float r) { initialRestitution_ = r; }

    // --- the figures' tables ---------------------------------------------------
    // Bodies of no part are numbered from here in the tables.
    static constexpr int kLooseBody = kPartCount;
    static constexpr int kMaxLooseBodies = 4;

    // One body of a figure's table, at scale 1: its part (or kLooseBody + n
    // for a body that gets no physic object), its offset (metres) from the
    // position handed in, its shape (a box of half extents, a polygon, or a
    // circle of `radius`), its density as a multiple of initialDensity and its
    // collision filter.
    struct BodySpec {
        int part;
        b2Vec2 offset;
        enum Shape { kBox, kPolygon, kCircle } shape;
        b2Vec2 halfExtents;
        std::vector<b2Vec2> vertices;
        float radius;
        float densityFactor = 1;
        uint16_t categoryBits = 0x0001;
        uint16_t maskBits = 0xFFFF;
    };
    // One joint of a figure's table: its slot, its name, its two bodies (as
    // in BodySpec::part), its anchor (metres from the position) and its
    // limits (degrees).
    struct JointSpec {
        int slot;
        int joint;
        int bodyA;
        int bodyB;
        b2Vec2 anchor;
        float lower;
        float upper;
    };
    struct Figure {
        int16_t group;
        std::vector<BodySpec> bodies;
        std::vector<JointSpec> joints;
    };

protected:
    ~GameEngineCharacterRagdoll() override;

    // An autoreleased figure of the class, or nullptr.
    template <class F>
    static F* makeFigure(GameEnginePhysicWorld* world, CGPoint position, float scale) {
        return NSMakeAutoreleased<F>([&](F* r) { return r->initWithWorld(world, position, scale); });
    }
    // The creation sequence: the initial properties from the figure, the
    // hook, then createPhysicObjects. False (logged) for a position or scale
    // no figure can be built at.
    bool create(CGPoint position, float scale, float density, float friction, float restitution);
    // Builds the figure's bodies and joints in the world at the position, at
    // initialScale.
    void build(const Figure& figure, CGPoint position);
    void setOuterParts(Part lTop, Part rTop, Part lBottom, Part rBottom);
    // The sprites of the figures of boxes (side and simple), in drawing order.
    void addBoxFigureSprites();

private:
    std::array<GameEnginePhysicObject*, kPartCount> parts_{};  // held by physicObjects
    std::array<b2RevoluteJoint*, kJointCount> namedJoints_{};
    std::array<b2RevoluteJoint*, kJointSlots> joints_{};
    // Bodies of no part (the side figure's feet), destroyed with the figure.
    std::vector<b2Body*> looseBodies_;
    GameEnginePhysicObject* LTop_ = nullptr;
    GameEnginePhysicObject* RTop_ = nullptr;
    GameEnginePhysicObject* LBottom_ = nullptr;
    GameEnginePhysicObject* RBottom_ = nullptr;
    float initialScale_ = 1;
    float initialDensity_ = 0;
    float initialFriction_ = 0;
    float initialRestitution_ = 0;
};
