/*
 * Turns touches into scroll movement, one frame at a time. The touch methods only record positions
 * and flags; step() consumes them and returns the new offset, which the caller keeps. Limits are
 * applied separately by clamp().
 */
#include "GameEngineListScroller.h"

namespace {
float g_previousY = 0;
}

void GameEngineListScroller::reset() {
    touchDown_ = 0;
    touchAdvance_ = 0;
    touchEnded_ = false;
}

void GameEngineListScroller::touchBegan(CGPoint point) {
    touchDown_ = 1;
    touchMovePos_ = touchDownPos_ = point;
    g_previousY = point.y;
    touchAdvance_ = 0;
}

void GameEngineListScroller::touchEnded(CGPoint point) {
    touchMovePos_ = point;
    touchDown_ = 0;
    touchEnded_ = true;
}

int GameEngineListScroller::step(int offset) {
    if (touchDown_) {
        offset += static_cast<int>(touchMovePos_.y - touchDownPos_.y);
        // Moving the start point up to the finger stops the same movement from being added again
        // next frame.
        touchDownPos_ = touchMovePos_;
        touchDiff_ = touchDownPos_.y - g_previousY;
        g_previousY = touchDownPos_.y;
    } else if (touchEnded_) {
        touchDownPos_ = touchMovePos_;
        const float d = touchDownPos_.y - g_previousY;
        // The lift's own movement counts only if it is faster in the same direction: after 4, a
        // lift of 6 gives 6, but a lift of 3 keeps 4.
        if ((touchDiff_ <= 0 && d < touchDiff_) || (touchDiff_ >= 0 && d > touchDiff_)) touchDiff_ = d;
        touchAdvance_ = touchDiff_;
        touchEnded_ = false;
    }
    if (touchAdvance_ != 0) {
        // A speed of 6 drops to about 5, then about 4.2.
        touchAdvance_ /= 1.2f;
        if (touchAdvance_ > -0.1f && touchAdvance_ < 0.1f) touchAdvance_ = 0;
        offset = static_cast<int>(static_cast<float>(offset) + touchAdvance_);
    }
    return offset;
}

int GameEngineListScroller::clamp(int offset, int rows, int rowHeight, float screenHeight, int extra) {
    if (offset < 0) offset = 0;
    // Ten rows of 50 on a 320-point screen with 20 extra allow at most 200.
    const int most = static_cast<int>(static_cast<float>(rows * rowHeight) - screenHeight + static_cast<float>(extra));
    if (most < 0) return 0;
    return offset > most ? most : offset;
}
