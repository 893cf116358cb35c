#pragma once
// An animation of a layer's values over time. Added to a layer (CALayer
// addAnimation:forKey:) it is copied; it begins at its begin time (0: when
// added, on the clock CACurrentMediaTime reads), runs `duration` seconds
// (0 means 0.25) paced by its timing function, and is then removed unless
// `removedOnCompletion` is off. Its fill mode decides what shows outside
// that time while it is on the layer: "backwards" its start before it
// begins, "forwards" its end after it ends, "both", or "removed" (neither).
//
// The delegate is retained, when it is an object, until the animation stops.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimationDelegate.h"
#include "QuartzCore/CALayerState.h"
#include "QuartzCore/CAMediaTimingFunction.h"

extern const char* const kCAFillModeRemoved;
extern const char* const kCAFillModeForwards;
extern const char* const kCAFillModeBackwards;
extern const char* const kCAFillModeBoth;

class CAAnimation : public NSObject {
    NS_CLASS(CAAnimation, NSObject)

    static CAAnimation* animation();

    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    // The length it runs: the duration, or 0.25 s when that is not above 0.
    double activeDuration() const;
    double beginTime() const { return beginTime_; }
    void setBeginTime(double t) { beginTime_ = t; }
    CAMediaTimingFunction* timingFunction() const { return timing_.get(); }
    void setTimingFunction(CAMediaTimingFunction* f) { timing_ = f; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool r) { removedOnCompletion_ = r; }
    const std::string& fillMode() const { return fillMode_; }
    void setFillMode(const std::string& mode) { fillMode_ = mode; }

    CAAnimationDelegate* delegate() const { return delegate_; }
    void setDelegate(CAAnimationDelegate* delegate);

    // A copy with every setting and the same delegate (+1).
    NSObject* copyWithZone(void*) const override;

    // Changes the state as the animation shows it `local` seconds after its
    // begin (negative before it). Nothing of its own here.
    virtual void apply(CALayerState& state, double local) const;

    // The paced fraction at `local` seconds after the begin; false when the
    // animation shows nothing then (outside its time and its fill).
    bool fractionAt(double local, double* fraction) const;

protected:
    // Copies the settings into a fresh animation of the subclass.
    virtual CAAnimation* makeCopy() const;
    void copySettingsTo(CAAnimation* other) const;

private:
    double duration_ = 0;
    double beginTime_ = 0;
    Ref<CAMediaTimingFunction> timing_;
    bool removedOnCompletion_ = true;
    std::string fillMode_ = kCAFillModeRemoved;
    CAAnimationDelegate* delegate_ = nullptr;
    Ref<NSObject> delegateObject_;
};

// Seconds of the clock animations run on (NSClock::monotonic).
double CACurrentMediaTime();
