/*
 * Works out both ends of the movement on each apply, from whichever of from, to and by are set and
 * the value currently in the layer state, then writes the interpolated value back.
 */
#include "QuartzCore/CABasicAnimation.h"

NS_IMPLEMENT_CLASS(CABasicAnimation, CAPropertyAnimation)

CABasicAnimation* CABasicAnimation::animationWithKeyPath(const std::string& path) {
    auto* a = NSCreate<CABasicAnimation>();
    a->setKeyPath(path);
    return a;
}

// A field added to this class must be copied here too, or copies, such as those a group keeps,
// lose it.
CAAnimation* CABasicAnimation::makeCopy() const {
    auto* copy = new CABasicAnimation();
    copySettingsTo(copy);
    copy->from_ = from_;
    copy->to_ = to_;
    copy->by_ = by_;
    return copy;
}

void CABasicAnimation::apply(CALayerState& state, double local) const {
    double f = 0;
    if (!fractionAt(local, &f)) return;
    const CAAnimationValue shown = valueForKeyPath(state, keyPath());
    if (shown.isNone()) return;
    CAAnimationValue from, to;
    // The tests run from most to least specific, so by is ignored when from and to are both set.
    if (!from_.isNone() && !to_.isNone()) {
        from = from_, to = to_;
    } else if (!from_.isNone() && !by_.isNone()) {
        from = from_, to = CAAnimationValue::add(from_, by_);
    } else if (!by_.isNone() && !to_.isNone()) {
        // With to 20 and by 5 the movement runs from 15 to 20, showing 17.5 at fraction 0.5.
        from = CAAnimationValue::subtract(to_, by_), to = to_;
    } else if (!from_.isNone()) {
        from = from_, to = shown;
    } else if (!to_.isNone()) {
        from = shown, to = to_;
    } else if (!by_.isNone()) {
        from = shown, to = CAAnimationValue::add(shown, by_);
    } else {
        return;
    }
    setValueForKeyPath(state, keyPath(), CAAnimationValue::interpolate(from, to, f));
}
