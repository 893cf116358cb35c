/*
 * Maps a normalised time to a value and hands it to the virtual setter, leaving the property
 * itself to the subclass. The interpolator exists only after init, which has to come before the
 * other calls here.
 */
#include "CDPropertyModifier.h"

NS_IMPLEMENT_CLASS(CDPropertyModifier, NSObject)

bool CDPropertyModifier::init(NSObject* target, CDInterpolationType type, float startVal, float endVal) {
    if (!super::init()) return false;
    target_ = target;
    startValue_ = startVal;
    endValue_ = endVal;
    stopTargetWhenComplete_ = false;
    interpolator_ = Ref<CDFloatInterpolator>::adopt(
        NSMake<CDFloatInterpolator>([&](CDFloatInterpolator* i) { return i->init(type, startVal, endVal); }));
    return true;
}

void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    // The end value is written directly, so the last step is exact whatever the curve computes.
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
}

void CDPropertyModifier::setStartValue(float v) {
    startValue_ = v;
    interpolator_->setStart(v);
}

// Both copies must change together: modify uses the interpolator below 1 and endValue_ from 1 on.
void CDPropertyModifier::setEndValue(float v) {
    endValue_ = v;
    interpolator_->setEnd(v);
}

CDInterpolationType CDPropertyModifier::interpolationType() const { return interpolator_->interpolationType(); }

void CDPropertyModifier::setInterpolationType(CDInterpolationType type) { interpolator_->setInterpolationType(type); }
