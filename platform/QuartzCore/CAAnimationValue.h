#pragma once
// A value an animation moves between: a number, a point, a rectangle or an
// affine transform (the platform's NSNumber and NSValue of those), or none.
// Values of one kind add, subtract and interpolate component by component;
// transforms interpolate their translation, turn, scales and shear, so that a
// quarter turn passes through the eighth turn instead of shrinking.
#include "Foundation/CGGeometry.h"

struct CAAnimationValue {
    enum class Kind { None, Number, Point, Rect, Transform };

    Kind kind = Kind::None;
    double v[6] = {};

    CAAnimationValue() = default;
    static CAAnimationValue number(double n);
    static CAAnimationValue point(CGPoint p);
    static CAAnimationValue rect(CGRect r);
    static CAAnimationValue transform(CGAffineTransform t);

    bool isNone() const { return kind == Kind::None; }
    double numberValue() const { return v[0]; }
    CGPoint pointValue() const;
    CGRect rectValue() const;
    CGAffineTransform transformValue() const;

    // a + b (transforms: b after a); none when the kinds differ.
    static CAAnimationValue add(const CAAnimationValue& a, const CAAnimationValue& b);
    // a - b (transforms: what added to b gives a).
    static CAAnimationValue subtract(const CAAnimationValue& a, const CAAnimationValue& b);
    // From a (t = 0) to b (t = 1); none when the kinds differ.
    static CAAnimationValue interpolate(const CAAnimationValue& a, const CAAnimationValue& b, double t);
    // Every component finite.
    bool isFinite() const;
};
