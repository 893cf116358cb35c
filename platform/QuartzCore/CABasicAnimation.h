#pragma once
// A property animation from one value to another. Unset ends come from the
// value the layer shows without this animation (its model value as earlier
// animations leave it): from and to; from and from + by; to - by and to;
// from and the shown value; the shown value and to; the shown value and it
// plus by.
#include <string>

#include "QuartzCore/CAPropertyAnimation.h"

class CABasicAnimation : public CAPropertyAnimation {
    NS_CLASS(CABasicAnimation, CAPropertyAnimation)

    // Autoreleased.
    static CABasicAnimation* animationWithKeyPath(const std::string& path);

    const CAAnimationValue& fromValue() const { return from_; }
    void setFromValue(const CAAnimationValue& v) { from_ = v; }
    const CAAnimationValue& toValue() const { return to_; }
    void setToValue(const CAAnimationValue& v) { to_ = v; }
    const CAAnimationValue& byValue() const { return by_; }
    void setByValue(const CAAnimationValue& v) { by_ = v; }

    void apply(CALayerState& state, double local) const override;

protected:
    CAAnimation* makeCopy() const override;

private:
    CAAnimationValue from_, to_, by_;
};
