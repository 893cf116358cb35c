#pragma once
// "underline": the enclosed text underlined once; a parameter is ignored.
#include "OFMarkupAttribute.h"

class OFUnderlineMarkupAttribute : public OFMarkupAttribute {
public:
    static const OFUnderlineMarkupAttribute& shared();

    const char* getAttributeName() const override { return "underline"; }
    const char* attributeKey() const override;
    // The number 1 (a single underline).
    NSObject* valueForParameter(const std::optional<std::string>& param, UIFont* defaultFont) const override;
};
