/*
 * Makes the autoreleased, empty tag record that the parser fills, and prints it on one line: name,
 * parameter, then location and length of both tokens.
 */
#include "OFMarkupTagInfo.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(OFMarkupTagInfo, NSObject)

OFMarkupTagInfo* OFMarkupTagInfo::markupTagInfo() { return NSCreate<OFMarkupTagInfo>(); }

std::string OFMarkupTagInfo::description() const {
    return NSFormat("<OFMarkupTagInfo %s=%s open {%zu, %zu} close {%zu, %zu}>", attributeName,
                    paramValue ? paramValue->c_str() : nullptr, rangeOfOpeningTokenLocation,
                    rangeOfOpeningTokenLength, rangeOfClosingTokenLocation, rangeOfClosingTokenLength);
}
