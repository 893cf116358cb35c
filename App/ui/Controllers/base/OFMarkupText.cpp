/*
 * Converts each appended stretch to UTF-16 and adds one flag per unit, so units_ and plain_ stay
 * equally long and share their indices.
 */
#include "OFMarkupText.h"

#include "Foundation/NSStringUtilities.h"

OFMarkupText& OFMarkupText::appendMarkup(std::string_view markup) {
    const std::u16string u = NSStr::toUTF16(markup);
    units_ += u;
    plain_.insert(plain_.end(), u.size(), false);
    return *this;
}

OFMarkupText& OFMarkupText::appendPlainText(std::string_view text) {
    const std::u16string u = NSStr::toUTF16(text);
    units_ += u;
    plain_.insert(plain_.end(), u.size(), true);
    return *this;
}
