/*
 * Measures the distance between two points once, then restores it on each contract by shifting
 * both. Only current positions change, so a correction also alters the points' velocity.
 */
#include "GameEngineVerletStick.h"

#include <cmath>

#include "GameEngineVerletPoint.h"

NS_IMPLEMENT_CLASS(GameEngineVerletStick, NSObject)

GameEngineVerletStick* GameEngineVerletStick::make(GameEngineVerletPoint* a, GameEngineVerletPoint* b) {
    return NSMake<GameEngineVerletStick>([&](GameEngineVerletStick* s) { return s->initWith(a, b); });
}

bool GameEngineVerletStick::initWith(GameEngineVerletPoint* a, GameEngineVerletPoint* b) {
    if (!NSObject::init() || !a || !b) return false;
    pointA_ = a;
    pointB_ = b;
    hypotenuse_ = std::hypot(b->x() - a->x(), b->y() - a->y());
    return true;
}

void GameEngineVerletStick::contract() {
    const float dx = pointB_->x() - pointA_->x();
    const float dy = pointB_->y() - pointA_->y();
    const float h = std::hypot(dx, dy);
    // Also prevents a division by zero below.
    if (!(h > 0)) return;
    // Rest length 10 with points at x = 0 and 14: diff is -4, ox is -2, and they move to 2 and 12.
    const float diff = hypotenuse_ - h;
    const float ox = diff * dx / h * 0.5f;
    const float oy = diff * dy / h * 0.5f;
    pointA_->setX(pointA_->x() - ox);
    pointA_->setY(pointA_->y() - oy);
    pointB_->setX(pointB_->x() + ox);
    pointB_->setY(pointB_->y() + oy);
}
