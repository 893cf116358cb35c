/*
 * Maps the passed fraction of time to a fraction of change along a cubic Bezier curve. The named
 * curves are fixed control points handed to functionWithControlPoints, which makes them fit for
 * evaluate: that inverts x to find the curve parameter, then reads y there.
 */
#include "QuartzCore/CAMediaTimingFunction.h"

#include <cmath>

NS_IMPLEMENT_CLASS(CAMediaTimingFunction, NSObject)

const char* const kCAMediaTimingFunctionLinear = "linear";
const char* const kCAMediaTimingFunctionEaseIn = "easeIn";
const char* const kCAMediaTimingFunctionEaseOut = "easeOut";
const char* const kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
const char* const kCAMediaTimingFunctionDefault = "default";

CAMediaTimingFunction* CAMediaTimingFunction::functionWithName(const std::string& name) {
    if (name == kCAMediaTimingFunctionEaseIn) return functionWithControlPoints(0.42f, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseOut) return functionWithControlPoints(0, 0, 0.58f, 1);
    if (name == kCAMediaTimingFunctionEaseInEaseOut) return functionWithControlPoints(0.42f, 0, 0.58f, 1);
    if (name == kCAMediaTimingFunctionDefault) return functionWithControlPoints(0.25f, 0.1f, 0.25f, 1);
    return functionWithControlPoints(0, 0, 1, 1);
}

CAMediaTimingFunction* CAMediaTimingFunction::functionWithControlPoints(float x1, float y1, float x2, float y2) {
    auto* f = NSCreate<CAMediaTimingFunction>();
    // The curve must stay a function of time: x control points inside 0..1.
    f->x1_ = std::isfinite(x1) ? std::fmin(std::fmax(x1, 0.0f), 1.0f) : 0;
    f->x2_ = std::isfinite(x2) ? std::fmin(std::fmax(x2, 0.0f), 1.0f) : 1;
    // Only finiteness is required of y, so the change may overshoot 0..1 along the way.
    f->y1_ = std::isfinite(y1) ? y1 : 0;
    f->y2_ = std::isfinite(y2) ? y2 : 1;
    return f;
}

void CAMediaTimingFunction::controlPoints(float out[4]) const {
    out[0] = x1_;
    out[1] = y1_;
    out[2] = x2_;
    out[3] = y2_;
}

namespace {
// One coordinate of the curve at parameter s, with the end points 0 and 1 built in.
double bezier(double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}
}  // namespace

double CAMediaTimingFunction::evaluate(double t) const {
    // NaN also ends here as 0.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    if (x1_ == y1_ && x2_ == y2_) return t;  // a straight line
    // Find s with x(s) = t by bisection (x is monotonic for x control points in 0..1).
    double lo = 0, hi = 1, s = t;
    // Each round halves the interval holding s. For easeInEaseOut at t = 0.5, s = 0.5 gives x =
    // 0.1575 + 0.2175 + 0.125 = 0.5 and y = 0.375 + 0.125 = 0.5.
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (bezier(x1_, x2_, s) < t) lo = s;
        else hi = s;
    }
    return bezier(y1_, y2_, s);
}
