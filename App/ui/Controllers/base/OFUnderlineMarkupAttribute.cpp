/*
 * Hands out one shared instance, built on first use, that pairs Core Text's underline style key
 * with the number 1 whatever the parameter or font.
 */
#include "OFUnderlineMarkupAttribute.h"

#include "CTParagraphStyle.h"
#include "Foundation/NSNumber.h"

const OFUnderlineMarkupAttribute& OFUnderlineMarkupAttribute::shared() {
    static const OFUnderlineMarkupAttribute instance;
    return instance;
}

const char* OFUnderlineMarkupAttribute::attributeKey() const { return kCTUnderlineStyleAttributeName; }

NSObject* OFUnderlineMarkupAttribute::valueForParameter(const std::optional<std::string>&, UIFont*) const {
    return NSNumber::numberWithInt(1);
}
