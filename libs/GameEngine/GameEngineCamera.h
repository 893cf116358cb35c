#pragma once
// The engine's 2D camera, reached through Instance(): the offset in points
// between the scrolling game layer and the screen, moved at once or eased
// towards a target, and the conversions between screen and layer positions.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class GameEngineCamera : public NSObject {
    NS_CLASS(GameEngineCamera, NSObject)

    static GameEngineCamera* Instance();

    // With both inertias non-zero, blends the offset towards the target by
    // them (offset x (1 - k) + target x k per axis); otherwise jumps there.
    void moveTo(CGPoint target);
    void moveOffsetTo(CGPoint p) { offset_ = p; }
    void moveOffsetBy(CGPoint d);
    void moveXTo(float x) { offset_.x = x; }
    void moveYTo(float y) { offset_.y = y; }
    void moveXBy(float dx) { offset_.x += dx; }
    void moveYBy(float dy) { offset_.y += dy; }
    // Offset (0, 0); inertia, lock and minimum are kept.
    void reset() { offset_ = CGPointZero; }

    // Both inertias, clamped to [0, 1] (NaN gives 0).
    void setInertia(float k);
    // Both as given, unclamped.
    void setInertia(float x, float y);
    float inertiaX() const { return inertiaX_; }
    float inertiaY() const { return inertiaY_; }

    CGPoint posForLayer(CGPoint p) const;   // p - offset
    CGPoint posForScreen(CGPoint p) const;  // p + offset
    float posXForLayer(float x) const { return x - offset_.x; }
    float posXForScreen(float x) const { return offset_.x + x; }

    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint p) { offset_ = p; }
    // A flag for the game; the camera does not read it.
    bool locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    // A lower bound kept for the game; the camera does not apply it.
    CGPoint minOffset() const { return minOffset_; }
    void setMinOffset(CGPoint p) { minOffset_ = p; }

private:
    CGPoint offset_{0, 0};
    bool locked_ = false;
    float inertiaX_ = 0, inertiaY_ = 0;
    CGPoint minOffset_{0, 0};
};
