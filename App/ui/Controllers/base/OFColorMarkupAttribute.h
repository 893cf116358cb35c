#pragma once
// "color=#RRGGBB" or "color=#RRGGBBAA": the enclosed text in that colour;
// anything else is logged and leaves the text's colour.
#include "OFMarkupAttribute.h"

class UIColor;

class OFColorMarkupAttribute : public OFMarkupAttribute {
public:
    static const OFColorMarkupAttribute& shared();

    const char* getAttributeName() const override { return "color"; }
    const char* attributeKey() const override;
    // A UIColor, or nullptr (logged at the diagnostic level).
    NSObject* valueForParameter(const std::optional<std::string>& param, UIFont* defaultFont) const override;
    // The colour of "#" and six or eight hexadecimal digits (autoreleased),
    // else nullptr; nothing is logged.
    static UIColor* colorForParameter(const std::optional<std::string>& param);
};
