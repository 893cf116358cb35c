#pragma once
// "font=NAME@SIZE": the enclosed text in that font. The name is looked up
// only in the font catalogue (never read as a path); the size is truncated
// to whole points, the default font's size when missing or below 1, and
// held to at most kOFMarkupMaxFontSize so that a text from the server
// cannot ask for glyphs of any size.
#include "OFMarkupAttribute.h"

inline constexpr float kOFMarkupMaxFontSize = 128.0f;

class OFFontMarkupAttribute : public OFMarkupAttribute {
public:
    static const OFFontMarkupAttribute& shared();

    const char* getAttributeName() const override { return "font"; }
    const char* attributeKey() const override;
    // A ZFont, or nullptr when no font of that name can be made.
    NSObject* valueForParameter(const std::optional<std::string>& param, UIFont* defaultFont) const override;
    // The point size the parameter's size part gives.
    static float sizeForParameter(const std::string& sizeText, UIFont* defaultFont);
};
