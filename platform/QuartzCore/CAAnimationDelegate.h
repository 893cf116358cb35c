#pragma once
// What an animation tells its delegate: it started (its begin time came) and
// it stopped, finished when it ran to its end, not finished when it was
// removed or replaced before. Both arrive from the animation clock's step,
// never from inside addAnimation.
class CAAnimation;

class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation* animation) { (void)animation; }
    virtual void animationDidStop(CAAnimation* animation, bool finished) {
        (void)animation;
        (void)finished;
    }
};
