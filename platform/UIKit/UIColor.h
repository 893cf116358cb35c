#pragma once
// A colour: red, green, blue and alpha, each 0 to 1, or a pattern of an
// image. Equal colours have equal components (a grey and the RGB colour of
// the same level are equal); pattern colours are equal when their images are
// the same. `setFill` makes it the fill colour of the current drawing
// context (UIGraphicsGetCurrentContext); a pattern then tiles its image at
// its own size in points from the origin of the context's user space.
#include "CoreGraphics/CGColor.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class UIImage;

class UIColor : public NSObject, public NSCoding {
    NS_CLASS(UIColor, NSObject)

    // Autoreleased.
    static UIColor* colorWithRed(float r, float g, float b, float a);
    static UIColor* colorWithWhite(float white, float a);
    static UIColor* blackColor();
    static UIColor* whiteColor();
    static UIColor* grayColor();
    static UIColor* lightGrayColor();
    static UIColor* darkGrayColor();
    static UIColor* redColor();
    static UIColor* greenColor();
    static UIColor* blueColor();
    static UIColor* clearColor();
    // nullptr for a null image.
    static UIColor* colorWithPatternImage(UIImage* image);

    bool initWithRed(float r, float g, float b, float a);
    bool initWithWhite(float white, float a) { return initWithRed(white, white, white, a); }
    bool initWithPatternImage(UIImage* image);

    float red() const { return r_; }
    float green() const { return g_; }
    float blue() const { return b_; }
    float alpha() const { return a_; }
    // The image of a pattern colour, else nullptr.
    UIImage* patternImage() const { return pattern_.get(); }
    // The colour for drawing contexts (owned by the UIColor).
    CGColorRef CGColor() const;
    UIColor* colorWithAlphaComponent(float alpha) const;

    void setFill() const;
    void setStroke() const;
    // Fill and stroke.
    void set() const;

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override;
    // Immutable: a copy is the same object.
    NSObject* copyWithZone(void*) const override;

    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    float r_ = 0, g_ = 0, b_ = 0, a_ = 1;
    Ref<UIImage> pattern_;
    mutable Ref<::CGColor> cgColor_;
};
