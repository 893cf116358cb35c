#pragma once
// The pacing of an animation: a cubic Bezier from (0, 0) to (1, 1) with two
// control points, mapping the fraction of time passed to the fraction of the
// change shown.
#include <string>

#include "Foundation/NSObject.h"

extern const char* const kCAMediaTimingFunctionLinear;
extern const char* const kCAMediaTimingFunctionEaseIn;
extern const char* const kCAMediaTimingFunctionEaseOut;
extern const char* const kCAMediaTimingFunctionEaseInEaseOut;
extern const char* const kCAMediaTimingFunctionDefault;

class CAMediaTimingFunction : public NSObject {
    NS_CLASS(CAMediaTimingFunction, NSObject)

    // Autoreleased; an unknown name gives the linear function.
    static CAMediaTimingFunction* functionWithName(const std::string& name);
    static CAMediaTimingFunction* functionWithControlPoints(float x1, float y1, float x2, float y2);

    // The fraction of the change at a fraction of the time (clamped to 0..1).
    double evaluate(double t) const;
    void controlPoints(float out[4]) const;

private:
    float x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};
