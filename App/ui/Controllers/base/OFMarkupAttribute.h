#pragma once
// What one tag of the markup does to the text it encloses. Each kind of tag
// is one class with one shared instance, found by the tag's name.
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"

class UIFont;
class ZMutableAttributedString;

class OFMarkupAttribute {
public:
    virtual ~OFMarkupAttribute() = default;

    // The tag's name.
    virtual const char* getAttributeName() const = 0;
    // The attribute it sets on the enclosed text.
    virtual const char* attributeKey() const = 0;
    // The value the tag's parameter (none without "=") stands for,
    // autoreleased; nullptr when the text keeps its look.
    virtual NSObject* valueForParameter(const std::optional<std::string>& param, UIFont* defaultFont) const = 0;

    // Sets the value over the range.
    void applyAttribute(const std::optional<std::string>& param, NSRange range, ZMutableAttributedString* string,
                        UIFont* defaultFont) const;
};
