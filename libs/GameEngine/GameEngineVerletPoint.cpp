/*
 * Moves a point by repeating its last displacement, so a position change made before update,
 * gravity included, also becomes velocity.
 */
#include "GameEngineVerletPoint.h"

NS_IMPLEMENT_CLASS(GameEngineVerletPoint, NSObject)

void GameEngineVerletPoint::setPos(float x, float y) {
    x_ = oldx_ = x;
    y_ = oldy_ = y;
}

void GameEngineVerletPoint::update() {
    const float tx = x_, ty = y_;
    x_ += x_ - oldx_;
    y_ += y_ - oldy_;
    oldx_ = tx;
    oldy_ = ty;
}

void GameEngineVerletPoint::applyGravity(float dt) { y_ += -10.0f * dt; }
