/*
 * Turns a tag's parameter into a value and sets it over the range; an empty range or a null value
 * changes nothing.
 */
#include "OFMarkupAttribute.h"

#include "ZMutableAttributedString.h"

void OFMarkupAttribute::applyAttribute(const std::optional<std::string>& param, NSRange range,
                                       ZMutableAttributedString* string, UIFont* defaultFont) const {
    if (!string || range.length == 0) return;
    if (NSObject* value = valueForParameter(param, defaultFont)) string->addAttribute(attributeKey(), value, range);
}
