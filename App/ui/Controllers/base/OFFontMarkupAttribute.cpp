/*
 * Turns the parameter of a font tag into a ZFont by splitting off the size, checking the name and
 * looking it up as a UIFont.
 */
#include "OFFontMarkupAttribute.h"

#include <cmath>

#include "CTParagraphStyle.h"
#include "Foundation/NSStringUtilities.h"
#include "UIKit/UIFont.h"
#include "ZFont.h"

const OFFontMarkupAttribute& OFFontMarkupAttribute::shared() {
    static const OFFontMarkupAttribute instance;
    return instance;
}

const char* OFFontMarkupAttribute::attributeKey() const { return kCTFontAttributeName; }

float OFFontMarkupAttribute::sizeForParameter(const std::string& sizeText, UIFont* defaultFont) {
    const float value = NSStr::floatValue(sizeText);
    float size;
    // "14.7" gives 14 and "500" gives 128, while "0.5" or an empty text takes the default font's
    // size.
    if (value >= 1.0f) size = std::trunc(std::min(value, kOFMarkupMaxFontSize));
    else size = defaultFont ? defaultFont->pointSize() : 0.0f;
    // Reached without a default font, or with one whose size is not positive.
    if (!(size > 0.0f)) size = 10.0f;
    // Needed again because the default font's own size has not been limited yet.
    return std::min(size, kOFMarkupMaxFontSize);
}

namespace {

// Names as fonts are called: printable, no path separators, not overlong.
bool plausibleFontName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, are not taken for negative
    // values below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

}  // namespace

NSObject* OFFontMarkupAttribute::valueForParameter(const std::optional<std::string>& param,
                                                   UIFont* defaultFont) const {
    if (!param) return nullptr;
    // Parts after a second "@" are ignored.
    const std::vector<std::string> parts = NSStr::componentsSeparatedByString(*param, "@");
    const std::string& name = parts[0];
    float size = parts.size() > 1 ? sizeForParameter(parts[1], defaultFont) : sizeForParameter("", defaultFont);
    if (!plausibleFontName(name)) return nullptr;
    UIFont* font = UIFont::fontWithName(name, size);
    if (!font) return nullptr;
    return ZFont::fontWithUIFont(font);
}
