#pragma once
// Drives one float property of a target along an interpolation curve:
// modify(t) writes the curve's value, and at t >= 1 the end value (then
// stops the target when asked). Subclasses say which property of which kind
// of target; the base touches nothing. A fade action of the action manager
// steps a modifier with the normalised time of its run.
#include "CDFloatInterpolator.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CDPropertyModifier : public NSObject {
    NS_CLASS(CDPropertyModifier, NSObject)
    using NSObject::init;

    // Retains the target.
    bool init(NSObject* target, CDInterpolationType type, float startVal, float endVal);
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float v);
    float endValue() const { return endValue_; }
    void setEndValue(float v);
    CDInterpolationType interpolationType() const;
    void setInterpolationType(CDInterpolationType type);
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }
    NSObject* target() const { return target_; }
    CDFloatInterpolator* interpolator() const { return interpolator_; }

    // --- what subclasses override ------------------------------------------
    virtual void _setTargetProperty(float value) { (void)value; }
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    // The class of target the modifier works on.
    virtual NSClass* _allowableType() const { return NSObject::staticClass(); }

private:
    Ref<CDFloatInterpolator> interpolator_;
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    Ref<NSObject> target_;
    bool stopTargetWhenComplete_ = false;
};
