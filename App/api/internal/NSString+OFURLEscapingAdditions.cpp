/*
 * Percent-escapes and decodes text byte by byte, and tests text for four dot-separated numbers.
 * OFURIPercentEscape passes a fixed set of punctuation to OFPercentEscape; OFURIPercentDecode
 * turns the escapes back into bytes. The functions share no state.
 */
#include "NSString+OFURLEscapingAdditions.h"

#include <cctype>
#include <cstring>

std::string OFURIPercentEscape(const std::string& text) { return OFPercentEscape(text, "-._~"); }

std::string OFPercentEscape(const std::string& text, const char* unescapedPunctuation) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // strchr also finds the terminating zero, so without the test of c a zero byte would go
        // out raw instead of as %00.
        if (std::isalnum(c) || (c && std::strchr(unescapedPunctuation, c))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string OFURIPercentDecode(const std::string& text) {
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits behind it is kept as text: "%4" stays "%4", while "%41"
        // gives 4 * 16 + 1 = 65, 'A'.
        if (text[i] == '%' && i + 2 < text.size() + 0 && value(text[i + 1]) >= 0 && value(text[i + 2]) >= 0) {
            out += static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool OFIsIPAddress(const std::string& text) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // At most nine digits keep v within 999,999,999, which a 32-bit long can hold.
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
