#pragma once
// One point mass of a Verlet rope: its position and the position one step
// earlier (their difference is the velocity per step).
#include "Foundation/NSObject.h"

class GameEngineVerletPoint : public NSObject {
    NS_CLASS(GameEngineVerletPoint, NSObject)

    float x() const { return x_; }
    float y() const { return y_; }
    float oldx() const { return oldx_; }
    float oldy() const { return oldy_; }
    void setX(float v) { x_ = v; }
    void setY(float v) { y_ = v; }

    // Places the point at rest (old position = new position).
    void setPos(float x, float y);
    // One Verlet step: the point keeps moving by its last displacement.
    void update();
    // Pulls the point down by 10 points per second over dt.
    void applyGravity(float dt);

private:
    float x_ = 0, y_ = 0, oldx_ = 0, oldy_ = 0;
};
