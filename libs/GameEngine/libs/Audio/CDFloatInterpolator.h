#pragma once
// A curve from a start value to an end value over normalised time 0 to 1.
#include "Foundation/NSObject.h"

enum CDInterpolationType : int {
    kIT_Linear = 0,
    kIT_SCurve = 1,
    // Rising curves start slowly and rise steeply; falling ones fall steeply first.
    kIT_Exponential = 2,
};

class CDFloatInterpolator : public NSObject {
    NS_CLASS(CDFloatInterpolator, NSObject)
    using NSObject::init;

    bool init(CDInterpolationType type, float startVal, float endVal);
    // The end value at t >= 1; 0 for an unknown type.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float v) { start_ = v; }
    float end() const { return end_; }
    void setEnd(float v) { end_ = v; }
    float lastValue() const { return lastValue_; }
    void setLastValue(float v) { lastValue_ = v; }
    CDInterpolationType interpolationType() const { return interpolationType_; }
    void setInterpolationType(CDInterpolationType type) { interpolationType_ = type; }

private:
    float start_ = 0.0f;
    float end_ = 0.0f;
    float lastValue_ = 0.0f;  // kept for callers; the curve does not use it
    CDInterpolationType interpolationType_ = kIT_Linear;
};
