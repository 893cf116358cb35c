/*
 * Passes Box2D's begin, end and post-solve events straight to the physics world, which must be
 * non-null and outlive these calls.
 */
#include "GameEnginePhysicContactListener.h"

#include "GameEnginePhysicWorld.h"

void GameEnginePhysicContactListener::BeginContact(b2Contact* contact) { target_->BeginContact(contact); }

void GameEnginePhysicContactListener::EndContact(b2Contact* contact) { target_->EndContact(contact); }

void GameEnginePhysicContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    target_->PostSolve(contact, impulse);
}
