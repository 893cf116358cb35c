/*
 * Holds a colour as four clamped components or as a pattern image with its scale, and compares two
 * such colours. When either side of a comparison has a pattern, the components play no part.
 */
#include "CoreGraphics/CGColor.h"

#include <algorithm>
#include <cmath>

NS_IMPLEMENT_CLASS(CGColor, NSObject)

namespace {
// NaN is caught first because std::clamp would hand it back unchanged, its comparisons being
// false.
float unitColorComponent(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

bool CGColor::initWithComponents(float r, float g, float b, float a) {
    rgba_[0] = unitColorComponent(r);
    rgba_[1] = unitColorComponent(g);
    rgba_[2] = unitColorComponent(b);
    rgba_[3] = unitColorComponent(a);
    // Dropping any earlier pattern makes isEqual go by the components again.
    pattern_ = nullptr;
    return true;
}

bool CGColor::initWithPattern(CGImage* image, float scale) {
    if (!image) return false;
    pattern_ = image;
    // Zero, negative, NaN and infinite scales become 1, so the stored scale can be divided by.
    patternScale_ = scale > 0 && std::isfinite(scale) ? scale : 1.0f;
    return true;
}

bool CGColor::isEqual(const NSObject* other) const {
    auto* o = NSCast<CGColor>(other);
    if (!o) return false;
    if (pattern_ || o->pattern_) return pattern_ == o->pattern_ && patternScale_ == o->patternScale_;
    return std::equal(rgba_, rgba_ + 4, o->rgba_);
}

CGColorRef CGColorCreateGenericRGB(float r, float g, float b, float a) {
    return NSMake<CGColor>([&](CGColor* c) { return c->initWithComponents(r, g, b, a); });
}

CGColorRef CGColorCreateGenericGray(float gray, float a) { return CGColorCreateGenericRGB(gray, gray, gray, a); }

CGColorRef CGColorRetain(CGColorRef color) { return NSRetain(color); }
void CGColorRelease(CGColorRef color) { NSRelease(color); }

// Two nulls are equal; a null and a colour are not.
bool CGColorEqualToColor(CGColorRef a, CGColorRef b) { return a == b || (a && b && a->isEqual(b)); }
