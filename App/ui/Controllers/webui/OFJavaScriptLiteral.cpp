/*
 * Builds a script string literal in one pass over the bytes of the text, so UTF-8 sequences
 * outside the cases handled here come through unchanged.
 */
#include "OFJavaScriptLiteral.h"

#include <cstdio>

std::string OFJavaScriptLiteral::quoted(const std::string& text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        // Both kinds of quote are escaped whichever one encloses the literal.
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // "</script>" must not end an inline script holding the literal.
        case '<': out += (i + 1 < text.size() && text[i + 1] == '/') ? "\\x3C" : "<"; break;
        default:
            // The other control bytes become two hex digits: a byte of 1 gives \x01. Since c is
            // unsigned, bytes from 0x80 up do not land here.
            if (c < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                        static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end a line inside older engines' literals.
                out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the sequence's other two bytes; the loop's own step passes the first.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += quote;
    return out;
}
