#pragma once
// A ragdoll of 17 parts with polygon outlines and a round head, seen from the
// side: each left limb lies on its right twin, and no two of its parts
// collide. Its position is its Chest's.
#include "GameEngineCharacterRagdoll.h"

class GameEngineCharacterRagdollDetailed : public GameEngineCharacterRagdoll {
    NS_CLASS(GameEngineCharacterRagdollDetailed, GameEngineCharacterRagdoll)

    // Autoreleased; nullptr (logged) for a missing world, a position that is
    // not finite or a scale outside 0.1 to 100.
    static GameEngineCharacterRagdollDetailed* ragdollWithWorld(GameEnginePhysicWorld* world, CGPoint position,
                                                                float scale);
    bool initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale) override;

    void createPhysicObjects(CGPoint position) override;
    void addSprites() override;
    CGPoint getPos() const override;
};
