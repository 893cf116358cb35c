/*
 * Scales the distance from start to end by a factor chosen by curve type. Times below 0 are not
 * clamped.
 */
#include "CDFloatInterpolator.h"

#include <cmath>

NS_IMPLEMENT_CLASS(CDFloatInterpolator, NSObject)

bool CDFloatInterpolator::init(CDInterpolationType type, float startVal, float endVal) {
    if (!super::init()) return false;
    interpolationType_ = type;
    start_ = startVal;
    end_ = endVal;
    return true;
}

float CDFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f) return end_;
    switch (interpolationType_) {
    case kIT_Linear: return start_ + (end_ - start_) * t;
    case kIT_SCurve: {
        // At t = 0.25 the factor is 0.0625 * 2.5 = 0.15625.
        const double factor = static_cast<double>(t) * t * (3.0 - 2.0 * t);
        return start_ + (end_ - start_) * static_cast<float>(factor);
    }
    case kIT_Exponential: {
        float factor;
        // At t = 0.5 a rising curve has covered about 0.030 of the distance, a falling one about
        // 0.969. Zero is special-cased when rising because the formula gives slightly less than 0
        // there.
        if (end_ > start_)
            factor = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
        else
            factor = 1.0f - std::pow(2.0f, -10.0f * t);
        return start_ + (end_ - start_) * factor;
    }
    default: return 0.0f;
    }
}
