/*
 * Turns a flat array of components into a sorted list of colour stops and works out the colour at
 * a point between them. Gray is spread over red, green and blue at the start, so the lookup
 * handles a single format. Initialising must succeed before colorAt is called, because the lookup
 * reads the last stop without checking that there is one.
 */
#include "CoreGraphics/CGGradient.h"

#include <algorithm>
#include <cmath>

NS_IMPLEMENT_CLASS(CGGradient, NSObject)

namespace {
float unitGradientValue(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

bool CGGradient::initWithComponents(CGColorSpace* space, const float* components, const float* locations,
                                    size_t count) {
    if (!space || !components || count == 0 || count > 4096) return false;
    const bool gray = space->model() == kCGColorSpaceModelMonochrome;
    const size_t n = gray ? 2 : 4;
    stops_.clear();
    for (size_t i = 0; i < count; ++i) {
        Stop s{};
        const float* c = components + i * n;
        if (gray) {
            s.rgba[0] = s.rgba[1] = s.rgba[2] = unitGradientValue(c[0]);
            s.rgba[3] = unitGradientValue(c[1]);
        } else {
            for (int k = 0; k < 4; ++k) s.rgba[k] = unitGradientValue(c[k]);
        }
        // Three stops without locations land at 0, 0.5 and 1. A single stop is put at 0, since
        // count - 1 would divide by zero.
        s.location = locations ? unitGradientValue(locations[i])
                               : (count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1));
        stops_.push_back(s);
    }
    // Stability keeps stops that share a location in the order given, which makes a hard edge: the
    // first of them colours the location itself, the last one starts the ramp after it.
    std::stable_sort(stops_.begin(), stops_.end(),
                     [](const Stop& a, const Stop& b) { return a.location < b.location; });
    return true;
}

void CGGradient::colorAt(float t, float rgba[4]) const {
    const Stop* hi = nullptr;
    for (const Stop& s : stops_) {
        if (s.location >= t) {
            hi = &s;
            break;
        }
    }
    if (!hi) {
        std::copy(stops_.back().rgba, stops_.back().rgba + 4, rgba);
        return;
    }
    if (hi == &stops_.front() || hi->location == t) {
        std::copy(hi->rgba, hi->rgba + 4, rgba);
        return;
    }
    const Stop* lo = hi - 1;
    // Here t lies strictly between the two locations, so the divisor is above zero. With stops at
    // 0.25 and 0.75, t = 0.375 gives f = 0.25.
    const float f = (t - lo->location) / (hi->location - lo->location);
    for (int k = 0; k < 4; ++k) rgba[k] = lo->rgba[k] + (hi->rgba[k] - lo->rgba[k]) * f;
}

CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const float* components,
                                                  const float* locations, size_t count) {
    return NSMake<CGGradient>(
        [&](CGGradient* g) { return g->initWithComponents(space, components, locations, count); });
}

CGGradientRef CGGradientRetain(CGGradientRef gradient) { return NSRetain(gradient); }
void CGGradientRelease(CGGradientRef gradient) { NSRelease(gradient); }
