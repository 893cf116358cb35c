/*
 * Steps a Box2D world and carries its results out to game objects as sprite positions and contact
 * calls. Contacts reach the objects while a step is running, and sprites are moved once, after the
 * tick's last step. Objects may ask to destroy bodies in either phase; the ticking flag and
 * Box2D's own lock send such requests to a pending list, which is emptied when the tick ends. A
 * body's user data is its link to its object, and clearing it cuts the body off at once, even
 * while the body waits to be destroyed.
 */
#include "GameEnginePhysicWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>

#include "CCSprite.h"
#include "Foundation/Ref.h"
#include "GameEngineDevice.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicContactListener.h"
#include "GameEnginePhysicObject.h"

NS_IMPLEMENT_CLASS(GameEnginePhysicWorld, NSObject)

namespace {
// Box2D angles run counter-clockwise in radians, sprite rotations clockwise in degrees.
constexpr float kSpriteDegreesPerRadian = -57.29578f;

// The static is built on first use, so a query can be set even during static initialisation.
GameEnginePhysicWorld::SlowDeviceQuery& slowDeviceQuery() {
    static GameEnginePhysicWorld::SlowDeviceQuery query;
    return query;
}
}  // namespace

void GameEnginePhysicWorld::setSlowDeviceQuery(SlowDeviceQuery query) { slowDeviceQuery() = std::move(query); }

bool GameEnginePhysicWorld::isSlowDevice() {
    const SlowDeviceQuery& query = slowDeviceQuery();
    return query ? query() : GameEngineDevice::Instance()->isDeviceWithBadPerformance();
}

GameEnginePhysicWorld* GameEnginePhysicWorld::worldWithGravity(CGPoint gravity) {
    return NSMakeAutoreleased<GameEnginePhysicWorld>(
        [&](GameEnginePhysicWorld* w) { return w->initWithGravity(gravity); });
}

GameEnginePhysicWorld::GameEnginePhysicWorld() = default;

bool GameEnginePhysicWorld::initWithGravity(CGPoint gravity) {
    if (!init()) return false;
    world_ = std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y));
    world_->SetAllowSleeping(true);
    contactListener_ = std::make_unique<GameEnginePhysicContactListener>(this);
    // Box2D keeps only this raw pointer, so the listener must live as long as the world can call
    // it.
    world_->SetContactListener(contactListener_.get());
    stepsPerTick_ = isSlowDevice() ? 1 : 2;
    return true;
}

GameEnginePhysicWorld::~GameEnginePhysicWorld() {
    // There is no world if initWithGravity never ran or its init failed.
    if (!world_) return;
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        if (GameEnginePhysicObject* object = GameEnginePhysicObject::objectOfBody(body)) object->worldDidEnd();
    }
    world_.reset();
}

bool GameEnginePhysicWorld::isLocked() const { return world_ && world_->IsLocked(); }

void GameEnginePhysicWorld::tick(float dt) {
    if (!world_) return;
    ticking_ = true;
    for (int i = 0; i < stepsPerTick_; ++i) {
        // The tick's time is split between the steps: a dt of 1/60 s in two steps advances 1/120 s
        // each time.
        world_->Step(dt / static_cast<float>(stepsPerTick_), kGameEnginePhysicVelocityIterations,
                     kGameEnginePhysicPositionIterations);
    }
    // Runs while the ticking flag is still set, because changedPosition may ask for a body's
    // destruction, and freeing it at once would break the walk through the body list.
    moveSprites();
    ticking_ = false;
    destroyPendingBodies();
}

void GameEnginePhysicWorld::moveSprites() {
    GameEnginePhysic* physic = GameEnginePhysic::Instance();
    for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
        // The reference keeps the object alive through changedPosition, even if that call drops
        // its last other owner.
        Ref<GameEnginePhysicObject> object = GameEnginePhysicObject::objectOfBody(body);
        if (!object) continue;
        CCSprite* sprite = object->sprite();
        if (!sprite || !object->enableSpriteUpdate()) continue;
        const b2Vec2& origin = body->GetPosition();
        sprite->setPosition(physic->convertMetersToPoints(CGPointMake(origin.x, origin.y)));
        if (object->reactOnPositionChange()) object->changedPosition();
        // changedPosition may have dropped the sprite.
        if (object->enableSpriteRotation() && object->sprite()) {
            // A quarter turn counter-clockwise, about 1.5708 rad, becomes -90 degrees.
            object->sprite()->setRotation(body->GetAngle() * kSpriteDegreesPerRadian);
        }
    }
}

void GameEnginePhysicWorld::BeginContact(b2Contact* contact) {
    // Held for the calls, so that a receiver dropping the other object
    // cannot free it before its own turn.
    Ref<GameEnginePhysicObject> a = GameEnginePhysicObject::objectOfBody(contact->GetFixtureA()->GetBody());
    Ref<GameEnginePhysicObject> b = GameEnginePhysicObject::objectOfBody(contact->GetFixtureB()->GetBody());
    if (a) a->collidesWith(b, contact);
    // A's turn may have destroyed B's body: its user data is gone then.
    if (b && GameEnginePhysicObject::objectOfBody(contact->GetFixtureB()->GetBody()) == b) b->collidesWith(a, contact);
}

void GameEnginePhysicWorld::destroyBody(b2Body* body) {
    if (!body || !world_) return;
    body->GetUserData().pointer = 0;
    if (ticking_ || world_->IsLocked()) {
        // A second request for the same body must not be queued, or the body would be destroyed
        // twice.
        if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), body) == pendingDestroy_.end()) {
            pendingDestroy_.push_back(body);
        }
        return;
    }
    world_->DestroyBody(body);
}

void GameEnginePhysicWorld::destroyPendingBodies() {
    std::vector<b2Body*> bodies;
    bodies.swap(pendingDestroy_);
    for (b2Body* body : bodies) world_->DestroyBody(body);
}
