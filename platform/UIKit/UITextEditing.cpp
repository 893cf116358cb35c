#include "UIKit/UITextEditing.h"

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

bool UITextIsValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if (!isContinuation(d)) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        const unsigned minimum = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::size_t UITextLastCharacterLength(std::string_view s) {
    if (s.empty()) return 0;
    size_t i = s.size() - 1;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])) && s.size() - i < 4) --i;
    return s.size() - i;
}

bool UITextRangeIsValid(std::string_view s, NSRange r) {
    if (r.location > s.size() || r.length > s.size() - r.location) return false;
    auto boundary = [&](size_t at) { return at == s.size() || !isContinuation(static_cast<unsigned char>(s[at])); };
    return boundary(r.location) && boundary(r.location + r.length);
}

std::string UITextOneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += ' ';
        } else if (s[i] == '\n') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::size_t UITextCharacterCount(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += !isContinuation(static_cast<unsigned char>(c));
    return n;
}
