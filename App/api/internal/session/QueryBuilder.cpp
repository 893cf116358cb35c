#include "QueryBuilder.h"

#include "Foundation/NSObject.h"

std::string QueryBuilder::escape(const std::string& text) {
    // Besides what is never legal in a URL (controls, space, non-ASCII and
    // "\"%<>\\^`{|}") the reserved ":/?#[]@!$" are escaped, and so are "&=+",
    // so that a value holding them reads back as the same value.
    static const char* hex = "0123456789ABCDEF";
    static const std::string escaped = "\"%<>\\^`{|}:/?#[]@!$&=+";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || escaped.find(static_cast<char>(c)) != std::string::npos) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void QueryBuilder::addArgument(NSObject* value, const std::string& key) {
    if (!value) return;
    if (!accum_.empty()) accum_ += '&';
    accum_ += escape(key) + "=" + escape(value->description());
}
