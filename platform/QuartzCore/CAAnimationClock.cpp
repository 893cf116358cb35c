/*
 * Steps the watched layers and runs queued work, all at a single time fixed when the step begins.
 * No lock guards the lists, so calls must not overlap across threads.
 */
#include "QuartzCore/CAAnimationClock.h"

#include <algorithm>

#include "Foundation/NSAutoreleasePool.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CALayer.h"

CAAnimationClock& CAAnimationClock::shared() {
    static CAAnimationClock* clock = new CAAnimationClock();  // lives as long as the process
    return *clock;
}

double CAAnimationClock::frameTime() const { return stepped_ ? frameTime_ : CACurrentMediaTime(); }

void CAAnimationClock::performOnNextStep(std::function<void()> work) { queued_.push_back(std::move(work)); }

void CAAnimationClock::watch(CALayer* layer) {
    if (!layer) return;
    if (std::none_of(layers_.begin(), layers_.end(), [layer](const Ref<CALayer>& l) { return l.get() == layer; }))
        layers_.emplace_back(layer);
}

void CAAnimationClock::step() {
    NSAutoreleasePool pool;
    ++steps_;
    // Set before any work runs, so callbacks that read frameTime see this step's time.
    frameTime_ = CACurrentMediaTime();
    stepped_ = true;
    const uint64_t step = steps_;
    std::vector<std::function<void()>> work;
    // Emptying the queue first sends work queued by a callback to the next step.
    work.swap(queued_);
    for (auto& w : work) w();
    // Iterates over a copy, since a callback may call watch and grow the list; its references also
    // keep the layers alive meanwhile.
    std::vector<Ref<CALayer>> layers = layers_;
    for (auto& layer : layers) {
        if (layer->advanceAnimations(frameTime_, step)) continue;
        std::erase_if(layers_, [&](const Ref<CALayer>& l) { return l.get() == layer.get(); });
    }
}
