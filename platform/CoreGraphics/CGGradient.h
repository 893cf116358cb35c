#pragma once
// Colour ramps for linear gradients: two or more stops, each a location from
// 0 to 1 and a colour, in a grey or an RGB colour space.
#include <cstddef>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSObject.h"

class CGGradient : public NSObject {
    NS_CLASS(CGGradient, NSObject)

    struct Stop {
        float location;
        float rgba[4];  // straight, 0..1
    };

    // `components` holds, per stop, the space's components and alpha (grey:
    // 2 numbers, RGB: 4). Without locations the stops are spread evenly from
    // 0 to 1. False for fewer than one stop, a null space or components.
    bool initWithComponents(CGColorSpace* space, const float* components, const float* locations, size_t count);

    // Stops sorted by location.
    const std::vector<Stop>& stops() const { return stops_; }
    // The colour at t: the first stop's before it, the last one's after,
    // straight interpolation between neighbours.
    void colorAt(float t, float rgba[4]) const;

private:
    std::vector<Stop> stops_;
};
using CGGradientRef = CGGradient*;

enum : unsigned {
    kCGGradientDrawsBeforeStartLocation = 1,
    kCGGradientDrawsAfterEndLocation = 2,
};
using CGGradientDrawingOptions = unsigned;

// Owned (+1), or nullptr.
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const float* components,
                                                  const float* locations, size_t count);
CGGradientRef CGGradientRetain(CGGradientRef gradient);
void CGGradientRelease(CGGradientRef gradient);
