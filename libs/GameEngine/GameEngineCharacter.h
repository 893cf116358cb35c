#pragma once
// What every character made of physics parts shares: the sprites made for it
// and the physic objects (bodies with their sprites) it is built of, in one
// physics world. Releasing the character destroys its bodies and removes its
// sprites.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameEnginePhysicWorld.h"
#include "Support/CCArray.h"

class GameEngineCharacter : public NSObject {
    NS_CLASS(GameEngineCharacter, NSObject)

    // Empty sprite and physic-object lists.
    bool init() override;

    CCArray* sprites() const { return sprites_.get(); }
    CCArray* physicObjects() const { return physicObjects_.get(); }
    bool hasPhysics() const { return hasPhysics_; }
    void setHasPhysics(bool on) { hasPhysics_ = on; }
    // Retained, so that the bodies never outlive their world.
    GameEnginePhysicWorld* physicsWorld() const { return physicsWorld_.get(); }
    void setPhysicsWorld(GameEnginePhysicWorld* world);

protected:
    // The physic objects go first, front to back (each takes its body and
    // sprite along), then every sprite leaves its parent.
    ~GameEngineCharacter() override;

private:
    Ref<CCArray> sprites_;
    bool hasPhysics_ = false;
    Ref<GameEnginePhysicWorld> physicsWorld_;
    Ref<CCArray> physicObjects_;
};
