#pragma once
// One tag found in a marked-up text: its name, its parameter (none without
// "="), and where its opening and closing tokens are, in UTF-16 units of
// the text searched.
#include <optional>
#include <string>

#include "Foundation/NSObject.h"

class OFMarkupTagInfo : public NSObject {
    NS_CLASS(OFMarkupTagInfo, NSObject)

    // Autoreleased, empty.
    static OFMarkupTagInfo* markupTagInfo();

    std::string attributeName;
    std::optional<std::string> paramValue;
    size_t rangeOfOpeningTokenLocation = 0;
    size_t rangeOfOpeningTokenLength = 0;
    size_t rangeOfClosingTokenLocation = 0;
    size_t rangeOfClosingTokenLength = 0;

    std::string description() const override;
};
