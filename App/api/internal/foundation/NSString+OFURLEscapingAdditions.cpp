/*
 * Percent-escapes and unescapes text through the shared string utilities, and recognises dotted
 * numeric addresses by walking the parts between dots.
 */
#include "NSString+OFURLEscapingAdditions.h"

#include "Foundation/NSStringUtilities.h"

std::string OFURIPercentEscape(const std::string& text) { return NSStr::percentEncode(text, "-._~"); }

std::string OFURIPercentDecode(const std::string& text) { return NSStr::percentDecode(text); }

bool OFIsIPAddress(const std::string& text) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Nine digits at most keep the value within even a 32-bit long, so the sum below can't
        // overflow before its range check.
        if (part.size() > 9) return false;
        long v = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        if (v > 254) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}
