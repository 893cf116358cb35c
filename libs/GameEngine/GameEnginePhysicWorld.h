#pragma once
// The engine's one Box2D world: steps it once or twice per game tick, moves
// every object's sprite to its body afterwards, and turns begin-contact events
// into collidesWith(other, contact) on the two objects involved.
//
// A body's user data is its GameEnginePhysicObject (not retained); bodies
// without one are stepped and otherwise ignored.
#include <functional>
#include <memory>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class b2Body;
class b2Contact;
class b2World;
struct b2ContactImpulse;
class GameEnginePhysicContactListener;
class GameEnginePhysicObject;

// Box2D's solver iterations per step, fixed for the whole game.
constexpr int kGameEnginePhysicVelocityIterations = 8;
constexpr int kGameEnginePhysicPositionIterations = 10;

class GameEnginePhysicWorld : public NSObject {
    NS_CLASS(GameEnginePhysicWorld, NSObject)

    // Whether the device is too slow for two steps per tick; asked once by
    // each new world. Replaceable so that tests can pose as a slow device;
    // an empty query restores the device's own answer.
    using SlowDeviceQuery = std::function<bool()>;
    static void setSlowDeviceQuery(SlowDeviceQuery query);
    static bool isSlowDevice();

    // Autoreleased; the gravity is in metres per second squared.
    static GameEnginePhysicWorld* worldWithGravity(CGPoint gravity);
    // A world that lets bodies sleep, with this object as contact listener;
    // one step per tick on a slow device, else two.
    bool initWithGravity(CGPoint gravity);

    GameEnginePhysicWorld();
    // Objects whose bodies lived here forget them first, so none is left
    // holding a body of a freed world.
    ~GameEnginePhysicWorld() override;

    // stepsPerTick steps of dt / stepsPerTick (the count is read again after
    // each step), then every object's sprite follows its body.
    void tick(float dt);

    // Sends collidesWith(other, contact) to the object of fixture A's body,
    // then to that of fixture B's; either may receive nullptr as the other.
    void BeginContact(b2Contact* contact);
    void EndContact(b2Contact*) {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) {}

    // Destroys the body now, or, while the world is stepping or moving
    // sprites, as soon as the tick is over; its user data is cleared at once
    // so that no further message reaches its object.
    void destroyBody(b2Body* body);
    // Inside a step Box2D refuses to create or destroy bodies and fixtures.
    bool isLocked() const;

    b2World* world() const { return world_.get(); }
    int stepsPerTick() const { return stepsPerTick_; }
    void setStepsPerTick(int steps) { stepsPerTick_ = steps; }

private:
    void moveSprites();
    void destroyPendingBodies();

    // The listener outlives the world that calls it.
    std::unique_ptr<GameEnginePhysicContactListener> contactListener_;
    std::unique_ptr<b2World> world_;
    int stepsPerTick_ = 2;
    bool ticking_ = false;
    std::vector<b2Body*> pendingDestroy_;
};
