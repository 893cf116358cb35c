/*
 * Owns a character's sprite and physic-object lists and empties them in order on destruction.
 */
#include "GameEngineCharacter.h"

#include "CCNode.h"
#include "GameEnginePhysicWorld.h"

NS_IMPLEMENT_CLASS(GameEngineCharacter, NSObject)

bool GameEngineCharacter::init() {
    if (!NSObject::init()) return false;
    sprites_ = CCArray::array();
    physicObjects_ = CCArray::array();
    return true;
}

void GameEngineCharacter::setPhysicsWorld(GameEnginePhysicWorld* world) { physicsWorld_ = world; }

GameEngineCharacter::~GameEngineCharacter() {
    // The lists are null if init failed early. The world reference is a member, released only
    // after this body, so the world outlives the removals.
    if (physicObjects_)
        while (physicObjects_->count() > 0) physicObjects_->removeObjectAtIndex(0);
    if (sprites_)
        for (NSObject* sprite : *sprites_) static_cast<CCNode*>(sprite)->removeFromParentAndCleanup(true);
    sprites_ = nullptr;
    physicObjects_ = nullptr;
}
