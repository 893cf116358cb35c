#pragma once
// Box2D's contact events handed on to the engine's physics world, which turns
// them into messages to the objects involved.
#include <box2d/b2_world_callbacks.h>

class GameEnginePhysicWorld;

class GameEnginePhysicContactListener : public b2ContactListener {
public:
    // The target is not owned; it owns this listener.
    explicit GameEnginePhysicContactListener(GameEnginePhysicWorld* target) : target_(target) {}

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    GameEnginePhysicWorld* target() const { return target_; }

private:
    GameEnginePhysicWorld* target_;
};
