#pragma once
// Colours for drawing contexts: red, green, blue and alpha from 0 to 1
// (straight, not multiplied by alpha), or a pattern: an image tiled at its own
// size in points (pixels over its scale) wherever the colour fills.
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CGColor : public NSObject {
    NS_CLASS(CGColor, NSObject)

    // Components are clamped to 0..1; NaN counts as 0.
    bool initWithComponents(float r, float g, float b, float a);
    // A pattern of the image, `scale` pixels per point (1 when not above 0).
    bool initWithPattern(CGImage* image, float scale);

    float red() const { return rgba_[0]; }
    float green() const { return rgba_[1]; }
    float blue() const { return rgba_[2]; }
    float alpha() const { return rgba_[3]; }
    // nullptr for a plain colour.
    CGImage* patternImage() const { return pattern_.get(); }
    float patternScale() const { return patternScale_; }

    // Plain colours with equal components; patterns of the same image and scale.
    bool isEqual(const NSObject* other) const override;

private:
    float rgba_[4] = {0, 0, 0, 1};
    Ref<CGImage> pattern_;
    float patternScale_ = 1;
};
using CGColorRef = CGColor*;

// Owned references (+1).
CGColorRef CGColorCreateGenericRGB(float r, float g, float b, float a);
CGColorRef CGColorCreateGenericGray(float gray, float a);
CGColorRef CGColorRetain(CGColorRef color);
void CGColorRelease(CGColorRef color);
bool CGColorEqualToColor(CGColorRef a, CGColorRef b);
inline float CGColorGetAlpha(CGColorRef color) { return color ? color->alpha() : 0; }
