/*
 * Reads a decoded NSNumber or NSString as an integer, a double or a boolean. A number answers
 * through its own accessor, while text is scanned from its view. The 32-bit reading of text clamps
 * the 64-bit one. Integer scans stop at the first character that is not a digit, so "12abc" gives
 * 12.
 */
#include "OFJsonNumbers.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

namespace {

int64_t scanLongLong(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    uint64_t v = 0;
    // The negative limit is one larger, since int64_t reaches down to -9223372036854775808.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        uint64_t d = uint64_t(s[i] - '0');
        // Tested before multiplying, so that v * 10 + d cannot overflow: without a minus sign,
        // 922337203685477580 followed by 7 gives exactly the maximum, and followed by 8 saturates.
        // Once at the limit, v stays there.
        v = v > (limit - d) / 10 ? limit : v * 10 + d;
    }
    // The minimum is returned directly because its magnitude does not fit in int64_t to be
    // negated.
    if (negative) return v == limit ? std::numeric_limits<int64_t>::min() : -int64_t(v);
    return int64_t(v);
}

}  // namespace

int64_t OFJsonLongLongValue(const NSObject* value) {
    if (auto* n = NSCast<NSNumber>(value)) return n->longLongValue();
    if (auto* s = NSCast<NSString>(value)) return scanLongLong(s->view());
    return 0;
}

int32_t OFJsonIntValue(const NSObject* value) {
    if (auto* n = NSCast<NSNumber>(value)) return n->intValue();
    if (auto* s = NSCast<NSString>(value)) {
        // "3000000000" is scanned whole and then clamped to 2147483647 instead of wrapping.
        int64_t v = scanLongLong(s->view());
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return int32_t(v);
    }
    return 0;
}

double OFJsonDoubleValueOf(const NSObject* value) {
    if (auto* n = NSCast<NSNumber>(value)) return n->doubleValue();
    if (auto* s = NSCast<NSString>(value)) {
        // strtod wants a terminated text; a number's digits fit on the stack.
        const std::string_view digits = s->view();
        char buffer[64];
        // Text of 63 bytes still leaves room for the terminator; anything longer is copied to a
        // std::string.
        if (digits.size() >= sizeof buffer) return std::strtod(std::string(digits).c_str(), nullptr);
        digits.copy(buffer, digits.size());
        buffer[digits.size()] = '\0';
        return std::strtod(buffer, nullptr);
    }
    return 0.0;
}

bool OFJsonBoolValueOf(const NSObject* value) {
    if (auto* n = NSCast<NSNumber>(value)) return n->boolValue();
    if (auto* s = NSCast<NSString>(value)) {
        const std::string_view t = s->view();
        std::size_t i = 0;
        while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
        // Letters are looked for before the sign is skipped, so "T" is true and "+T" false. Of
        // digits, "-007" is true and "0.5" false, as the scan stops at the point.
        if (i < t.size() && (t[i] == 'Y' || t[i] == 'y' || t[i] == 'T' || t[i] == 't')) return true;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        while (i < t.size() && t[i] == '0') ++i;
        return i < t.size() && t[i] >= '1' && t[i] <= '9';
    }
    return false;
}
