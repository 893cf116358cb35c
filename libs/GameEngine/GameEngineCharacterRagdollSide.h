#pragma once
// A ragdoll of 12 boxes and a round head, seen from the side: both arms reach
// out to positive x and the legs lie on each other; two foot bodies without
// part or sprite hang from the ankles and go with the figure. Its arms do not
// collide with the arms of another side figure.
#include "GameEngineCharacterRagdoll.h"

class GameEngineCharacterRagdollSide : public GameEngineCharacterRagdoll {
    NS_CLASS(GameEngineCharacterRagdollSide, GameEngineCharacterRagdoll)

    // Autoreleased; nullptr (logged) for a missing world, a position that is
    // not finite or a scale outside 0.1 to 100.
    static GameEngineCharacterRagdollSide* ragdollWithWorld(GameEnginePhysicWorld* world, CGPoint position,
                                                            float scale);
    bool initWithWorld(GameEnginePhysicWorld* world, CGPoint position, float scale) override;

    void createPhysicObjects(CGPoint position) override;
    void addSprites() override;
};
