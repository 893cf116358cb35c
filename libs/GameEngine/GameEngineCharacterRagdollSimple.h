#pragma once
// A ragdoll of 12 boxes and a round head, seen from the front: arms and legs
// mirrored left and right. Parts that no joint links collide with each other.
#include "GameEngineCharacterRagdoll.h"

class GameEngineCharacterRagdollSimple : public GameEngineCharacterRagdoll {
    NS_CLASS(GameEngineCharacterRagdollSimple, GameEngineCharacterRagdoll)

    // Autoreleased; nullptr (logged) for a missing world, a position that is
    // not finite or a scale outside 0.1 to 100.
    static GameEngineCharacterRagdollSimple* ragdollWithWorld(GameEnginePhysicWorld* world, CGPoint position,
                                                              float scale);
    bool initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale) override;

    void createPhysicObjects(CGPoint position) override;
    void addSprites() override;
};
