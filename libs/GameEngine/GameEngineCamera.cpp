/*
 * Keeps one offset between layer and screen, which moveTo shifts at once or eases and the
 * conversions subtract or add. The inertias must be set before moveTo for easing to apply.
 */
#include "GameEngineCamera.h"

#include <algorithm>

NS_IMPLEMENT_CLASS(GameEngineCamera, NSObject)

GameEngineCamera* GameEngineCamera::Instance() {
    static GameEngineCamera* camera = nullptr;
    if (!camera) camera = NSMake<GameEngineCamera>([](GameEngineCamera* c) { return c->init(); });
    return camera;
}

void GameEngineCamera::moveTo(CGPoint target) {
    // With both inertias at 0.25, an offset of 100 and a target of 200 give 125, then 143.75 on
    // the next call. A zero on one axis makes both jump.
    if (inertiaX_ != 0 && inertiaY_ != 0) {
        offset_.x = offset_.x * (1 - inertiaX_) + target.x * inertiaX_;
        offset_.y = offset_.y * (1 - inertiaY_) + target.y * inertiaY_;
    } else {
        offset_ = target;
    }
}

void GameEngineCamera::moveOffsetBy(CGPoint d) {
    offset_.x += d.x;
    offset_.y += d.y;
}

void GameEngineCamera::setInertia(float k) {
    // max(0, NaN) answers 0: NaN never reaches the offset.
    const float clamped = std::min(1.0f, std::max(0.0f, k));
    inertiaX_ = inertiaY_ = clamped;
}

void GameEngineCamera::setInertia(float x, float y) {
    inertiaX_ = x;
    inertiaY_ = y;
}

CGPoint GameEngineCamera::posForLayer(CGPoint p) const { return CGPointMake(p.x - offset_.x, p.y - offset_.y); }

CGPoint GameEngineCamera::posForScreen(CGPoint p) const { return CGPointMake(p.x + offset_.x, p.y + offset_.y); }
