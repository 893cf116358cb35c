#pragma once
// A system font at a point size. Names resolve through the font catalogue
// (the bundle's TrueType files, else DejaVu standing in for the phone's
// fonts); a name nothing resolves gives nil.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Text/CGFont.h"

class UIFont : public NSObject {
    NS_CLASS(UIFont, NSObject)

    // Autoreleased, or nullptr.
    static UIFont* fontWithName(const std::string& name, float pointSize);
    static UIFont* systemFontOfSize(float pointSize);
    static UIFont* boldSystemFontOfSize(float pointSize);
    static UIFont* italicSystemFontOfSize(float pointSize);
    static float systemFontSize() { return 14; }
    static float labelFontSize() { return 17; }

    bool initWithName(const std::string& name, float pointSize);
    // The same font at another size (autoreleased).
    UIFont* fontWithSize(float pointSize) const;

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return font_->familyName(); }
    float pointSize() const { return pointSize_; }
    // Points; the descender is negative below the baseline.
    float ascender() const;
    float descender() const;
    float capHeight() const;
    float xHeight() const;
    // The height of one line of text: whole points from the top of the
    // highest ascender to the bottom of the lowest descender.
    float lineHeight() const;
    CGFont* cgFont() const { return font_.get(); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override;

private:
    float scale() const { return pointSize_ / static_cast<float>(font_->unitsPerEm()); }

    std::string name_;
    Ref<CGFont> font_;
    float pointSize_ = 0;
};
