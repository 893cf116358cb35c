#include "UIKit/UIColor.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSStringFormat.h"
#include "UIKit/UIGraphics.h"

NS_IMPLEMENT_CLASS(UIColor, NSObject)

namespace {
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

UIColor* UIColor::colorWithRed(float r, float g, float b, float a) {
    return NSMakeAutoreleased<UIColor>([&](UIColor* c) { return c->initWithRed(r, g, b, a); });
}
UIColor* UIColor::colorWithWhite(float white, float a) { return colorWithRed(white, white, white, a); }
UIColor* UIColor::blackColor() { return colorWithWhite(0, 1); }
UIColor* UIColor::whiteColor() { return colorWithWhite(1, 1); }
UIColor* UIColor::grayColor() { return colorWithWhite(0.5f, 1); }
UIColor* UIColor::lightGrayColor() { return colorWithWhite(2.0f / 3.0f, 1); }
UIColor* UIColor::darkGrayColor() { return colorWithWhite(1.0f / 3.0f, 1); }
UIColor* UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
UIColor* UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
UIColor* UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
UIColor* UIColor::clearColor() { return colorWithWhite(0, 0); }

bool UIColor::initWithRed(float r, float g, float b, float a) {
    r_ = unit(r);
    g_ = unit(g);
    b_ = unit(b);
    a_ = unit(a);
    return true;
}

void UIColor::setFill() const { CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), r_, g_, b_, a_); }

bool UIColor::isEqual(const NSObject* other) const {
    auto* o = NSCast<UIColor>(other);
    return o && o->r_ == r_ && o->g_ == g_ && o->b_ == b_ && o->a_ == a_;
}

std::size_t UIColor::hash() const {
    return static_cast<std::size_t>(r_ * 255) << 24 ^ static_cast<std::size_t>(g_ * 255) << 16 ^
           static_cast<std::size_t>(b_ * 255) << 8 ^ static_cast<std::size_t>(a_ * 255);
}

std::string UIColor::description() const { return NSFormat("UIColor RGBA %g %g %g %g", r_, g_, b_, a_); }

NSObject* UIColor::copyWithZone(void*) const { return const_cast<UIColor*>(this)->retain(); }

void UIColor::encodeWithCoder(NSCoder* coder) const {
    coder->encodeFloat(r_, "red");
    coder->encodeFloat(g_, "green");
    coder->encodeFloat(b_, "blue");
    coder->encodeFloat(a_, "alpha");
}

bool UIColor::initWithCoder(NSCoder* coder) {
    return initWithRed(coder->decodeFloatForKey("red"), coder->decodeFloatForKey("green"),
                       coder->decodeFloatForKey("blue"), coder->decodeFloatForKey("alpha"));
}
