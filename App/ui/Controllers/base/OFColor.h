#pragma once
// An RGBA colour value as the server describes looks: four components,
// normally 0 to 1, printed as "#" and eight uppercase hexadecimal digits.
#include <string>

#include "Foundation/NSObject.h"

class OFColor : public NSObject {
    NS_CLASS(OFColor, NSObject)

    // Autoreleased; the first with alpha 1.
    static OFColor* colorWithRed(float red, float green, float blue);
    static OFColor* colorWithRed(float red, float green, float blue, float alpha);

    bool initWithRed(float red, float green, float blue) { return initWithRed(red, green, blue, 1.0f); }
    bool initWithRed(float red, float green, float blue, float alpha);

    float red() const { return red_; }
    void setRed(float v) { red_ = v; }
    float green() const { return green_; }
    void setGreen(float v) { green_ = v; }
    float blue() const { return blue_; }
    void setBlue(float v) { blue_ = v; }
    float alpha() const { return alpha_; }
    void setAlpha(float v) { alpha_ = v; }

    // Each component times 255, truncated, held to 0..255: "#RRGGBBAA".
    std::string toString() const;
    std::string description() const override { return toString(); }

private:
    float red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
};
