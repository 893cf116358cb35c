/*
 * Turns the layer's bounds in points into whole pixels at its contents scale, rounded to nearest;
 * zero, negative or NaN products give 0.
 */
#include "QuartzCore/CAEAGLLayer.h"

#include <cmath>

NS_IMPLEMENT_CLASS(CAEAGLLayer, CALayer)

namespace {
int pixels(float points, float scale) {
    float v = points * scale;
    return v > 0 ? static_cast<int>(std::lround(v)) : 0;
}
}  // namespace

int CAEAGLLayer::drawablePixelWidth() const { return pixels(bounds().size.width, contentsScale()); }
int CAEAGLLayer::drawablePixelHeight() const { return pixels(bounds().size.height, contentsScale()); }
