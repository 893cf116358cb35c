#pragma once
// One Box2D body and the sprite that follows it. Creates bodies and fixtures
// (boxes, circles, edges) in a GameEnginePhysicWorld, moves and pushes them in
// screen points, changes their filters and sensor flags, cuts its sprite into
// debris objects, and hears the world's begin-contacts through collidesWith.
// The game's simulated objects subclass it.
//
// Units: positions and sizes in points (converted with 0.125, or divided by
// ptmRatio where a method says so); velocities and forces are Box2D's, in
// metres per second and newtons; angles in degrees where the name says so.
//
// Creating or destroying bodies and fixtures while the world steps (inside a
// collidesWith) is refused with a log line: Box2D forbids it. A body dropped
// then is destroyed once the tick is over.
#include <box2d/b2_fixture.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class b2Body;
class b2Contact;
class CCArray;
class CCNode;
class CCSprite;
class GameEnginePhysicWorld;

class GameEnginePhysicObject : public NSObject {
    NS_CLASS(GameEnginePhysicObject, NSObject)

    // --- construction and teardown ----------------------------------------
    // Autoreleased objects; see the initialisers.
    static GameEnginePhysicObject* objectWithDelegate(NSObject* delegate);
    static GameEnginePhysicObject* objectWithDelegate(NSObject* delegate, GameEnginePhysicWorld* world, b2Body* body);

    GameEnginePhysicObject() = default;
    // Removes the sprite from its parent (with cleanup) and destroys the body.
    ~GameEnginePhysicObject() override;

    // No body and no world; 8 points per metre; the sprite follows the body
    // and turns with it.
    bool init() override;
    bool initWithDelegate(NSObject* delegate);
    // With a world and an existing body, whose user data becomes this object.
    bool initWithDelegate(NSObject* delegate, GameEnginePhysicWorld* world, b2Body* body);

    // The object a body belongs to, from its user data; nullptr for none.
    static GameEnginePhysicObject* objectOfBody(const b2Body* body);

    // A static body at p (points) with no fixture.
    bool createRawBodyInWorld(GameEnginePhysicWorld* world, CGPoint p);
    // A body at p (static or dynamic) with one box of half-extents width and
    // height (points, times 0.125): category 0x0001, mask 0xFFFF, the group.
    // An object that has a body already gives that one up first. False, with
    // a log line and no body, for a missing world, a position that is not
    // finite, or a box too small for Box2D to weigh.
    bool createBoxBody(GameEnginePhysicWorld* world, CGPoint p, float width, float height, float density,
                       float friction, float restitution, bool isStatic, bool isSensor, int16_t filterGroupIndex = 0);
    // The same with one circle of radius / ptmRatio on the body's origin.
    bool createCircleBody(GameEnginePhysicWorld* world, CGPoint p, float radius, float density, float friction,
                          float restitution, bool isStatic, bool isSensor, int16_t filterGroupIndex = 0);

    // Fixtures added to the body (filter 0x0001 / 0xFFFF / group 0), each kept
    // as lastAddedFixture; nullptr without a body (or world), or for a shape
    // Box2D cannot take.
    // A box of half-extents width / ptmRatio and height / ptmRatio on the origin.
    b2Fixture* addBoxWithWidth(float width, float height, float density, float friction, float restitution,
                               bool isSensor);
    // A circle of radius / ptmRatio centred at p (points, body coordinates).
    b2Fixture* addCircleAtPosition(CGPoint p, float radius, float density, float friction, float restitution,
                                   bool isSensor);
    // A two-sided edge from p1 to p2 (points, body coordinates); with
    // destroyLastFixture the last added fixture goes first.
    b2Fixture* addEdgeFrom(CGPoint p1, CGPoint p2, bool destroyLastFixture, float density, float friction,
                           float restitution, bool isSensor);

    // A fixture of this object's body; anything else is ignored.
    void destroyFixture(b2Fixture* fixture);
    // Destroys the body in its world and forgets it.
    void destroyBody();

    // --- motion ------------------------------------------------------------
    // Without a body the getters answer zero and the setters do nothing.
    float getPosX() const;   // body origin, points
    float getPosY() const;
    CGPoint getPos() const;
    CGPoint getPosition() const;  // centre of mass, points
    CGPoint getVelocity() const;  // metres per second
    float getSpeed() const;
    float getAngularVelocity() const;  // radians per second
    void setAngularVelocity(float omega);
    float getAngleInDegress() const;

    // Velocity writers leave a static body alone.
    void setVelocity(CGPoint v);
    void accelerateYBy(float dy);
    void adjustVelocityBy(CGPoint d);
    void adjustVelocityByRatio(float k);
    // A force at the centre of mass of a dynamic body, which wakes.
    void applyForce(CGPoint force);
    void applyForceX(float x, float y);
    // The force times a random factor between minFactor and maxFactor in
    // hundredths.
    void applyVariableForce(CGPoint force, float minFactor, float maxFactor);

    bool isMovingUp() const;
    bool isMovingDown() const;
    bool isMovingLeft() const;
    virtual bool isMovingRight() const;

    // Body placement in points; the angle (or the other coordinate) is kept
    // exactly unless given.
    void setPos(CGPoint p);
    void setPos(CGPoint p, float degrees);
    void setXPos(float x);
    void setYPos(float y);
    void moveBy(CGPoint d);
    void rotateByDegress(float degrees);

    // --- fixtures of the body, each in turn ---------------------------------
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setFilter(const b2Filter& filter);
    void setGroupIndex(int16_t group);  // categories and masks kept
    void setSensor(bool sensor);

    // --- overridable ---------------------------------------------------------
    // A contact of the body began (other is nullptr for a body that is no
    // object's). The base tells a delegate that implements
    // GameEnginePhysicObjectDelegate.
    virtual void collidesWith(GameEnginePhysicObject* other, b2Contact* contact);
    // Sent after the world moved the sprite, when reactOnPositionChange.
    virtual void changedPosition() {}

    // --- debris ----------------------------------------------------------------
    // Cuts this object's sprite into xElements × yElements dynamic box objects
    // in this object's world, column by column, top row first; only pieces
    // whose centre lies in `area` (edges included) are made. With a prefix a
    // piece shows the frame "<prefix><number>.png" (from the debris frame
    // source); without one, its part of this sprite's texture, added to
    // `parent`. Autoreleased; nullptr, with a log line, when `s` or this
    // object's sprite is missing, when there is no world, or, without a
    // prefix, when the sprite has no texture.
    CCArray* objectsFromSprite(CCSprite* s, CCNode* parent, int xElements, int yElements, CGRect area,
                               float density, float friction, float restitution, bool isSensor,
                               const std::string& prefix);

    // Where named debris frames come from: by default the engine's default
    // sprite sheet; nullptr for a missing frame. An empty source restores the
    // default.
    using DebrisFrameSource = std::function<CCSprite*(const std::string& frameName, CGPoint position)>;
    static void setDebrisFrameSource(DebrisFrameSource source);

    // --- properties -------------------------------------------------------------
    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }
    GameEnginePhysicWorld* world() const { return world_; }
    void setWorld(GameEnginePhysicWorld* world) { world_ = world; }
    CCSprite* sprite() const { return sprite_.get(); }
    void setSprite(CCSprite* sprite);
    b2Body* body() const { return body_; }
    b2Body* getBody() const { return body_; }
    // Plain assignment: neither body's user data changes, the old one is not destroyed.
    void setBody(b2Body* body);
    bool hasBody() const { return body_ != nullptr; }
    b2Fixture* getLastAddedFixture() const { return lastAddedFixture_; }
    int physicType() const { return physicType_; }
    void setPhysicType(int type) { physicType_ = type; }
    float ptmRatio() const { return ptmRatio_; }
    void setPtmRatio(float ratio) { ptmRatio_ = ratio; }
    CGPoint ptStartLastFixture() const { return ptStartLastFixture_; }
    void setPtStartLastFixture(CGPoint p) { ptStartLastFixture_ = p; }
    CGPoint ptEndLastFixture() const { return ptEndLastFixture_; }
    void setPtEndLastFixture(CGPoint p) { ptEndLastFixture_ = p; }
    int userData() const { return userData_; }
    void setUserData(int value) { userData_ = value; }
    float userData2() const { return userData2_; }
    void setUserData2(float value) { userData2_ = value; }
    bool enableSpriteUpdate() const { return enableSpriteUpdate_; }
    void setEnableSpriteUpdate(bool on) { enableSpriteUpdate_ = on; }
    bool enableSpriteRotation() const { return enableSpriteRotation_; }
    void setEnableSpriteRotation(bool on) { enableSpriteRotation_ = on; }
    bool reactOnPositionChange() const { return reactOnPositionChange_; }
    void setReactOnPositionChange(bool on) { reactOnPositionChange_ = on; }

    // The world is going away with every body in it.
    void worldDidEnd();

private:
    bool createBody(GameEnginePhysicWorld* world, CGPoint p, bool isStatic, const char* caller);
    b2Fixture* addFixture(const b2Shape& shape, float density, float friction, float restitution, bool isSensor,
                          int16_t group);
    bool canChangeFixtures(const char* caller) const;
    void setBodyVelocity(const b2Vec2& v);
    void setBodyTransform(const b2Vec2& position, float angle);

    NSObject* delegate_ = nullptr;  // not retained
    b2Fixture* lastAddedFixture_ = nullptr;
    GameEnginePhysicWorld* world_ = nullptr;  // not retained
    Ref<CCSprite> sprite_;
    b2Body* body_ = nullptr;
    int physicType_ = 0;
    float ptmRatio_ = 8.0f;
    CGPoint ptStartLastFixture_;
    CGPoint ptEndLastFixture_;
    int userData_ = 0;
    float userData2_ = 0;
    bool enableSpriteUpdate_ = true;
    bool enableSpriteRotation_ = true;
    bool reactOnPositionChange_ = false;
};
