#pragma once
// A rope segment: keeps two points at the distance they had when it was made.
// The points belong to the rope, not to the stick.
#include "Foundation/NSObject.h"

class GameEngineVerletPoint;

class GameEngineVerletStick : public NSObject {
    NS_CLASS(GameEngineVerletStick, NSObject)

    // Owned (+1); nullptr when either point is missing.
    static GameEngineVerletStick* make(GameEngineVerletPoint* a, GameEngineVerletPoint* b);
    bool initWith(GameEngineVerletPoint* a, GameEngineVerletPoint* b);

    // Moves both points half the way each towards the rest length. Points
    // that coincide give no direction and are left where they are.
    void contract();

    GameEngineVerletPoint* pointA() const { return pointA_; }
    GameEngineVerletPoint* pointB() const { return pointB_; }
    float hypotenuse() const { return hypotenuse_; }

private:
    GameEngineVerletPoint* pointA_ = nullptr;
    GameEngineVerletPoint* pointB_ = nullptr;
    float hypotenuse_ = 0;
};
