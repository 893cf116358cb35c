#pragma once
// A seed floating along the course, bobbing and spinning. The bird takes it
// by touching it (counted once), after which it shrinks away. It gets a body
// only near the bird, and the burp ability can push it to the right.
#include "GameEnginePhysicObject.h"

class GameEngineCamera;
class GameHelper;

class Coin : public GameEnginePhysicObject {
    NS_CLASS(Coin, GameEnginePhysicObject)

    // Autoreleased; p is the resting position in world points.
    static Coin* coinWithPosition(CGPoint p);
    bool initWithPosition(CGPoint p);

    void createPhysics();
    void tick(float dt);
    void collidesWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    // Pushed right by the burp ability, spinning faster for a while.
    void moveRight();

    void handleMoveRight();
    void updateScreenPos();
    void updatePhysics();

    bool isCollected() const { return isCollected_; }
    bool mustRemove() const { return mustRemove_; }
    bool hasPhysics() const { return hasPhysics_; }
    CGPoint worldPos() const { return worldPos_; }
    float moveRightSpeed() const { return moveRightSpeed_; }
    float additionalRotation() const { return additionalRotation_; }

private:
    bool isCollected_ = false;
    GameHelper* gh_ = nullptr;
    bool mustRemove_ = false;
    GameEngineCamera* camera_ = nullptr;
    CGPoint worldPos_{0, 0};
    bool movingUp_ = false;
    bool hasPhysics_ = false;
    float moveRightSpeed_ = 0;
    float additionalRotation_ = 0;
};
