#pragma once
// The drag-and-flick scrolling of the engine's list screens (the shop and the
// more-games list): a drag moves the list by the finger's movement each frame;
// after the finger lifts the list keeps the last frame's speed and slows by
// 1/1.2 a frame until the step falls below 0.1 point. The previous frame's y
// is shared by every list, as one finger drags one list at a time.
#include "Foundation/CGGeometry.h"

class GameEngineListScroller {
public:
    void reset();
    void touchBegan(CGPoint point);
    void touchMoved(CGPoint point) { touchMovePos_ = point; }
    void touchEnded(CGPoint point);
    // One frame: the scroll offset moved by the drag or the flick.
    int step(int offset);
    // The offset within [0, rows x rowHeight - screenHeight + extra], 0 when that is negative.
    static int clamp(int offset, int rows, int rowHeight, float screenHeight, int extra);

    bool touchDown() const { return touchDown_ != 0; }
    bool touchEndedPending() const { return touchEnded_; }
    float touchAdvance() const { return touchAdvance_; }
    float touchDiff() const { return touchDiff_; }
    CGPoint touchDownPos() const { return touchDownPos_; }
    CGPoint touchMovePos() const { return touchMovePos_; }

private:
    int touchDown_ = 0;
    CGPoint touchDownPos_ = CGPointZero;
    CGPoint touchMovePos_ = CGPointZero;
    float touchAdvance_ = 0;
    float touchDiff_ = 0;
    bool touchEnded_ = false;
};
