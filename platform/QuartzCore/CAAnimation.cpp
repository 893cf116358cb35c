/*
 * Supplies the clock animations run on and the timing arithmetic of a single animation. fractionAt
 * turns seconds since the begin into a paced fraction, using activeDuration for the length and the
 * fill mode outside it. Copies are made through the virtual makeCopy, with copySettingsTo carrying
 * over the common settings.
 */
#include "QuartzCore/CAAnimation.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "Foundation/NSClock.h"
#include "QuartzCore/CAMediaTimeSource.h"

NS_IMPLEMENT_CLASS(CAAnimation, NSObject)

const char* const kCAFillModeRemoved = "removed";
const char* const kCAFillModeForwards = "forwards";
const char* const kCAFillModeBackwards = "backwards";
const char* const kCAFillModeBoth = "both";

namespace {
std::mutex g_mediaTimeLock;
std::function<double()>& mediaTimeSource() {
    static auto* source = new std::function<double()>();
    return *source;
}
}  // namespace

double CACurrentMediaTime() {
    std::function<double()> source;
    {
        std::lock_guard g(g_mediaTimeLock);
        // Copied under the lock but called after its release, so a source may itself call
        // CASetMediaTimeSource without a deadlock.
        source = mediaTimeSource();
    }
    return source ? source() : NSClock::monotonic();
}

// An empty function brings back the monotonic clock.
void CASetMediaTimeSource(std::function<double()> source) {
    std::lock_guard g(g_mediaTimeLock);
    mediaTimeSource() = std::move(source);
}

CAAnimation* CAAnimation::animation() { return NSCreate<CAAnimation>(); }

// Negative, NaN and infinite durations also give 0.25, so the result is always a positive finite
// divisor for fractionAt.
double CAAnimation::activeDuration() const { return duration_ > 0 && std::isfinite(duration_) ? duration_ : 0.25; }

void CAAnimation::setDelegate(CAAnimationDelegate* delegate) {
    delegate_ = delegate;
    // The cast gives null for a delegate that is not an NSObject; such a delegate is not retained
    // and must outlive its use here.
    delegateObject_ = dynamic_cast<NSObject*>(delegate);
}

void CAAnimation::copySettingsTo(CAAnimation* other) const {
    other->duration_ = duration_;
    other->beginTime_ = beginTime_;
    other->timing_ = timing_;
    other->removedOnCompletion_ = removedOnCompletion_;
    other->fillMode_ = fillMode_;
    // Goes through the setter so that the copy holds its own reference to the delegate.
    other->setDelegate(delegate_);
}

CAAnimation* CAAnimation::makeCopy() const {
    auto* copy = new CAAnimation();
    copySettingsTo(copy);
    return copy;
}

NSObject* CAAnimation::copyWithZone(void*) const { return makeCopy(); }

void CAAnimation::apply(CALayerState&, double) const {}

bool CAAnimation::fractionAt(double local, double* fraction) const {
    const double d = activeDuration();
    double t;
    if (!std::isfinite(local)) return false;
    if (local < 0) {
        if (fillMode_ != kCAFillModeBackwards && fillMode_ != kCAFillModeBoth) return false;
        t = 0;
    } else if (local >= d) {
        if (fillMode_ != kCAFillModeForwards && fillMode_ != kCAFillModeBoth) return false;
        t = 1;
    } else {
        t = local / d;
    }
    *fraction = timing_ ? timing_->evaluate(t) : t;
    return true;
}
