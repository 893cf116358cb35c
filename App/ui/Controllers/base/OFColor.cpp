#include "OFColor.h"

#include <cmath>

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(OFColor, NSObject)

OFColor* OFColor::colorWithRed(float red, float green, float blue) { return colorWithRed(red, green, blue, 1.0f); }

OFColor* OFColor::colorWithRed(float red, float green, float blue, float alpha) {
    return NSMakeAutoreleased<OFColor>([&](OFColor* c) { return c->initWithRed(red, green, blue, alpha); });
}

bool OFColor::initWithRed(float red, float green, float blue, float alpha) {
    red_ = red;
    green_ = green;
    blue_ = blue;
    alpha_ = alpha;
    return true;
}

namespace {

// Truncated towards zero and held to a byte; NaN counts as 0 (a cast of it
// would be undefined).
unsigned byteOf(float component) {
    const float v = component * 255.0f;
    if (!(v > 0)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<unsigned>(std::trunc(v));
}

}  // namespace

std::string OFColor::toString() const {
    return NSFormat("#%.2X%.2X%.2X%.2X", byteOf(red_), byteOf(green_), byteOf(blue_), byteOf(alpha_));
}
