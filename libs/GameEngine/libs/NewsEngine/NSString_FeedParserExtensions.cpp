/*
 * Copies the text byte by byte, so UTF-8 sequences pass through unchanged; escaping the backslash
 * too keeps a tab distinct from a backslash followed by t.
 */
#include "NSString_FeedParserExtensions.h"

std::string NSString_FeedParserExtensions::fpEscapedString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}
