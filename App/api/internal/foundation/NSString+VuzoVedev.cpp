/*
 * Compares dotted versions, reads hexadecimal numbers and colours, and computes SHA-1 digests, all
 * as free functions without shared state. Version comparison splits both texts at the dots and
 * lets the component comparison settle the first pair that differs. Colour parsing passes each
 * digit pair to the hexadecimal reader.
 */
#include "NSString+VuzoVedev.h"

#include <cctype>
#include <vector>

#include "OFLogging.h"
#include "Sha1.h"

namespace {

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part.
std::vector<std::string> splitAtDots(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// A scanner's integer: optional whitespace and sign, then digits. Answers
// whether one was read and where the scan stopped.
bool scanInt(const std::string& s, long long* value, std::size_t* end) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::size_t digits = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // From 10^17 on, further digits are consumed but no longer added, so the value can't
        // overflow and the scan still ends after the last digit.
        if (v < 100000000000000000LL) v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digits) return false;
    *value = negative ? -v : v;
    *end = i;
    return true;
}

}  // namespace

// The leading integers decide first, so "10" ranks above "9" although it sorts lower as text. On
// equal integers the rest decides: "2b" ranks above "2", and "2b" against "2c" is a plain text
// comparison. The receiver is checked first, so an unreadable one gives -1 whatever the other
// holds.
int OFCompareVersionStringComponent(const std::string& receiver, const std::string& other) {
    long long a, b;
    std::size_t endA, endB;
    if (!scanInt(receiver, &a, &endA)) {
        OFLog(kOFLogRankDiagnostic, "Bad version component: %@", receiver);
        return -1;
    }
    if (!scanInt(other, &b, &endB)) {
        OFLog(kOFLogRankDiagnostic, "Bad version component: %@", other);
        return 1;
    }
    if (a != b) return a > b ? 1 : -1;
    bool restA = endA < receiver.size(), restB = endB < other.size();
    if (restA && restB) {
        int c = receiver.compare(endA, std::string::npos, other, endB, std::string::npos);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (!restA && !restB) return 0;
    return restA ? 1 : -1;
}

int OFCompareVersionString(const std::string& receiver, const std::string& other) {
    std::vector<std::string> a = splitAtDots(receiver), b = splitAtDots(other);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int c = OFCompareVersionStringComponent(a[i], b[i]);
        if (c != 0) return c;
    }
    // With all shared parts equal, the longer version is the greater: "1.2.0" ranks above "1.2".
    if (a.size() == b.size()) return 0;
    return a.size() > b.size() ? 1 : -1;
}

uint32_t OFHexStringToIntegerValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) i += 2;
    uint64_t v = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        char c = char(std::tolower(static_cast<unsigned char>(text[i])));
        v = v * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        // Clamping at each digit also keeps the next multiplication by 16 well inside 64 bits.
        if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;  // a scanner stops at the largest value
    }
    return uint32_t(v);
}

std::optional<OFColorComponents> OFStringToColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Each pair of digits is scaled from 0-255 to 0-1: "#FF8000" gives 1.0, 128/255 (about 0.502)
    // and 0.0, with alpha 1.0 as no fourth pair is there.
    auto pair = [&](std::size_t at) { return float(OFHexStringToIntegerValue(text.substr(at, 2))) / 255.0f; };
    OFColorComponents c{pair(1), pair(3), pair(5), text.size() == 9 ? pair(7) : 1.0f};
    return c;
}

std::string OFStringSha1(const std::string& text) {
    Sha1Context context;
    sha1Init(&context);
    sha1Update(&context, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    uint8_t digest[20];
    sha1Final(digest, &context);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        // The high four bits come first, so byte 0x0A is written as "0a".
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}
