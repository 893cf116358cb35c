/*
 * Builds colours from clamped components or from an image, and hands them to the drawing context.
 * Both initialisers drop the cached CGColor, which `CGColor` then builds again on first use. The
 * fill and stroke setters go through that cache, so repeated drawing with one colour reuses one
 * object. When `pattern_` is set it decides drawing, equality and the description, and the
 * components are only placeholders.
 */
#include "UIKit/UIColor.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSStringFormat.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(UIColor, NSObject)

namespace {
// NaN is tested first because std::clamp would let it through, and a NaN component would make a
// colour unequal to itself.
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

UIColor* UIColor::colorWithPatternImage(UIImage* image) {
    return NSMakeAutoreleased<UIColor>([&](UIColor* c) { return c->initWithPatternImage(image); });
}

bool UIColor::initWithPatternImage(UIImage* image) {
    // An image without a CGImage is refused as well, since drawing and `isEqual` both work on the
    // CGImage.
    if (!image || !image->CGImage()) return false;
    pattern_ = image;
    r_ = g_ = b_ = 0;
    a_ = 1;
    cgColor_ = nullptr;
    return true;
}

CGColorRef UIColor::CGColor() const {
    // Made lazily and kept in a mutable field, so a const colour can fill it. The pointer returned
    // lives only as long as this colour holds it.
    if (!cgColor_) {
        cgColor_ = Ref<::CGColor>::adopt(NSMake<::CGColor>([&](::CGColor* c) {
            return pattern_ ? c->initWithPattern(pattern_->CGImage(), pattern_->scale())
                            : c->initWithComponents(r_, g_, b_, a_);
        }));
    }
    return cgColor_.get();
}

UIColor* UIColor::colorWithAlphaComponent(float alpha) const {
    // A pattern comes back unchanged, with the alpha ignored.
    if (pattern_) return const_cast<UIColor*>(this);
    return colorWithRed(r_, g_, b_, alpha);
}

bool UIColor::initWithRed(float r, float g, float b, float a) {
    r_ = unit(r);
    g_ = unit(g);
    b_ = unit(b);
    a_ = unit(a);
    pattern_ = nullptr;
    cgColor_ = nullptr;
    return true;
}

void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), CGColor()); }

void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), CGColor()); }

void UIColor::set() const {
    setFill();
    setStroke();
}

bool UIColor::isEqual(const NSObject* other) const {
    auto* o = NSCast<UIColor>(other);
    if (!o) return false;
    // One pattern and one plain colour are never equal. Two patterns compare by CGImage pointer,
    // so separate UIImage objects sharing one CGImage match.
    if (pattern_ || o->pattern_)
        return pattern_ && o->pattern_ && pattern_->CGImage() == o->pattern_->CGImage();
    return o->r_ == r_ && o->g_ == g_ && o->b_ == b_ && o->a_ == a_;
}

std::size_t UIColor::hash() const {
    // Components are cut to whole 255ths, so equal colours hash alike while near ones may collide.
    // Opaque red gives 0xFF0000FF.
    return static_cast<std::size_t>(r_ * 255) << 24 ^ static_cast<std::size_t>(g_ * 255) << 16 ^
           static_cast<std::size_t>(b_ * 255) << 8 ^ static_cast<std::size_t>(a_ * 255);
}

std::string UIColor::description() const {
    if (pattern_) return "UIColor pattern";
    return NSFormat("UIColor RGBA %g %g %g %g", r_, g_, b_, a_);
}

// The extra retain gives the caller a reference of its own, as a real copy would.
NSObject* UIColor::copyWithZone(void*) const { return const_cast<UIColor*>(this)->retain(); }

void UIColor::encodeWithCoder(NSCoder* coder) const {
    coder->encodeFloat(r_, "red");
    coder->encodeFloat(g_, "green");
    coder->encodeFloat(b_, "blue");
    coder->encodeFloat(a_, "alpha");
}

bool UIColor::initWithCoder(NSCoder* coder) {
    // Decoding goes through `initWithRed`, so stored values are clamped too.
    return initWithRed(coder->decodeFloatForKey("red"), coder->decodeFloatForKey("green"),
                       coder->decodeFloatForKey("blue"), coder->decodeFloatForKey("alpha"));
}
