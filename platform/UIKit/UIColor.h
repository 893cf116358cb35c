#pragma once
// A colour: red, green, blue and alpha, each 0 to 1. Equal colours have equal
// components. `setFill` makes it the fill colour of the current drawing
// context (UIGraphicsGetCurrentContext).
#include "Foundation/NSCoder.h"
#include "Foundation/NSObject.h"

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

    bool initWithRed(float r, float g, float b, float a);
    bool initWithWhite(float white, float a) { return initWithRed(white, white, white, a); }

    float red() const { return r_; }
    float green() const { return g_; }
    float blue() const { return b_; }
    float alpha() const { return a_; }

    void setFill() const;
    void set() const { setFill(); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override;
    // Immutable: a copy is the same object.
    NSObject* copyWithZone(void*) const override;

    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    float r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};
