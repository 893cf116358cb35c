#pragma once
// The one clock every layer animation runs on, stepped by the frame loop
// (the view compositor steps it at the start of each frame; tests may step
// it themselves). A step reads CACurrentMediaTime, becomes the time every
// presentation value of that frame is read at, and tells the delegates of
// animations whose begin or end came that they started or stopped. Work
// queued for the next step, and animations added while a step runs, wait
// for the next step: nothing started inside a callback runs in the same one.
#include <cstdint>
#include <functional>
#include <vector>

#include "Foundation/Ref.h"

class CALayer;

class CAAnimationClock {
public:
    static CAAnimationClock& shared();

    void step();
    // The time of the last step; before any, the clock's time now.
    double frameTime() const;
    // Steps so far; the one in progress counts.
    uint64_t stepCount() const { return steps_; }

    // Runs `work` at the start of the next step.
    void performOnNextStep(std::function<void()> work);
    // Keeps the layer (retained) until its animations have all stopped.
    void watch(CALayer* layer);
    // Whether any animation is still to start or stop, or work is queued.
    bool isAnimating() const { return !layers_.empty() || !queued_.empty(); }

private:
    std::vector<Ref<CALayer>> layers_;
    std::vector<std::function<void()>> queued_;
    double frameTime_ = 0;
    bool stepped_ = false;
    uint64_t steps_ = 0;
};
